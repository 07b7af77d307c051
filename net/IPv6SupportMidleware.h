#pragma once
// Address-family lookup for the socket client: whether a server is reached over IPv4
// or IPv6, decided by the first address the system resolver returns for it.
//
//   AddressFamily family = AddressFamily::InterNetwork;
//   IPv6SupportMidleware::getIPType("::1", "8080", family);    // InterNetworkV6
//
// An address literal resolves to itself. A host that does not resolve, or resolves to
// no address, raises SocketError with the resolver's text. Resolving a name blocks the
// calling thread for as long as the system resolver takes.
#include <string>
#include <vector>

#include "net/SocketTypes.h"
#include "net/TcpSocket.h"

namespace Networks {

class IPv6SupportMidleware {
public:
    IPv6SupportMidleware() = delete;

    /// Sets `mIPType` to InterNetwork, then to InterNetworkV6 when the first resolved
    /// address of `serverIp` is an IPv6 address. `serverPorts` is not used.
    static void getIPType(const std::string& serverIp, const std::string& serverPorts, AddressFamily& mIPType);

    /// Every stream address of `host` with `port`, in the resolver's order (never empty).
    static std::vector<Endpoint> Resolve(const std::string& host, int port);
};

}  // namespace Networks
