#pragma once
// The web worker: one thread that runs every web request of a Runtime. Network requests
// go through one libcurl multi handle (connections and TLS sessions reused, HTTP/2
// multiplexed when the server offers it); local file reads are done in large blocks
// between network work. The main thread only hands requests over and asks for aborts,
// through a locked queue and a wake-up of the worker; results come back through each
// request's shared state (WebRequest::Shared).
//
// The Runtime owns one (Runtime::web()). Destroying it aborts every request it holds,
// completes them as Aborted and joins the thread.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/web/WebRequest.h"

namespace Engine {

struct WebServiceOptions {
    /// Connections open at once to one host (more requests wait for a free one).
    long maxHostConnections = 64;
    /// Connections open at once in all; 0 means no limit.
    long maxTotalConnections = 0;
    /// Redirects followed before a request fails.
    long maxRedirects = 32;
    /// CA certificate bundle; empty uses the system's.
    std::string caBundle;
    /// Bytes of finished responses' body buffers kept for reuse (0 keeps none).
    std::size_t keptBodyBytes = std::size_t{4} << 20;
};

class WebService {
public:
    explicit WebService(WebServiceOptions options = {});
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    /// Hands a request to the worker (main thread).
    void Start(std::shared_ptr<WebRequest::Shared> request);
    /// Asks the worker to stop a request; it completes as Aborted unless it finished first.
    void Abort(std::shared_ptr<WebRequest::Shared> request);

    /// Changes the per-host connection limit (0: none) for connections opened from now
    /// on; requests the worker holds back for the old limit start at once.
    void SetMaxHostConnections(long count);
    long maxHostConnections() const noexcept;

    /// The CA certificate bundle (PEM) that HTTPS servers are verified against, for
    /// requests started from now on; "" uses the system's store. Any thread.
    void SetCaFile(std::string path);
    std::string caFile() const;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace Engine
