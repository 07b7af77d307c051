/*
 * Takes the query parameters out of a page address and keeps them by name for later lookup. The
 * receiver parses the address and passes each pair to the shared manager's AddKey; GetKey reads
 * the same map, so it finds a name only once that pair has been added.
 */
#include "services/WebGLManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "net/HttpTool.h"
#include "services/ServiceText.h"

namespace Orvane {

using Engine::Log;

void WebGLReceiver::OnUrlCallback(const std::string& url) {
    Log::Info("OnUrlCallback = " + url);
    for (const std::string& piece : ServiceText::Split(ServiceText::PageQuery(url), '&')) {
        if (piece.find('=') == std::string::npos) continue;
        // The check above guarantees at least two fields, so fields[1] exists; "a=" gives an empty
        // value and "a=b=c" gives "b".
        const std::vector<std::string> fields = ServiceText::Split(piece, '=');
        WebGLManager::Instance()->AddKey(fields[0], fields[1]);
    }
}

void WebGLManager::Init() {
    MonoSingleton<WebGLManager>::Init();
    // A receiver that is already set is kept; otherwise one on the same scene object is reused
    // before a new one is added.
    if (receiver) return;
    receiver = sceneObject()->GetComponent<WebGLReceiver>();
    if (!receiver) receiver = sceneObject()->AddComponent<WebGLReceiver>();
}

std::optional<std::string> WebGLManager::GetKey(const std::string& key) {
    if (receiver) receiver->Inited = true;
    const auto it = dict.find(key);
    if (it != dict.end()) return it->second;
    Log::Info("can not fine key = " + key);
    return std::nullopt;
}

void WebGLManager::AddKey(const std::string& key, const std::string& keyValue) {
    Log::Info("add key = " + key + "  value = " + keyValue);
    if (key == "lang") {
        if (keyValue == "en") Engine::PlayerPrefs::SetInt("languageid", 1);
        else if (keyValue == "pt") Engine::PlayerPrefs::SetInt("languageid", 2);
    }
    dict.emplace(key, keyValue);
}

std::string WebGLManager::UrlEncode(const std::string& url) const { return HttpTool::UrlEncode(url); }

}  // namespace Orvane
