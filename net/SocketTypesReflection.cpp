/*
 * Publishes the socket client to scripts by adding each type to an engine registry under its C++
 * name and a Host.Networks script path. RegisterSocketTypes is the single entry point: it claims
 * the module, then runs the file-local functions in turn, the client base class ahead of the class
 * derived from it. Members whose C++ signature suits scripts are bound by pointer. Lambdas cover
 * the rest, such as locked handler slots, optional arguments, overloads and output parameters.
 * Nothing is kept here between calls; the results live in the registry passed in.
 */
#include "net/SocketTypesReflection.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include <span>
#include <string>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/Convert.h"
#include "net/IPv6SupportMidleware.h"
#include "net/MessageQueue.h"
#include "net/SocketTypes.h"
#include "net/TcpSocket.h"
#include "net/VbSemaphore.h"
#include "net/VbNetworkBase.h"
#include "net/VbTcpNetwork.h"

using Engine::Registry;
using Engine::TypeKind;
using Networks::ESocketError;
using Networks::NetworkEventHandler;
using Networks::PacketHandler;
using Networks::SOCKSTAT;
using Networks::VbNetworkBase;
using Networks::VbTcpNetwork;

namespace {

// The strings are the names scripts see and are independent of the enumerators, so renaming an
// enumerator in C++ must leave its string alone or scripts using that name break.
void RegisterSockStat(Registry& r) {
    r.Add<SOCKSTAT>("Networks::SOCKSTAT", TypeKind::Enum)
        .ScriptPath("Host.Networks.SOCKSTAT")
        .EnumValue("CLOSED", SOCKSTAT::CLOSED)
        .EnumValue("CONNECTING", SOCKSTAT::CONNECTING)
        .EnumValue("CONNECTED", SOCKSTAT::CONNECTED);
}

// The codes are registered by address. That needs no separate definitions, because static
// constexpr data members are implicitly inline.
void RegisterSocketError(Registry& r) {
    r.Add<ESocketError>("Networks::ESocketError", TypeKind::Static)
        .ScriptPath("Host.Networks.ESocketError")
        .StaticField("NORMAL", &ESocketError::NORMAL)
        .StaticField("ERROR_1", &ESocketError::ERROR_1)
        .StaticField("ERROR_2", &ESocketError::ERROR_2)
        .StaticField("ERROR_3", &ESocketError::ERROR_3)
        .StaticField("ERROR_4", &ESocketError::ERROR_4)
        .StaticField("ERROR_5", &ESocketError::ERROR_5)
        .StaticField("ERROR_6", &ESocketError::ERROR_6)
        .StaticField("ERROR_7", &ESocketError::ERROR_7)
        .StaticField("ERROR_8", &ESocketError::ERROR_8);
}

// The handler fields are properties: reads and writes go through the slot's lock,
// because the client's background threads read them.
void RegisterNetworkBase(Registry& r) {
    // No constructor is registered, so scripts create a client through the derived VbTcpNetwork.
    // Close appears twice so that the reason may be left out: the lambda makes the call without an
    // argument, which a member pointer cannot express. ClientSocket has a getter only and is
    // therefore read-only to scripts.
    r.Add<VbNetworkBase>("Networks::VbNetworkBase", TypeKind::HostClass)
        .ScriptPath("Host.Networks.VbNetworkBase")
        .Property(
            "OnConnect", [](const VbNetworkBase& n) { return n.OnConnect.Get(); },
            [](VbNetworkBase& n, NetworkEventHandler h) { n.OnConnect = std::move(h); })
        .Property(
            "OnClosed", [](const VbNetworkBase& n) { return n.OnClosed.Get(); },
            [](VbNetworkBase& n, NetworkEventHandler h) { n.OnClosed = std::move(h); })
        .Property(
            "ReceivePkgHandle", [](const VbNetworkBase& n) { return n.ReceivePkgHandle.Get(); },
            [](VbNetworkBase& n, PacketHandler h) { n.ReceivePkgHandle = std::move(h); })
        .Method("SetHostPort", &VbNetworkBase::SetHostPort, {"ip", "port"})
        .Method("Connect", &VbNetworkBase::Connect)
        .Method("SendMessage", &VbNetworkBase::SendMessage, {"msgObj"})
        .Method("Close", [](VbNetworkBase& n) { n.Close(); })
        .Method("Close", &VbNetworkBase::Close, {"resson"})
        .Method("IsConnect", &VbNetworkBase::IsConnect)
        .Method("UpdateNetState", &VbNetworkBase::UpdateNetState)
        .Method("UpdateNetwork", &VbNetworkBase::UpdateNetwork)
        .Method("Dispose", &VbNetworkBase::Dispose)
        .Method("StartAllThread", &VbNetworkBase::StartAllThread)
        .Method("StopAllThread", &VbNetworkBase::StopAllThread)
        .Method("ReportSocketConnected", &VbNetworkBase::ReportSocketConnected, {"result", "msg"})
        .Method("ReportSocketClosed", &VbNetworkBase::ReportSocketClosed, {"result", "msg"})
        // An event of this client (the sender), delivered by the next UpdateNetwork.
        .Method("AddNetworkEvt",
                [](VbNetworkBase& n, int result, const std::string& msg, NetworkEventHandler handler) {
                    // The weak reference means a pending event does not keep its client alive. For
                    // a client that no shared_ptr owns, weak_from_this gives an empty reference
                    // instead of throwing. The handler stored is the one passed in by the script,
                    // not OnConnect or OnClosed.
                    n.AddNetworkEvt(Networks::VbNetworkEvt{n.weak_from_this(), result, msg, std::move(handler)});
                },
                {"result", "msg", "evtHandle"})
        .Property("ClientSocket", [](const VbNetworkBase& n) { return n.ClientSocket(); });
    // Registered with no constructor and no members, so a script can hold the socket it gets from
    // ClientSocket but has no operation to call on it.
    r.Add<Networks::TcpSocket>("Networks::TcpSocket", TypeKind::HostClass).ScriptPath("Host.Networks.TcpSocket");
}

// The send thread's queue and semaphore and the address-family query, for scripts that
// build their own transport. The lists MoveTo appends to come back as its result
// ({codes, messages} for the two-list form); getIPType answers the family.
void RegisterTransportParts(Registry& r) {
    using Networks::MessageQueue;
    using Bytes = MessageQueue::ByteArray;
    r.Add<MessageQueue>("Networks::MessageQueue", TypeKind::HostClass)
        .ScriptPath("Host.Networks.MessageQueue")
        .Constructor<int>({"capacity"})
        .Method("Add", [](MessageQueue& q, Bytes o) { q.Add(std::move(o)); }, {"o"})
        .Method("Add", [](MessageQueue& q, int code, Bytes o) { q.Add(code, std::move(o)); }, {"code", "o"})
        .Method("MoveTo",
                [](MessageQueue& q, std::vector<Bytes> bytesList) {
                    // bytesList is this call's own vector, so the appended messages reach the
                    // script only through the returned list. With 2 entries passed in and 3
                    // queued, the result holds 5, the passed ones first.
                    q.MoveTo(bytesList);
                    return bytesList;
                },
                {"bytesList"})
        .Method("MoveTo",
                [](MessageQueue& q, std::vector<int> codeList, std::vector<Bytes> bytesList) {
                    q.MoveTo(codeList, bytesList);
                    // A call has one result, so both vectors are packed into an outer list: index
                    // 0 holds the codes, index 1 the messages.
                    return Engine::Value(Engine::Value::List{Engine::ToValue(codeList), Engine::ToValue(bytesList)});
                },
                {"codeList", "bytesList"})
        .Method("Empty", &MessageQueue::Empty)
        .Method("Dispose", [](MessageQueue& q) { q.Dispose(); });
    using Networks::VbSemaphore;
    // An omitted count becomes 1, while an explicit one is forwarded unchanged, so 0 stays 0 and
    // does not turn into 1.
    r.Add<VbSemaphore>("Networks::VbSemaphore", TypeKind::HostClass)
        .ScriptPath("Host.Networks.VbSemaphore")
        .Constructor<>()
        .Method("WaitResource", [](VbSemaphore& s, std::optional<int> count) { s.WaitResource(count.value_or(1)); },
                {"count"})
        .Method("ProduceResrouce", [](VbSemaphore& s, std::optional<int> count) { s.ProduceResrouce(count.value_or(1)); },
                {"count"});
    r.Add<Networks::AddressFamily>("Networks::AddressFamily", TypeKind::Enum)
        .ScriptPath("Host.Networks.AddressFamily")
        .EnumValue("InterNetwork", Networks::AddressFamily::InterNetwork)
        .EnumValue("InterNetworkV6", Networks::AddressFamily::InterNetworkV6);
    r.Add<Networks::IPv6SupportMidleware>("Networks::IPv6SupportMidleware", TypeKind::Static)
        .ScriptPath("Host.Networks.IPv6SupportMidleware")
        .StaticMethod("getIPType",
                      [](const std::string& serverIp, const std::string& serverPorts) {
                          // The native call reports through a reference parameter. Starting from
                          // InterNetwork gives the script a defined answer, IPv4, should the call
                          // leave the variable untouched.
                          Networks::AddressFamily family = Networks::AddressFamily::InterNetwork;
                          Networks::IPv6SupportMidleware::getIPType(serverIp, serverPorts, family);
                          return family;
                      },
                      {"serverIp", "serverPorts"});
}

void RegisterTcpNetwork(Registry& r) {
    // Base links this entry to VbNetworkBase, where the shared client members are registered. Each
    // argument count has its own constructor entry, so a script may give neither limit, only
    // maxBytesOnceSent, or both in that order; an omitted one is left to the class.
    r.Add<VbTcpNetwork>("Networks::VbTcpNetwork", TypeKind::HostClass)
        .ScriptPath("Host.Networks.VbTcpNetwork")
        .Base<VbNetworkBase>()
        .Constructor<>()
        .Constructor<int>({"maxBytesOnceSent"})
        .Constructor<int, int>({"maxBytesOnceSent", "maxReceiveBuffer"});
}

}  // namespace

void RegisterSocketTypes(Registry& registry) {
    // A false result means this registry already holds the module, so a repeated call returns
    // before adding any type twice.
    if (!registry.BeginModule("net.sockets")) return;
    RegisterSockStat(registry);
    RegisterSocketError(registry);
    RegisterNetworkBase(registry);
    // Runs after RegisterNetworkBase because its entry names VbNetworkBase as the base; keep that
    // order when adding further client types.
    RegisterTcpNetwork(registry);
    RegisterTransportParts(registry);
}
