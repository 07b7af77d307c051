#pragma once
// Admission of network requests per host for the web worker: at most `limit` requests of
// one host are handed to libcurl at a time, the others wait here in the order they came.
// libcurl would queue them itself (its per-host connection limit), but it visits every
// handle it holds on every pass of its loop, so hundreds of queued handles slow down the
// transfers that do run. Worker thread only.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/web/WebRequest.h"

namespace Engine {

class HostQueues {
public:
    using Request = std::shared_ptr<WebRequest::Shared>;

    /// True when a request for `host` may start now; it then counts as running.
    bool TryStart(const std::string& host, std::size_t limit);
    /// Queues a request that may not start yet.
    void Wait(const std::string& host, Request request);
    /// A running request of `host` ended. Returns the next waiting request of that host
    /// when one may start now (it then counts as running), else null.
    Request Finished(const std::string& host, std::size_t limit);
    /// Waiting requests that may start under a (raised) limit, each counted as running.
    std::vector<std::pair<std::string, Request>> Admit(std::size_t limit);
    /// Takes a waiting request out; false when it is not waiting.
    bool Remove(const WebRequest::Shared* request);
    /// Every waiting request, emptying the queues.
    std::vector<Request> TakeAllWaiting();

private:
    struct Host {
        std::size_t running = 0;
        std::deque<Request> waiting;
    };
    std::unordered_map<std::string, Host> hosts_;
};

}  // namespace Engine
