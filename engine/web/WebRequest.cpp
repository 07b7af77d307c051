/*
 * The main thread's side of a web request. The factories and setters fill a Shared state, Send
 * hands it to the WebService, and from then on the worker writes the response while this side only
 * polls. The getters for the outcome, body and headers check IsDone first, because those fields
 * are plain data published by the done flag; the progress counters are atomics and can be read at
 * any time.
 */
#include "engine/web/WebRequest.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"
#include "engine/web/WebErrors.h"
#include "engine/web/WebRequestShared.h"
#include "engine/web/WebService.h"

namespace Engine {
namespace {

// Getters that return a reference need an object that outlives the call, even before there is a
// result.
const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
// would end before it.
bool HasLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// application/x-www-form-urlencoded: unreserved characters stay, space becomes '+',
// every other byte becomes %XX.
void AppendFormEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up give a valid index into kHex. '&' is 0x26: the high
        // half gives '2', the low half '6', hence "%26".
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
}

}  // namespace

WebRequest::WebRequest(std::string method, std::string url) : shared_(std::make_shared<Shared>()) {
    shared_->method = std::move(method);
    shared_->url = std::move(url);
}

WebRequest::WebRequest(Key, std::string method, std::string url) : WebRequest(std::move(method), std::move(url)) {}

// The service holds its own reference to the shared state, so the worker can still finish the
// abort after this object is gone. An exception must not leave a destructor, hence the catch.
WebRequest::~WebRequest() {
    if (sent_ && service_ != nullptr && !IsDone()) {
        try {
            service_->Abort(shared_);
        } catch (...) {
            // Out of memory while queueing the abort: the request just runs to its end.
        }
    }
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Key{}, "GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    auto request = std::make_shared<WebRequest>(Key{}, "POST", std::move(url));
    request->shared_->body = std::move(body);
    if (!contentType.empty()) request->SetRequestHeader("Content-Type", contentType);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url,
                                                 std::vector<std::pair<std::string, std::string>> fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Even a field with empty name and value leaves a '=' behind, so a non-empty body means a
        // field came before. ("a", "1 2") and ("b", "x&y") give "a=1+2&b=x%26y".
        if (!body.empty()) body += '&';
        AppendFormEncoded(body, name);
        body += '=';
        AppendFormEncoded(body, value);
    }
    return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

const std::string& WebRequest::url() const noexcept { return shared_->url; }
const std::string& WebRequest::method() const noexcept { return shared_->method; }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // After Send the worker reads the request part without a lock, so it must not change any more.
    if (sent_) throw InvalidOperationError("request headers cannot change after Send");
    if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name))
        throw ArgumentError("invalid request header name: " + name);
    if (HasLineBreakOrNul(value)) throw ArgumentError("invalid value for request header " + name);
    auto& headers = shared_->headers;
    // A match keeps its place and first spelling and takes the new value, so a name occurs once in
    // the list.
    const auto it =
        std::find_if(headers.begin(), headers.end(), [&](const auto& header) { return EqualsNoCase(header.first, name); });
    if (it != headers.end())
        it->second = value;
    else
        headers.emplace_back(name, value);
}

void WebRequest::SetTimeout(int seconds) {
    if (sent_) throw InvalidOperationError("the time-out cannot change after Send");
    // A negative value becomes 0, which means no time-out. Local file reads do not use it.
    shared_->timeoutSeconds = std::max(seconds, 0);
}

int WebRequest::timeout() const noexcept { return shared_->timeoutSeconds; }

void WebRequest::SetStallTimeout(int seconds) {
    if (sent_) throw InvalidOperationError("the stall time-out cannot change after Send");
    shared_->stallSeconds = std::max(seconds, 0);
}

int WebRequest::stallTimeout() const noexcept { return shared_->stallSeconds; }

void WebRequest::Send() {
    if (sent_) return;
    // Looked up before sent_ is set: if no Runtime exists this throws, and the request can still
    // be changed and sent later.
    WebService& service = Runtime::Current().web();
    sent_ = true;
    service_ = &service;
    service.Start(shared_);
}

// Before Send no worker knows the request, so it is completed right here, and setting sent_ turns
// a later Send into a no-op. After Send the abort is only queued: IsDone() may stay false for a
// while, and a transfer that finishes first keeps its own result.
void WebRequest::Abort() {
    if (IsDone()) return;
    if (!sent_) {
        sent_ = true;
        shared_->Complete(WebRequestResult::Aborted, std::string(kWebAbortedError));
        return;
    }
    service_->Abort(shared_);
}

// The acquire load pairs with the release store in Shared::Complete, so once it reads true the
// whole response part is visible to this thread.
bool WebRequest::IsDone() const noexcept { return shared_->done.load(std::memory_order_acquire); }

WebRequestResult WebRequest::result() const noexcept {
    return IsDone() ? shared_->result : WebRequestResult::InProgress;
}

long WebRequest::responseCode() const noexcept { return IsDone() ? shared_->responseCode : 0; }

const std::string& WebRequest::error() const noexcept { return IsDone() ? shared_->error : EmptyString(); }

const std::string& WebRequest::text() const noexcept { return IsDone() ? shared_->responseBody : EmptyString(); }

// A view, not a copy: the body's buffer is given up when the shared state is freed, so the span
// must not outlive the request.
std::span<const std::uint8_t> WebRequest::data() const noexcept {
    const std::string& body = text();
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    if (!IsDone()) return {};
    std::string joined;
    for (const auto& [key, value] : shared_->responseHeaders) {
        if (!EqualsNoCase(key, name)) continue;
        if (!joined.empty()) joined += ", ";
        joined += value;
    }
    return joined;
}

// 512 of 2048 bytes give 0.25. The two counters are loaded separately and may belong to different
// moments, so the ratio is capped at 1.
float WebRequest::downloadProgress() const noexcept {
    if (IsDone()) return 1.0f;
    const std::uint64_t total = shared_->progressTotal.load(std::memory_order_relaxed);
    if (total == 0) return 0.0f;
    const std::uint64_t now = shared_->progressNow.load(std::memory_order_relaxed);
    return std::min(1.0f, static_cast<float>(static_cast<double>(now) / static_cast<double>(total)));
}

// Counts decoded body bytes, so for a compressed response it can exceed the transferred bytes that
// downloadProgress() uses.
std::uint64_t WebRequest::downloadedBytes() const noexcept {
    return shared_->downloadedBytes.load(std::memory_order_relaxed);
}

}  // namespace Engine
