#include "engine/web/WebService.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/web/BodyBuffers.h"
#include "engine/web/HostQueues.h"
#include "engine/web/LocalFile.h"
#include "engine/web/WebErrors.h"
#include "engine/web/WebRequestShared.h"

namespace Engine {
namespace {

using SharedPtr = std::shared_ptr<WebRequest::Shared>;

// The worker waits in curl_multi_poll until a socket, a libcurl timer or a wake-up needs
// it; this only bounds a single wait.
constexpr int kIdleWaitMs = 60 * 1000;
// A response's Content-Length reserves at most this much up front.
constexpr curl_off_t kMaxReserve = curl_off_t{64} << 20;
constexpr const char* kUserAgent = "Orvane/0.1 libcurl";
// Requests of one host handed to libcurl at once, per allowed connection: one running
// and one ready to take the connection over when it frees.
constexpr std::size_t kTransfersPerConnection = 2;
// Finished easy handles kept for reuse (each keeps its buffers).
constexpr std::size_t kIdleHandles = 256;

struct EasyDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const noexcept { curl_multi_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// libcurl's process-wide state, held while a service exists (init and cleanup are
// reference-counted and thread-safe in the libcurl we build against, 7.84 and later).
class CurlGlobal {
public:
    CurlGlobal() {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw EngineError("libcurl initialisation failed");
    }
    ~CurlGlobal() { curl_global_cleanup(); }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

// One network request while libcurl runs it.
struct Transfer {
    SharedPtr request;
    std::string host;  // its HostQueues key
    EasyPtr easy;
    SlistPtr headers;
    bool lengthSeen = false;  // Content-Length of the current response looked up
    // The stall time-out: when the last byte (header or body) arrived, and whether the
    // transfer was ended for receiving none for too long.
    std::chrono::steady_clock::time_point lastByte{};
    bool running = false;  // libcurl has begun it (a handle may wait for a connection first)
    bool stalled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// One local file read in progress.
struct FileRead {
    SharedPtr request;
    std::string path;
    LocalFileReader reader;
};

bool SameNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// "scheme|host|port" of a URL: the requests that share connections. "" when libcurl
// cannot parse the URL (the request then fails in libcurl).
std::string HostKeyOf(const std::string& url) {
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) !=
                       CURLUE_OK)
        return {};
    std::string key;
    for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), part, &text, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            key += text;
            curl_free(text);
        }
        key += '|';
    }
    return key;
}

bool IsHttpsUrl(std::string_view url) { return url.size() >= 8 && SameNoCase(url.substr(0, 8), "https://"); }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// libcurl's progress callback (worker thread; at least once a second while the stall
// check's timer runs): ends a transfer that received nothing for its stall time-out.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (!transfer.running) {  // the first call: the transfer has left libcurl's queue
        transfer.running = true;
        transfer.lastByte = now;
        return 0;
    }
    const int stall = transfer.request->stallSeconds;
    if (stall <= 0 || now - transfer.lastByte < std::chrono::seconds(stall)) return 0;
    transfer.stalled = true;
    return 1;  // the transfer ends with CURLE_ABORTED_BY_CALLBACK
}

// libcurl's body callback (worker thread).
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    auto& request = *transfer.request;
    const std::size_t bytes = size * count;
    transfer.lastByte = std::chrono::steady_clock::now();
    try {
        if (!transfer.lengthSeen) {
            transfer.lengthSeen = true;
            curl_off_t length = -1;
            if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
                length > 0) {
                request.progressTotal.store(static_cast<std::uint64_t>(length), std::memory_order_relaxed);
                const auto size = static_cast<std::size_t>(std::min(length, kMaxReserve));
                if (request.responseBody.empty() && request.bodyBuffers)
                    request.responseBody = request.bodyBuffers->Take(size);
                else
                    request.responseBody.reserve(request.responseBody.size() + size);
            }
        }
        request.responseBody.append(data, bytes);
    } catch (const std::exception&) {
        return CURL_WRITEFUNC_ERROR;  // out of memory: the transfer fails with a write error
    }
    request.downloadedBytes.store(request.responseBody.size(), std::memory_order_relaxed);
    curl_off_t now = 0;
    if (curl_easy_getinfo(transfer.easy.get(), CURLINFO_SIZE_DOWNLOAD_T, &now) == CURLE_OK && now > 0)
        request.progressNow.store(static_cast<std::uint64_t>(now), std::memory_order_relaxed);
    return bytes;
}

// libcurl's header callback (worker thread): keeps the headers of the latest response.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    auto& request = *transfer.request;
    const std::size_t bytes = size * count;
    transfer.lastByte = std::chrono::steady_clock::now();
    const std::string_view line = Trim(std::string_view(data, bytes));
    try {
        if (line.starts_with("HTTP/")) {  // a new response (after a redirect or a 1xx)
            request.responseHeaders.clear();
            request.progressTotal.store(0, std::memory_order_relaxed);
            transfer.lengthSeen = false;
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            request.responseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))),
                                                 std::string(Trim(line.substr(colon + 1))));
        }
    } catch (const std::exception&) {
        return 0;  // out of memory: the transfer fails
    }
    return bytes;
}

}  // namespace

class WebService::Worker {
public:
    explicit Worker(WebServiceOptions options)
        : maxHostConnections(options.maxHostConnections), options_(std::move(options)), caFile_(options_.caBundle) {
        multi_.reset(curl_multi_init());
        if (!multi_) throw EngineError("libcurl multi handle could not be created");
        curl_multi_setopt(multi_.get(), CURLMOPT_PIPELINING, long{CURLPIPE_MULTIPLEX});
        curl_multi_setopt(multi_.get(), CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxHostConnections);
        curl_multi_setopt(multi_.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, options_.maxTotalConnections);
        appliedMaxHost_ = options_.maxHostConnections;
        if (options_.keptBodyBytes > 0) bodies_ = std::make_shared<BodyBuffers>(options_.keptBodyBytes);
        thread_ = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_.get());
        thread_.join();
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Start(SharedPtr request) { Enqueue(starts_, std::move(request)); }
    void Abort(SharedPtr request) { Enqueue(aborts_, std::move(request)); }
    void Wake() { curl_multi_wakeup(multi_.get()); }

    void SetCaFile(std::string path) {
        std::lock_guard lock(mutex_);
        caFile_ = std::move(path);
    }
    std::string caFile() const {
        std::lock_guard lock(mutex_);
        return caFile_;
    }

    std::atomic<long> maxHostConnections;

private:
    void Enqueue(std::vector<SharedPtr>& queue, SharedPtr request) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            // The worker takes both queues at once, so only the first entry since it last
            // took them needs to wake it.
            wake = starts_.empty() && aborts_.empty();
            queue.push_back(std::move(request));
        }
        if (wake) curl_multi_wakeup(multi_.get());
    }

    void Run() {
        for (;;) {
            try {
                if (!TakeQueued()) break;
                ApplySettings();
                int running = 0;
                curl_multi_perform(multi_.get(), &running);
                CollectFinished();
                ReadFiles();
            } catch (const std::exception& e) {  // out of memory; the loop goes on
                Log::Error(std::string("web worker: ") + e.what());
            }
            curl_multi_poll(multi_.get(), nullptr, 0, fileReads_.empty() ? kIdleWaitMs : 0, nullptr);
        }
        AbortEverything();
    }

    // Starts what the main thread handed over and carries out its aborts; false once the
    // service is stopping.
    bool TakeQueued() {
        {
            std::lock_guard lock(mutex_);
            takenStarts_.swap(starts_);
            takenAborts_.swap(aborts_);
            if (caFile_ != options_.caBundle) options_.caBundle = caFile_;
            if (stopping_) return false;
        }
        for (auto& request : takenStarts_) Begin(std::move(request));
        takenStarts_.clear();
        for (auto& request : takenAborts_) Cancel(request);
        takenAborts_.clear();
        return true;
    }

    void ApplySettings() {
        const long wanted = maxHostConnections.load(std::memory_order_relaxed);
        if (wanted == appliedMaxHost_) return;
        curl_multi_setopt(multi_.get(), CURLMOPT_MAX_HOST_CONNECTIONS, wanted);
        appliedMaxHost_ = wanted;
        for (auto& [host, request] : hosts_.Admit(HostLimit()))
            if (!Launch(request, host)) Release(host);
    }

    // Requests of one host inside libcurl at once.
    std::size_t HostLimit() const {
        if (appliedMaxHost_ <= 0) return std::numeric_limits<std::size_t>::max();
        return static_cast<std::size_t>(appliedMaxHost_) * kTransfersPerConnection;
    }

    // A running request of `host` ended: starts the next waiting ones that may run.
    void Release(const std::string& host) {
        while (SharedPtr next = hosts_.Finished(host, HostLimit()))
            if (Launch(next, host)) break;
    }

    void Begin(SharedPtr request) {
        try {
            if (auto path = LocalPathOfUrl(request->url))
                BeginFile(request, std::move(*path));
            else
                BeginNetwork(request);
        } catch (const std::exception& e) {
            if (!request->done.load(std::memory_order_relaxed))
                request->Complete(WebRequestResult::ConnectionError, e.what());
        }
    }

    void BeginFile(const SharedPtr& request, std::string path) {
        auto read = std::make_unique<FileRead>();
        read->request = request;
        read->path = std::move(path);
        if (read->path.empty() || !read->reader.Open(read->path)) {
            request->Complete(WebRequestResult::ConnectionError,
                              "Cannot open file: " + (read->path.empty() ? request->url : read->path));
            return;
        }
        request->progressTotal.store(read->reader.size(), std::memory_order_relaxed);
        request->bodyBuffers = bodies_;
        if (bodies_)
            request->responseBody = bodies_->Take(static_cast<std::size_t>(read->reader.size()));
        else
            request->responseBody.reserve(static_cast<std::size_t>(read->reader.size()));
        fileReads_.push_back(std::move(read));
    }

    void BeginNetwork(const SharedPtr& request) {
        std::string host = HostKeyOf(request->url);
        if (!hosts_.TryStart(host, HostLimit())) {
            hosts_.Wait(host, request);
            return;
        }
        if (!Launch(request, host)) Release(host);
    }

    // Hands a request to libcurl; false when it failed at once (and is complete).
    bool Launch(const SharedPtr& request, const std::string& host) {
        try {
            return TryLaunch(request, host);
        } catch (const std::exception& e) {
            request->Complete(WebRequestResult::ConnectionError, e.what());
            return false;
        }
    }

    bool TryLaunch(const SharedPtr& request, const std::string& host) {
        auto transfer = std::make_unique<Transfer>();
        transfer->request = request;
        transfer->host = host;
        request->bodyBuffers = bodies_;
        transfer->easy = TakeEasyHandle();
        if (!transfer->easy) {
            request->Complete(WebRequestResult::ConnectionError, "Out of memory");
            return false;
        }
        const WebRequest::Shared& r = *request;
        CURL* easy = transfer->easy.get();
        CURLcode rc = CURLE_OK;
        auto set = [&](CURLoption option, auto value) {
            if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
        };
        set(CURLOPT_URL, r.url.c_str());
        set(CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
        set(CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        set(CURLOPT_WRITEFUNCTION, &OnBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
        set(CURLOPT_HEADERFUNCTION, &OnHeader);
        set(CURLOPT_HEADERDATA, static_cast<void*>(transfer.get()));
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, options_.maxRedirects);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options_.caBundle.empty()) set(CURLOPT_CAINFO, options_.caBundle.c_str());
        set(CURLOPT_ACCEPT_ENCODING, "");
        set(CURLOPT_USERAGENT, kUserAgent);
        // HTTP/2 comes only with TLS (ALPN): there, wait for a connection that can
        // multiplex rather than open another. Over plain HTTP waiting would only delay
        // every new connection until the first answer shows it cannot.
        if (IsHttpsUrl(r.url)) set(CURLOPT_PIPEWAIT, 1L);
        if (r.timeoutSeconds > 0) set(CURLOPT_TIMEOUT, static_cast<long>(r.timeoutSeconds));
        if (r.stallSeconds > 0) {
            // OnProgress ends a transfer without a byte for that long. libcurl's own speed
            // check (an average over seconds, so it fires late) is what keeps a timer
            // calling OnProgress every second while nothing arrives.
            set(CURLOPT_NOPROGRESS, 0L);
            set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
            set(CURLOPT_XFERINFODATA, static_cast<void*>(transfer.get()));
            set(CURLOPT_LOW_SPEED_LIMIT, 1L);
            set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.stallSeconds) + 10L);
            set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(r.stallSeconds));
        }

        const bool post = r.method == "POST";
        if (post) {
            set(CURLOPT_POST, 1L);
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            set(CURLOPT_POSTFIELDS, r.body.data());
        }
        bool expectSet = false;
        for (const auto& [name, value] : r.headers) {
            expectSet = expectSet || SameNoCase(name, "Expect");
            // "Name;" is libcurl's way to send a header with an empty value.
            AppendHeader(*transfer, value.empty() ? name + ";" : name + ": " + value);
        }
        // No "Expect: 100-continue" round trip before a large body.
        if (post && !expectSet) AppendHeader(*transfer, "Expect:");
        if (transfer->headers) set(CURLOPT_HTTPHEADER, transfer->headers.get());

        if (rc != CURLE_OK) {
            request->Complete(WebRequestResult::ConnectionError, NetworkErrorText(rc, {}));
            return false;
        }
        if (const CURLMcode mc = curl_multi_add_handle(multi_.get(), easy); mc != CURLM_OK) {
            request->Complete(WebRequestResult::ConnectionError, curl_multi_strerror(mc));
            return false;
        }
        transfers_.emplace(request.get(), std::move(transfer));
        return true;
    }

    EasyPtr TakeEasyHandle() {
        if (idleEasy_.empty()) return EasyPtr(curl_easy_init());
        EasyPtr easy = std::move(idleEasy_.back());
        idleEasy_.pop_back();
        return easy;
    }

    // Takes a transfer's handle out of libcurl and keeps it for a later request.
    void Detach(Transfer& transfer) {
        curl_multi_remove_handle(multi_.get(), transfer.easy.get());
        if (idleEasy_.size() >= kIdleHandles) return;
        curl_easy_reset(transfer.easy.get());
        idleEasy_.push_back(std::move(transfer.easy));
    }

    static void AppendHeader(Transfer& transfer, const std::string& line) {
        curl_slist* list = curl_slist_append(transfer.headers.get(), line.c_str());
        if (list == nullptr) throw std::bad_alloc();
        (void)transfer.headers.release();  // the list grew in place (or was just created)
        transfer.headers.reset(list);
    }

    // Stops a request the worker runs; one that already finished is left alone.
    void Cancel(const SharedPtr& request) {
        const WebRequest::Shared* key = request.get();
        if (auto it = transfers_.find(key); it != transfers_.end()) {
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            transfers_.erase(it);
            Detach(*transfer);
            transfer->request->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));
            Release(transfer->host);
            return;
        }
        if (hosts_.Remove(key)) {
            request->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));  // never reached libcurl
            return;
        }
        const auto it = std::find_if(fileReads_.begin(), fileReads_.end(),
                                     [key](const auto& read) { return read->request.get() == key; });
        if (it != fileReads_.end()) {
            (*it)->request->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));
            fileReads_.erase(it);
        }
    }

    void CollectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;  // `message` is gone once the handle is removed
            char* priv = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
            auto* key = reinterpret_cast<Transfer*>(priv)->request.get();
            auto it = transfers_.find(key);
            if (it == transfers_.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(it->second);
            transfers_.erase(it);
            Finish(*transfer, code);
            Release(transfer->host);
        }
    }

    void Finish(Transfer& transfer, CURLcode code) {
        CURL* easy = transfer.easy.get();
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        Detach(transfer);
        auto& request = *transfer.request;
        request.responseCode = status;
        if (transfer.stalled)
            request.Complete(WebRequestResult::ConnectionError, NetworkErrorText(CURLE_OPERATION_TIMEDOUT, {}));
        else if (code != CURLE_OK)
            request.Complete(WebRequestResult::ConnectionError, NetworkErrorText(code, transfer.errorBuffer));
        else if (status >= 400)
            request.Complete(WebRequestResult::ProtocolError, HttpStatusError(status));
        else
            request.Complete(WebRequestResult::Success, {});
    }

    // One block of every file being read.
    void ReadFiles() {
        for (auto it = fileReads_.begin(); it != fileReads_.end();) {
            FileRead& read = **it;
            auto& request = *read.request;
            LocalFileReader::Step step = LocalFileReader::Step::Failed;
            try {
                step = read.reader.ReadBlock(request.responseBody);
            } catch (const std::exception&) {
                step = LocalFileReader::Step::Failed;
            }
            const auto bytes = static_cast<std::uint64_t>(request.responseBody.size());
            request.downloadedBytes.store(bytes, std::memory_order_relaxed);
            request.progressNow.store(bytes, std::memory_order_relaxed);
            if (step == LocalFileReader::Step::More) {
                ++it;
                continue;
            }
            if (step == LocalFileReader::Step::End)
                request.Complete(WebRequestResult::Success, {});
            else
                request.Complete(WebRequestResult::ConnectionError, "Cannot read file: " + read.path);
            it = fileReads_.erase(it);
        }
    }

    // On the way out: every request still held completes as Aborted.
    void AbortEverything() {
        for (auto& [key, transfer] : transfers_) {
            curl_multi_remove_handle(multi_.get(), transfer->easy.get());
            transfer->request->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));
        }
        transfers_.clear();
        for (auto& request : hosts_.TakeAllWaiting())
            request->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));
        for (auto& read : fileReads_)
            read->request->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));
        fileReads_.clear();
        std::vector<SharedPtr> queued;
        std::vector<SharedPtr> aborts;  // released outside the lock (a last release frees a request)
        {
            std::lock_guard lock(mutex_);
            queued.swap(starts_);
            aborts.swap(aborts_);
        }
        queued.insert(queued.end(), takenStarts_.begin(), takenStarts_.end());
        takenStarts_.clear();
        for (auto& request : queued) request->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));
    }

    WebServiceOptions options_;
    CurlGlobal global_;
    MultiPtr multi_;
    long appliedMaxHost_ = 0;
    std::shared_ptr<BodyBuffers> bodies_;

    mutable std::mutex mutex_;  // guards starts_, aborts_, stopping_ and caFile_
    std::vector<SharedPtr> starts_;
    std::string caFile_;
    std::vector<SharedPtr> aborts_;
    bool stopping_ = false;

    // Worker thread only.
    std::vector<SharedPtr> takenStarts_;
    std::vector<SharedPtr> takenAborts_;
    std::unordered_map<const WebRequest::Shared*, std::unique_ptr<Transfer>> transfers_;
    HostQueues hosts_;
    std::vector<EasyPtr> idleEasy_;
    std::vector<std::unique_ptr<FileRead>> fileReads_;

    std::thread thread_;  // last: it starts once everything above exists
};

WebService::WebService(WebServiceOptions options) : worker_(std::make_unique<Worker>(std::move(options))) {}

WebService::~WebService() = default;

void WebService::Start(std::shared_ptr<WebRequest::Shared> request) { worker_->Start(std::move(request)); }

void WebService::Abort(std::shared_ptr<WebRequest::Shared> request) { worker_->Abort(std::move(request)); }

void WebService::SetMaxHostConnections(long count) {
    if (count < 0) throw ArgumentError("maxHostConnections must not be negative");
    worker_->maxHostConnections.store(count, std::memory_order_relaxed);
    worker_->Wake();  // a raised limit lets waiting requests start
}

long WebService::maxHostConnections() const noexcept {
    return worker_->maxHostConnections.load(std::memory_order_relaxed);
}

void WebService::SetCaFile(std::string path) { worker_->SetCaFile(std::move(path)); }

std::string WebService::caFile() const { return worker_->caFile(); }

}  // namespace Engine
