/*
 * Runs HTTP GET and POST requests as coroutine tasks that send, suspend until the request has
 * finished, and then hand the result to a handler. A GET finds its handlers through two maps keyed
 * by request number, and both the task and its starter clear those entries. POST tasks read the
 * shared member handlers only when the response is in, so a handler replaced while a request runs
 * is the one that gets called. Handlers go through CallHandler, which keeps their exceptions out
 * of the tasks.
 */
#include "net/HttpTool.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

namespace Orvane {
namespace {

using Engine::WebRequest;
using Engine::WebRequestResult;

/// Calls a copy of `handler` (the call may replace the stored one) and logs what it
/// throws as escaping `where`. False when it threw.
template <class F, class... A>
bool CallHandler(const char* where, F handler, A&&... args) {
    try {
        handler(std::forward<A>(args)...);
        return true;
    } catch (const std::exception& e) {
        Engine::LogEscapedException(where, e);
    } catch (...) {
        // An exception not derived from std::exception carries no text to log, so only the place
        // it escaped from is recorded.
        Engine::LogEscapedUnknown(where);
    }
    return false;
}

void LogPostFailure(const WebRequest& request) { Engine::Log::Warning(request.error() + "\n" + request.text()); }

}  // namespace

int HttpTool::HttpGet(const std::string& url, GetHandler httpGetContent, GetHandler httpGetError) {
    const int requestId = ++id;
    // Stored before the task starts, because the task knows its handlers only by number and may
    // already look them up inside StartTask.
    httpGetDict[requestId] = std::move(httpGetContent);
    httpGetErrorDict[requestId] = std::move(httpGetError);
    // A task that never started (inactive object) or already ended leaves nothing behind.
    if (StartTask(CoroutineHttpGet(requestId, url)).IsDone()) ReleaseGet(requestId);
    return requestId;
}

void HttpTool::HttpPost(const std::string& url, const std::string& jsonData) {
    // The body carries logins and tokens: only its length is logged.
    Engine::Log::Info("HttpPost url:" + url + " jsonData length = " + std::to_string(jsonData.size()));
    StartTask(CoroutineHttpPost(url, jsonData));
}

void HttpTool::HttpPost(const std::string& url, const std::map<std::string, std::string>& dic) {
    StartTask(CoroutineHttpPost(url, dic));
}

std::string HttpTool::UrlEncode(const std::string& text) {
    // Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b&é" gives
    // "a+b%26%C3%A9".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and its shifted value would
        // index before kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (alnum || c == '-' || c == '_' || c == '.' || c == '!' || c == '*' || c == '(' || c == ')') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High half first: '&' is 0x26, so the digits are kHex[2] and kHex[6], giving "%26".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// The url is taken by value so that the coroutine frame owns it; a reference could dangle once the
// task suspends and the caller returns.
Engine::Task HttpTool::CoroutineHttpGet(int requestId, std::string url) {
    // However the task ends (done, handler error, stopped), the request's handlers go.
    struct Release {
        HttpTool& tool;
        int requestId;
        // This local exists only once the body has begun to run, which is why HttpGet also
        // releases the handlers of a task that never started.
        ~Release() { tool.ReleaseGet(requestId); }
    } const release{*this, requestId};

    const std::shared_ptr<WebRequest> request = WebRequest::Get(std::move(url));
    request->SetTimeout(timeOut);
    request->Send();
    co_await request;

    if (request->result() == WebRequestResult::Success) {
        // Looked up after the wait, not before it: the maps are public, so the entry may have been
        // replaced or removed meanwhile.
        const auto it = httpGetDict.find(requestId);
        if (it != httpGetDict.end() && it->second) CallHandler("HttpGet content handler", it->second, requestId, request->text());
    } else {
        const auto it = httpGetErrorDict.find(requestId);
        if (it != httpGetErrorDict.end() && it->second) CallHandler("HttpGet error handler", it->second, requestId, request->error());
    }
}

Engine::Task HttpTool::CoroutineHttpPost(std::string url, std::string bodyJsonString) {
    const std::shared_ptr<WebRequest> request = WebRequest::Post(std::move(url), std::move(bodyJsonString), "application/json");
    request->SetTimeout(timeOut);
    Engine::Log::Info("123");
    request->Send();
    co_await request;

    if (request->result() != WebRequestResult::Success) {
        LogPostFailure(*request);
        co_return;
    }
    Engine::Log::Info("downloadHandler text:" + request->text());
    if (netHttpPostContent) CallHandler("HttpPost content handler", netHttpPostContent, request->text());
}

Engine::Task HttpTool::CoroutineHttpPost(std::string url, std::map<std::string, std::string> dic) {
    // Map keys are const, so the move iterators copy the keys and move only the values out of the
    // task's own map.
    std::vector<std::pair<std::string, std::string>> fields(std::make_move_iterator(dic.begin()),
                                                            std::make_move_iterator(dic.end()));
    const std::shared_ptr<WebRequest> request = WebRequest::PostForm(std::move(url), std::move(fields));
    request->SetRequestHeader("Content-Type", "application/json");
    request->Send();
    co_await request;

    // Only an HTTP error status is a failure here; after a network error the (empty)
    // response text goes to the content handler.
    if (request->result() == WebRequestResult::ProtocolError) {
        // A handler that throws ends the task before the warning below; with no handler set, the
        // warning is still logged.
        if (httpError && !CallHandler("HttpPost error handler", httpError, request->error())) co_return;
        LogPostFailure(*request);
        co_return;
    }
    if (netHttpPostContent) CallHandler("HttpPost content handler", netHttpPostContent, request->text());
}

void HttpTool::ReleaseGet(int requestId) {
    // Erasing an absent number does nothing, so a second release of the same request is harmless.
    httpGetDict.erase(requestId);
    httpGetErrorDict.erase(requestId);
}

}  // namespace Orvane
