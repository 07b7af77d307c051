#pragma once
// The host's small HTTP client: a component singleton whose requests run as
// frame-stepped tasks on the main thread over the engine's web request.
//
//   int n = HttpTool::Instance()->HttpGet(url,
//       [](int id, std::string body) { ... },      // success
//       [](int id, std::string error) { ... });    // failure: HTTP status >= 400 or network
//
// Every call returns at once; results arrive in a later frame. There is no connection
// state and no retry: callers retry by issuing a new request. Requests run
// independently and may complete in any order.
//
// GET: numbered requests (the first is 1) with their own success and failure handlers,
// kept in httpGetDict / httpGetErrorDict under the number until the request's task
// ends, then removed. Time-out: timeOut seconds, read when the request starts.
//
// JSON POST (HttpPost(url, jsonData)): body sent as "application/json", time-out
// timeOut. Success: the response text goes to netHttpPostContent. Any failure is only
// logged as a warning ("<error>\n<response text>"); no handler is called. The request
// body is never logged (it carries logins and tokens), only its length.
//
// Form POST (HttpPost(url, dic)): the entries are sent form-URL-encoded in the map's
// key order, with the header Content-Type replaced by "application/json" (the body
// stays form-encoded); no time-out. Only an HTTP error status is a failure: httpError
// gets the error text, then a warning is logged. Otherwise, also after a network
// error, netHttpPostContent gets the response text ("" after a network error). The
// form POST is C++ only: the reflection registry has no dictionary type for scripts.
//
// A handler that throws is logged and ends its request's task; the request is still
// released and other requests are unaffected. Main thread only.
#include <functional>
#include <map>
#include <string>

#include "engine/tasks/Task.h"
#include "foundation/MonoSingleton.h"

namespace Orvane {

class HttpTool : public MonoSingleton<HttpTool> {
public:
    using TextHandler = std::function<void(std::string)>;
    /// GET handlers receive the request number and the body (success) or error text.
    using GetHandler = std::function<void(int, std::string)>;

    /// Settable and readable by scripts; the host itself never calls it.
    TextHandler netHttpGetContent;
    /// Receives the response text of every successful POST.
    TextHandler netHttpPostContent;
    /// Receives the error text of a form POST that failed with an HTTP error status.
    TextHandler httpError;
    /// Settable and readable by scripts; the host itself never calls it.
    std::function<void()> openGm;
    /// Seconds before a GET or JSON POST fails with a time-out; applies to requests
    /// started afterwards.
    int timeOut = 10;
    /// The last request number handed out by HttpGet.
    int id = 0;
    /// Success and failure handlers of the running GETs, by request number.
    std::map<int, GetHandler> httpGetDict;
    std::map<int, GetHandler> httpGetErrorDict;

    /// Starts a GET of `url` and returns its number (id + 1, stored in id). Exactly one
    /// of the two handlers is called for it, when present; an empty one drops the result.
    int HttpGet(const std::string& url, GetHandler httpGetContent, GetHandler httpGetError);
    /// Starts a POST of `jsonData` as "application/json".
    void HttpPost(const std::string& url, const std::string& jsonData);
    /// Starts a POST of `dic` as form fields, in key order.
    void HttpPost(const std::string& url, const std::map<std::string, std::string>& dic);

    /// Form-URL-encodes UTF-8 text: A-Z a-z 0-9 and - _ . ! * ( ) stay, a space becomes
    /// '+', every other byte becomes %XX (uppercase hex). Empty text yields empty text
    /// (scripts passing nil get nil back).
    static std::string UrlEncode(const std::string& text);

    /// The task of one GET; HttpGet starts it.
    Engine::Task CoroutineHttpGet(int requestId, std::string url);
    /// The task of one JSON POST.
    Engine::Task CoroutineHttpPost(std::string url, std::string bodyJsonString);
    /// The task of one form POST.
    Engine::Task CoroutineHttpPost(std::string url, std::map<std::string, std::string> dic);

private:
    /// Removes both GET handlers of `requestId`.
    void ReleaseGet(int requestId);
};

}  // namespace Orvane
