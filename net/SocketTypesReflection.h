#pragma once
// Script-facing registration of the socket client: Host.Networks.VbTcpNetwork (with its
// base Host.Networks.VbNetworkBase), Host.Networks.SOCKSTAT and
// Host.Networks.ESocketError. Byte arrays cross to scripts as strings; a received body
// becomes a script string for the duration of the handler call.

namespace Engine {
class Registry;
}

/// Idempotent: registers once per registry.
void RegisterSocketTypes(Engine::Registry& registry);
