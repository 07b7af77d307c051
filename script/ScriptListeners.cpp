#include "script/ScriptListeners.h"

#include <string>
#include <vector>

#include "script/bind/LuaLsStubs.h"

namespace Orvane {

// Parameter names of the callbacks that the host hands script functions, as the editor stubs
// show them: (type path, member, parameter or "" for a callback field, names).
void DescribeScriptListeners() {
    struct Listener {
        const char* type;
        const char* member;
        const char* param;
        std::vector<std::string> names;
    };
    const Listener listeners[] = {
        {"LuaTimer", "Add", "handler", {"id"}},
        {"LuaTimer", "AddDelay", "handler", {"id"}},
        {"LuaTimerAndScale", "Add", "handler", {"id"}},
        {"LuaTimerAndScale", "AddDelay", "handler", {"id"}},
        {"Orvane.HttpTool", "HttpGet", "httpGetContent", {"id", "text"}},
        {"Orvane.HttpTool", "HttpGet", "httpError", {"id", "error"}},
        {"Orvane.HttpTool", "netHttpGetContent", "", {"text"}},
        {"Orvane.HttpTool", "netHttpPostContent", "", {"text"}},
        {"Orvane.HttpTool", "httpError", "", {"error"}},
        {"Networks.VbNetworkBase", "OnConnect", "", {"sender", "result", "msg"}},
        {"Networks.VbNetworkBase", "OnClosed", "", {"sender", "result", "msg"}},
        {"Networks.VbNetworkBase", "ReceivePkgHandle", "", {"code", "body"}},
        {"Networks.VbNetworkBase", "AddNetworkEvt", "evtHandle", {"sender", "result", "msg"}},
        {"Orvane.OrvaneWebSocket", "ReceivePkgHandle", "", {"code", "body"}},
        {"Orvane.OrvaneWebSocket", "OnClosed", "", {"code", "reason"}},
        {"Orvane.OrvaneWebSocket", "OnError", "", {"message"}},
        {"Orvane.ResourcesManager", "GetSpriteSync", "callback", {"asset", "assetName"}},
        {"Orvane.ResourcesManager", "GetRawImageSync", "callback", {"asset", "assetName"}},
        {"Orvane.ResourcesManager", "GetGameObjectSync", "callback", {"asset", "assetName"}},
        {"Orvane.ResourcesManager", "GetTextSync", "callback", {"asset", "assetName"}},
        {"Orvane.ResourcesManager", "GetSoundSync", "callback", {"asset", "assetName"}},
        {"Orvane.ResourcesManager", "LoadImageFromLocalOrURL", "callback", {"texture"}},
        {"Orvane.ResourcesManager", "StartLoadImage", "callback", {"texture"}},
        {"Orvane.ResourcesManager", "LoadImageFromURL", "callback", {"texture"}},
        {"Orvane.DownLoadTaskManager", "AddTask", "progress", {"current", "total"}},
        {"Orvane.DownLoadTaskManager", "AddTask", "error", {"code"}},
        {"Orvane.DownLoadTaskManager", "AddTask", "success", {"filePath"}},
        {"Orvane.UpdateManager", "StartCheckUpdate", "callback", {"needUpdate", "version", "size", "error"}},
        {"Orvane.UpdateManager", "StartUpdate", "progress", {"current", "total"}},
        {"Orvane.UpdateManager", "StartUpdate", "onUpdateError", {"error"}},
        {"Orvane.UpdateManager", "StartCheckGameUpdate", "receiver", {"game", "size"}},
        {"Orvane.UpdateManager", "StartCheckOneGameUpdate", "receiver", {"game", "size"}},
        {"Orvane.UpdateManager", "StartDownLoadGame", "progress", {"game", "current", "total"}},
        {"Orvane.UpdateManager", "StartDownLoadGame", "result", {"game", "success"}},
    };
    for (const Listener& l : listeners) Bind::DescribeListener(l.type, l.member, l.names, l.param);
}

}  // namespace Orvane
