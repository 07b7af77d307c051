// Reflection registration of the web request (Host.Engine.WebRequest) and its result codes.
//
// Scripts use the request the way they would a typical engine web request:
//
//     local req = Host.Engine.WebRequest.Get(url)
//     req:SetRequestHeader("Accept", "application/json")
//     req.timeout = 10
//     req:SendWebRequest()
//     coroutine.yield(req)                      -- a script task waits until isDone
//     if req.result == Host.Engine.WebRequest.Result.Success then use(req.downloadHandler.text) end
//
// `downloadHandler` is the request itself (it has `text` and `data`), so both
// `req.downloadHandler.text` and `req.text` read the body; `data` reads the bytes as a
// string. `progress` is the download progress (0..1, 1 when done).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/web/WebRequest.h"

namespace Engine {

void RegisterWebRequestTypes(Registry& r) {
    if (!r.BeginModule("engine.web")) return;
    r.Add<WebRequestResult>("Engine::WebRequest::Result", TypeKind::Enum)
        .ScriptPath("Host.Engine.WebRequest.Result")
        .EnumValue("InProgress", WebRequestResult::InProgress)
        .EnumValue("Success", WebRequestResult::Success)
        .EnumValue("ConnectionError", WebRequestResult::ConnectionError)
        .EnumValue("ProtocolError", WebRequestResult::ProtocolError)
        .EnumValue("Aborted", WebRequestResult::Aborted);

    r.Add<WebRequest>("Engine::WebRequest", TypeKind::HostClass)
        .ScriptPath("Host.Engine.WebRequest")
        .StaticMethod("Get", [](std::string url) { return WebRequest::Get(std::move(url)); }, {"url"})
        .StaticMethod("Post",
                      [](std::string url, std::string body) { return WebRequest::Post(std::move(url), std::move(body)); },
                      {"url", "body"})
        .StaticMethod("Post",
                      [](std::string url, std::string body, std::string contentType) {
                          return WebRequest::Post(std::move(url), std::move(body), std::move(contentType));
                      },
                      {"url", "body", "contentType"})
        .Property("url", &WebRequest::url)
        .Property("method", &WebRequest::method)
        .Method("SetRequestHeader", &WebRequest::SetRequestHeader, {"name", "value"})
        .Property("timeout", &WebRequest::timeout, &WebRequest::SetTimeout)
        .Method("SendWebRequest", &WebRequest::Send)
        .Method("Send", &WebRequest::Send)
        .Method("Abort", &WebRequest::Abort)
        .Method("IsDone", &WebRequest::IsDone)
        .Property("isDone", &WebRequest::IsDone)
        .Property("result", &WebRequest::result)
        .Property("isNetworkError", [](const WebRequest& w) { return w.result() == WebRequestResult::ConnectionError; })
        .Property("isHttpError", [](const WebRequest& w) { return w.result() == WebRequestResult::ProtocolError; })
        .Property("responseCode", [](const WebRequest& w) { return static_cast<std::int64_t>(w.responseCode()); })
        .Property("error", &WebRequest::error)
        .Property("text", &WebRequest::text)
        .Property("data", &WebRequest::data)
        .Property("downloadHandler", [](WebRequest& w) { return w.shared_from_this(); })
        .Method("GetResponseHeader", &WebRequest::GetResponseHeader, {"name"})
        .Property("progress", &WebRequest::downloadProgress)
        .Property("downloadProgress", &WebRequest::downloadProgress)
        .Property("downloadedBytes", &WebRequest::downloadedBytes);
}

}  // namespace Engine
