/*
 * Describes the TCP socket client to the reflection registry so that scripts can create it, set
 * its handlers and compare its result codes. RegisterSocketTypes passes the module gate and then
 * adds the state enum, the result codes, the network base class and the TCP class, in that order,
 * so the base is in the registry before the class that names it.
 */
#include "net/SocketTypesReflection.h"

#include <cstdint>
#include <span>
#include <string>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "net/SocketTypes.h"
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

void RegisterSockStat(Registry& r) {
    // The names are given as text and the values come from the C++ enum, so a new enumerator is
    // unknown to scripts until it is added here as well.
    r.Add<SOCKSTAT>("Networks::SOCKSTAT", TypeKind::Enum)
        .ScriptPath("Host.Networks.SOCKSTAT")
        .EnumValue("CLOSED", SOCKSTAT::CLOSED)
        .EnumValue("CONNECTING", SOCKSTAT::CONNECTING)
        .EnumValue("CONNECTED", SOCKSTAT::CONNECTED);
}

void RegisterSocketError(Registry& r) {
    // There is no instance to read from, so the constants are registered by address. Static
    // constexpr members are implicitly inline, which gives them an address without a separate
    // definition.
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
    // The getters return copies of the handlers, so a script never holds a reference into a slot
    // that another thread may be reading. Close is registered twice because a default argument is
    // not part of a member function pointer: the lambda supplies the call without a reason, the
    // pointer the one with it. No constructor is registered here; scripts create the TCP class
    // instead.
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
        .Method("StopAllThread", &VbNetworkBase::StopAllThread);
}

void RegisterTcpNetwork(Registry& r) {
    // The constructors differ only in their number of arguments. A single number is the send
    // limit, so a script that wants to set the receive buffer must give both.
    r.Add<VbTcpNetwork>("Networks::VbTcpNetwork", TypeKind::HostClass)
        .ScriptPath("Host.Networks.VbTcpNetwork")
        .Base<VbNetworkBase>()
        .Constructor<>()
        .Constructor<int>({"maxBytesOnceSent"})
        .Constructor<int, int>({"maxBytesOnceSent", "maxReceiveBuffer"});
}

}  // namespace

void RegisterSocketTypes(Registry& registry) {
    // The module name is separate from "net", so this function can be called alone or through
    // RegisterNetTypes, in either order, and the types are still added once.
    if (!registry.BeginModule("net.sockets")) return;
    RegisterSockStat(registry);
    RegisterSocketError(registry);
    RegisterNetworkBase(registry);
    RegisterTcpNetwork(registry);
}
