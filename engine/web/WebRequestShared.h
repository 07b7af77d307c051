#pragma once
// The state a web request shares with the web worker (WebService).
//
// The request part is written by the main thread before the request is handed over and
// is read-only afterwards. The response part is written by whoever completes the request
// (the worker, or the main thread for a request aborted before it was sent) and is
// published by a release store of `done`; the main thread reads it only after an acquire
// load of `done` returned true. The progress counters are atomics, readable at any time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/web/BodyBuffers.h"
#include "engine/web/WebRequest.h"

namespace Engine {

struct WebRequest::Shared {
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Request (main thread, before Send).
    std::string method;
    std::string url;
    Headers headers;
    std::string body;
    int timeoutSeconds = 0;
    int stallSeconds = 0;

    // Response (the completing side, published by `done`).
    WebRequestResult result = WebRequestResult::InProgress;
    long responseCode = 0;
    std::string error;
    std::string responseBody;
    Headers responseHeaders;  // of the final response only

    // Progress.
    std::atomic<std::uint64_t> downloadedBytes{0};  // body bytes received (decoded)
    std::atomic<std::uint64_t> progressNow{0};      // bytes transferred / read so far
    std::atomic<std::uint64_t> progressTotal{0};    // bytes expected; 0 when unknown

    std::atomic<bool> done{false};

    // Set by the worker: where the body buffer goes when the request is freed.
    std::shared_ptr<BodyBuffers> bodyBuffers;

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared() {
        if (bodyBuffers) bodyBuffers->Give(std::move(responseBody));
    }

    /// Records the outcome and publishes the response part; called once.
    void Complete(WebRequestResult outcome, std::string errorText) {
        result = outcome;
        error = std::move(errorText);
        done.store(true, std::memory_order_release);
    }
};

}  // namespace Engine
