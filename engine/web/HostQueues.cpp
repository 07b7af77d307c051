/*
 * Keeps, per host, a count of running requests and a first-in, first-out queue of the rest. A
 * request enters through TryStart or, when refused, Wait; each end reported to Finished hands its
 * slot to the oldest waiter. The limit is passed in on each call, so Admit can start more after it
 * rises.
 */
#include "engine/web/HostQueues.h"

#include <algorithm>

namespace Engine {

bool HostQueues::TryStart(const std::string& host, std::size_t limit) {
    Host& entry = hosts_[host];
    // Refusing while others wait keeps a newcomer from overtaking the queue, even if a slot is
    // free.
    if (entry.running >= limit || !entry.waiting.empty()) return false;
    ++entry.running;
    return true;
}

void HostQueues::Wait(const std::string& host, Request request) { hosts_[host].waiting.push_back(std::move(request)); }

HostQueues::Request HostQueues::Finished(const std::string& host, std::size_t limit) {
    const auto it = hosts_.find(host);
    if (it == hosts_.end()) return nullptr;
    Host& entry = it->second;
    if (entry.running > 0) --entry.running;
    // With a limit of 6 and 6 running, the count drops to 5, one waiter starts and it is 6 again;
    // with 8 running under that limit it drops to 7 and nobody starts.
    if (!entry.waiting.empty() && entry.running < limit) {
        Request next = std::move(entry.waiting.front());
        entry.waiting.pop_front();
        ++entry.running;
        return next;
    }
    if (entry.running == 0 && entry.waiting.empty()) hosts_.erase(it);
    return nullptr;
}

std::vector<std::pair<std::string, HostQueues::Request>> HostQueues::Admit(std::size_t limit) {
    std::vector<std::pair<std::string, Request>> admitted;
    for (auto& [host, entry] : hosts_) {
        while (!entry.waiting.empty() && entry.running < limit) {
            admitted.emplace_back(host, std::move(entry.waiting.front()));
            entry.waiting.pop_front();
            ++entry.running;
        }
    }
    return admitted;
}

bool HostQueues::Remove(const WebRequest::Shared* request) {
    for (auto& [host, entry] : hosts_) {
        const auto it = std::find_if(entry.waiting.begin(), entry.waiting.end(),
                                     [request](const Request& r) { return r.get() == request; });
        if (it == entry.waiting.end()) continue;
        entry.waiting.erase(it);
        if (entry.running == 0 && entry.waiting.empty()) hosts_.erase(host);
        // Returning at once matters: after the erase the loop's iterator may be invalid.
        return true;
    }
    return false;
}

std::vector<HostQueues::Request> HostQueues::TakeAllWaiting() {
    std::vector<Request> all;
    for (auto& [host, entry] : hosts_)
        for (auto& request : entry.waiting) all.push_back(std::move(request));
    hosts_.clear();
    return all;
}

}  // namespace Engine
