/*
 * Turns a host and port into socket addresses through the system resolver and derives the address
 * family from the first one. getIPType is a thin layer over Resolve, whose failures reach the
 * caller as SocketError.
 */
#include "net/IPv6SupportMidleware.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

namespace Networks {

namespace {

struct AddrInfoFree {
    void operator()(addrinfo* list) const noexcept { ::freeaddrinfo(list); }
};

SocketError ResolveError(int code) {
    // EAI_SYSTEM only says that the real cause is in errno, so errno must be read before another
    // call can overwrite it.
    if (code == EAI_SYSTEM) return SocketError(errno, std::system_category().message(errno));
    return SocketError(code, ::gai_strerror(code));
}

}  // namespace

std::vector<Endpoint> IPv6SupportMidleware::Resolve(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a fixed socket type the resolver may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* raw = nullptr;
    const std::string service = std::to_string(port);
    const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &raw);
    // Takes ownership before the code is checked, so the list is freed on each way out, including
    // the throws.
    std::unique_ptr<addrinfo, AddrInfoFree> list(raw);
    if (code != 0) throw ResolveError(code);

    std::vector<Endpoint> endpoints;
    for (const addrinfo* a = list.get(); a; a = a->ai_next) {
        // The length test keeps the copy below within the address storage.
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Endpoint e;
        std::memcpy(&e.address, a->ai_addr, a->ai_addrlen);
        e.length = a->ai_addrlen;
        e.family = a->ai_family == AF_INET6 ? AddressFamily::InterNetworkV6 : AddressFamily::InterNetwork;
        endpoints.push_back(e);
    }
    if (endpoints.empty()) throw ResolveError(EAI_NONAME);
    return endpoints;
}

void IPv6SupportMidleware::getIPType(const std::string& serverIp, const std::string& /*serverPorts*/,
                                     AddressFamily& mIPType) {
    mIPType = AddressFamily::InterNetwork;
    // Only the family matters here, so port 0 will do; front() is valid because Resolve throws
    // rather than return an empty list.
    if (Resolve(serverIp, 0).front().family == AddressFamily::InterNetworkV6) mIPType = AddressFamily::InterNetworkV6;
}

}  // namespace Networks
