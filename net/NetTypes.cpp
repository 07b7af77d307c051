/*
 * Makes the net library reachable from scripts by filling the shared reflection registry. The
 * entry point brings in the foundation types, claims the "net" module, then hands the same
 * registry to the HTTP, buffer, WebSocket and socket registrations in turn. Only the HTTP client's
 * members are bound here.
 */
#include "net/NetTypes.h"

#include <map>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "foundation/FoundationTypes.h"
#include "net/BufferTypes.h"
#include "net/HttpTool.h"
#include "net/SocketTypesReflection.h"
#include "net/WebSocketTypes.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Orvane::HttpTool;

// HttpPost takes a JSON text or, for the form POST, a table of string keys and values.
void RegisterHttpTool(Registry& r) {
    // HttpPost is overloaded, so each binding needs its cast to pick one signature. The id field
    // is read-only because HttpGet numbers the next request from it; a script resetting it could
    // reuse the number of a running GET.
    r.Add<HttpTool>("Orvane::HttpTool", TypeKind::Class)
        .ScriptPath("Host.Orvane.HttpTool")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<HttpTool>())
        .StaticProperty("Instance", [] { return HttpTool::Instance(); })
        .Method("Startup", &HttpTool::Startup)
        .Method("DestroySelf", &HttpTool::DestroySelf)
        .Field("netHttpGetContent", &HttpTool::netHttpGetContent)
        .Field("netHttpPostContent", &HttpTool::netHttpPostContent)
        .Field("httpError", &HttpTool::httpError)
        .Field("openGm", &HttpTool::openGm)
        .Field("timeOut", &HttpTool::timeOut)
        .Field("id", &HttpTool::id, Engine::ReadOnly)
        .Method("HttpGet", &HttpTool::HttpGet, {"url", "httpGetContent", "httpError"})
        .Method("HttpPost",
                static_cast<void (HttpTool::*)(const std::string&, const std::string&)>(&HttpTool::HttpPost),
                {"url", "jsonData"})
        .Method("HttpPost",
                static_cast<void (HttpTool::*)(const std::string&, const std::map<std::string, std::string>&)>(
                    &HttpTool::HttpPost),
                {"url", "dic"})
        // nil in, nil out; otherwise the encoded text.
        .Method("UrlEncode",
                [](const HttpTool&, const std::optional<std::string>& text) -> std::optional<std::string> {
                    // UrlEncode takes a plain string, which cannot express nil, so nil is answered
                    // before the call.
                    if (!text) return std::nullopt;
                    // For example, "a b&c" comes back as "a+b%26c".
                    return HttpTool::UrlEncode(*text);
                },
                {"text"});
}

}  // namespace

void RegisterNetTypes() {
    // Stands before the module check, so it runs on every call.
    RegisterFoundationTypes();
    Registry& r = Registry::Instance();
    // A repeated call stops here, before adding any type twice.
    if (!r.BeginModule("net")) return;
    RegisterHttpTool(r);
    RegisterByteBufferTypes(r);
    RegisterWebSocketTypes(r);
    RegisterSocketTypes(r);
}
