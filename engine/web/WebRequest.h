#pragma once
// The engine's web request: GET and POST over HTTP(S) with headers, body and a time-out,
// run by a worker thread (libcurl's multi interface) while the main thread only polls.
//
//   auto req = WebRequest::Get(url);
//   req->SetTimeout(10);
//   req->Send();
//   co_await req;                     // a task waits for IsDone()
//   if (req->result() == WebRequestResult::Success) Use(req->text());
//   else Log::Warning(req->error());
//
// `file:` URLs and plain paths read local files (the package folder) through the same
// interface and the same worker, so boot code is one path for both.
//
// A failed request keeps what it received: data(), responseCode() and the response
// headers stay readable (see PartialDownload, which resumes such a body).
//
// Results: Success; ConnectionError (resolve, connect, time-out, TLS, I/O); ProtocolError
// (an HTTP status >= 400: the error names the status, the body is still readable);
// Aborted. error() is "" on success. TLS certificates are always verified; redirects are
// followed. Everything but the worker runs on the main thread; a request's results are
// read only after IsDone() (before that they read as empty / InProgress).
//
// Send() hands the request to the current Runtime's WebService (Runtime::web()).
// Destroying a request that is still running aborts it; destroying the Runtime aborts
// every running request (they read as Aborted).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class WebService;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, Aborted };

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    struct Shared;  // state shared with the worker

    static std::shared_ptr<WebRequest> Get(std::string url);
    /// A POST with a raw body and its content type.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            std::string contentType = "application/json");
    /// A POST of form fields, URL-encoded ("application/x-www-form-urlencoded"), in order.
    static std::shared_ptr<WebRequest> PostForm(std::string url,
                                                std::vector<std::pair<std::string, std::string>> fields);

    /// For the factories above only (the key cannot be made outside this class).
    class Key {
        friend class WebRequest;
        explicit Key() = default;
    };
    WebRequest(Key, std::string method, std::string url);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const noexcept;
    const std::string& method() const noexcept;
    /// Sets (or replaces, matched case-insensitively) a request header; only before
    /// Send() (InvalidOperationError after). ArgumentError for an empty name or a name
    /// or value with CR, LF or NUL in it.
    void SetRequestHeader(const std::string& name, const std::string& value);
    /// Seconds before the request fails with a time-out; 0 (the default) waits forever.
    /// Only before Send() (InvalidOperationError after).
    void SetTimeout(int seconds);
    int timeout() const noexcept;
    /// Seconds without a received byte (connecting, waiting for the answer or within the
    /// body) before the request fails with "Request timeout"; a slow transfer that keeps
    /// moving never does. 0 (the default) waits forever. Only before Send()
    /// (InvalidOperationError after).
    void SetStallTimeout(int seconds);
    int stallTimeout() const noexcept;

    /// Starts the request (once; later calls do nothing); returns at once.
    /// InvalidOperationError when no Runtime exists.
    void Send();
    /// Cancels a running request: it completes as Aborted (error "Request aborted").
    /// Before Send() it completes the request as Aborted at once; after done it does nothing.
    void Abort();

    bool IsDone() const noexcept;
    WebRequestResult result() const noexcept;
    /// The HTTP status (0 for file reads and before a response).
    long responseCode() const noexcept;
    /// "" on success; otherwise what went wrong, e.g. "Cannot resolve destination host",
    /// "Cannot connect to destination host", "Request timeout", "HTTP/1.1 404 Not Found".
    const std::string& error() const noexcept;

    /// The response body (valid once done).
    const std::string& text() const noexcept;
    std::span<const std::uint8_t> data() const noexcept;
    /// A header of the final response, matched case-insensitively; repeated headers are
    /// joined with ", ". "" when absent.
    std::string GetResponseHeader(const std::string& name) const;

    /// 0..1 while downloading (0 when the size is unknown), 1 when done.
    float downloadProgress() const noexcept;
    std::uint64_t downloadedBytes() const noexcept;

private:
    WebRequest(std::string method, std::string url);
    std::shared_ptr<Shared> shared_;
    bool sent_ = false;
    // The service running this request. Valid while the request is not done: the
    // service completes every request it holds before it goes away.
    WebService* service_ = nullptr;
};

}  // namespace Engine
