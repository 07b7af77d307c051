// HttpTool against a real HTTP server on 127.0.0.1, driven frame by frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "net/HttpTool.h"
#include "net/NetTypes.h"
#include "support/Wait.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Orvane::HttpTool;

/// A one-shot gate that server handlers wait on until the test opens it.
class Gate {
public:
    // The flag is set under the lock and stays set, so a handler that arrives after the opening
    // does not block, and opening twice, as the server's destructor may do, changes nothing.
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers both spurious wake-ups and an opening that came before the wait.
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

/// What the server saw of one request.
struct Seen {
    std::string contentType;
    std::string body;
};

/// An HTTP server on an ephemeral port of 127.0.0.1, serving in a background thread:
///   /text/<body>   200 with <body>        /missing   404 "not here"
///   /broken        500 "server broke"     /stall     answers only when `stall` opens
///   /first         200 "one", only after `first` opens
///   /record        200 "accepted", remembering the request
class TestServer {
public:
    // All routes are in place before the thread starts to listen. A failed bind or start leaves
    // port_ at zero or below, which listening() reports to the fixture.
    TestServer() {
        // The captured group is sent back as the body, so /text/two answers "two" and each test
        // can choose its own reply.
        server_.Get(R"(/text/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.matches[1].str(), "text/plain");
        });
        server_.Get("/first", [this](const httplib::Request&, httplib::Response& res) {
            // This blocks one of the server's worker threads, not the test, so other requests are
            // still answered meanwhile.
            first.Wait();
            res.set_content("one", "text/plain");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            stall.Wait();
            res.set_content("late", "text/plain");
        });
        for (const char* path : {"/missing", "/broken"}) {
            const bool missing = std::string(path) == "/missing";
            // The flag is captured by value because the handler outlives this loop iteration.
            auto answer = [missing](const httplib::Request&, httplib::Response& res) {
                res.status = missing ? 404 : 500;
                res.set_content(missing ? "not here" : "server broke", "text/plain");
            };
            server_.Get(path, answer);
            server_.Post(path, answer);
        }
        server_.Post("/record", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The request is stored before the answer is sent, so a test that has received
                // "accepted" will find it in seen().
                std::lock_guard lock(mutex_);
                seen_.push_back({req.get_header_value("Content-Type"), req.body});
            }
            res.set_content("accepted", "text/plain");
        });
        // One request per connection: no idle keep-alive connection delays stop().
        server_.set_keep_alive_max_count(1);
        // Binding is separate from listening so that the port is known here, before the thread
        // runs, and Url can use it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a server whose loop runs: wait until it does.
        if (!TestSupport::WaitUntil([this] { return server_.is_running(); })) port_ = -1;
    }

    ~TestServer() {
        // The gates are opened before stop(), because a handler still waiting on one would keep
        // the server thread from ending and the join would hang.
        first.Open();
        stall.Open();
        server_.stop();
        // After a failed bind no thread was started, and joining it would throw.
        if (thread_.joinable()) thread_.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    bool listening() const { return port_ > 0; }

    std::vector<Seen> seen() {
        // The list is copied under the lock, as a handler on a server thread may be adding to it.
        std::lock_guard lock(mutex_);
        return seen_;
    }

    Gate first;
    Gate stall;

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

/// A URL on 127.0.0.1 whose port nobody listens on (bound, then closed again).
std::string ClosedPortUrl() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    // The socket never listened, so once it is closed a connection to this port is refused. If a
    // call above failed, the port in the URL stays 0.
    if (fd >= 0) ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + "/closed";
}

/// One handler call as the test saw it.
struct Call {
    int id;
    std::string text;
    // Equality lets ElementsAre compare whole calls, and the stream operator makes a failed match
    // print the number and text.
    friend bool operator==(const Call&, const Call&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Call& c) { return os << "{" << c.id << ", " << c.text << "}"; }
};

class HttpToolTest : public ::testing::Test {
protected:
    // The check sits in SetUp because a fatal failure there skips the test body, which would be
    // pointless without a server.
    void SetUp() override { ASSERT_TRUE(server.listening()); }

    /// Runs frames until `done` holds (false if it never did within TestSupport::kPatience;
    /// the limit guards against a hang and is no timing check).
    bool PumpUntil(const std::function<bool()>& done) {
        return TestSupport::StepUntil(done, [this] { runtime.Step(0.016f); });
    }

    // The handler keeps a reference to the vector, so the vector must live until the request has
    // ended or its handler is dropped. The vector's element type picks this overload, with
    // numbers, or the one for text alone.
    HttpTool::GetHandler Record(std::vector<Call>& into) {
        return [&into](int id, std::string text) { into.push_back({id, std::move(text)}); };
    }
    HttpTool::TextHandler Record(std::vector<std::string>& into) {
        return [&into](std::string text) { into.push_back(std::move(text)); };
    }

    // Members are destroyed in reverse order, so the capture is declared first and still receives
    // what is logged while the server and the runtime shut down.
    Engine::ScopedLogCapture log;
    Engine::Runtime runtime;
    TestServer server;  // stopped before the runtime ends
    // Fetched last, when the runtime it works in already exists.
    HttpTool* tool = HttpTool::Instance();
};

TEST_F(HttpToolTest, GetsKeepTheirNumbersWhateverTheCompletionOrder) {
    std::vector<Call> content, errors;
    const int firstId = tool->HttpGet(server.Url("/first"), Record(content), Record(errors));
    const int secondId = tool->HttpGet(server.Url("/text/two"), Record(content), Record(errors));
    EXPECT_EQ(firstId, 1);
    EXPECT_EQ(secondId, 2);
    EXPECT_EQ(tool->id, 2);

    // The first request hangs on its gate, so whatever arrives now belongs to the second; this
    // fixes the completion order without relying on timing.
    ASSERT_TRUE(PumpUntil([&] { return !content.empty(); }));
    server.first.Open();  // the first request is answered only after the second arrived
    ASSERT_TRUE(PumpUntil([&] { return content.size() == 2; }));

    EXPECT_THAT(content, ElementsAre(Call{2, "two"}, Call{1, "one"}));
    EXPECT_THAT(errors, IsEmpty());
    EXPECT_THAT(tool->httpGetDict, IsEmpty()) << "handlers are released when their request ends";
    EXPECT_THAT(tool->httpGetErrorDict, IsEmpty());
}

TEST_F(HttpToolTest, GetFailuresReachOnlyTheFailureHandlerWithTheErrorText) {
    struct Case {
        const char* what;
        std::string url;
        int timeOut;
        const char* error;
    };
    // Only the stalled case gets a short limit, as it has to run into it; the 10 of the others
    // leaves room for their real error to come first.
    const std::vector<Case> cases = {
        {"HTTP 404", server.Url("/missing"), 10, "HTTP/1.1 404 Not Found"},
        {"HTTP 500", server.Url("/broken"), 10, "HTTP/1.1 500 Internal Server Error"},
        {"stalled server", server.Url("/stall"), 1, "Request timeout"},
        {"refused connection", ClosedPortUrl(), 10, "Cannot connect to destination host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Call> content, errors;
        // The limit is set before the call so that it applies to this request.
        tool->timeOut = c.timeOut;
        const int n = tool->HttpGet(c.url, Record(content), Record(errors));
        ASSERT_TRUE(PumpUntil([&] { return !errors.empty(); }));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].id, n);
        EXPECT_EQ(errors[0].text, c.error);
        EXPECT_THAT(content, IsEmpty());
        // The handler's entry is gone by the end of the frame that called it, on failure as on
        // success.
        EXPECT_FALSE(tool->httpGetErrorDict.contains(n));
    }
}

TEST_F(HttpToolTest, GetWithoutHandlersDropsItsResult) {
    std::vector<Call> content;
    const int dropped = tool->HttpGet(server.Url("/text/a"), Record(content), nullptr);
    tool->httpGetDict.erase(dropped);  // a caller may withdraw its handler
    tool->HttpGet(server.Url("/missing"), nullptr, nullptr);
    const int kept = tool->HttpGet(server.Url("/text/b"), Record(content), nullptr);

    // The last request's entry leaves httpGetDict when the request ends, so this wait covers it.
    // No callback could signal the end of the other two.
    ASSERT_TRUE(PumpUntil([&] { return tool->httpGetDict.empty() && tool->httpGetErrorDict.empty(); }));
    EXPECT_THAT(content, ElementsAre(Call{kept, "b"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
}

TEST_F(HttpToolTest, ThrowingHandlerIsLoggedAndReleasedWithoutStoppingOthers) {
    std::vector<Call> content;
    // The exception must not escape from the frame loop, or Step would throw into the test; it is
    // expected as exactly one error entry in the log.
    tool->HttpGet(
        server.Url("/text/x"), [](int, std::string) { throw std::runtime_error("handler boom"); }, nullptr);
    const int other = tool->HttpGet(server.Url("/text/y"), Record(content), nullptr);

    // Waiting for both dictionaries to empty also shows that the throwing handler's entry was
    // removed.
    ASSERT_TRUE(PumpUntil([&] { return tool->httpGetDict.empty() && tool->httpGetErrorDict.empty(); }));
    EXPECT_THAT(content, ElementsAre(Call{other, "y"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "handler boom"), 1u);

    // The tool keeps serving after the failure.
    tool->HttpGet(server.Url("/text/z"), Record(content), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return content.size() == 2; }));
    EXPECT_EQ(content.back().text, "z");
}

TEST_F(HttpToolTest, JsonPostSendsTheBodyAndNeverLogsIt) {
    const std::string body = R"({"user":"ann","token":"s3cr3t-t0ken"})";
    std::vector<std::string> content, errors;
    tool->netHttpPostContent = Record(content);
    tool->httpError = Record(errors);

    const std::string url = server.Url("/record");
    // The string argument selects the JSON overload; a map would select the form one.
    tool->HttpPost(url, body);
    ASSERT_TRUE(PumpUntil([&] { return !content.empty(); }));

    EXPECT_THAT(content, ElementsAre("accepted"));
    EXPECT_THAT(errors, IsEmpty());
    const std::vector<Seen> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].contentType, "application/json");
    EXPECT_EQ(seen[0].body, body);

    // The log line gives the size of the body in place of its text.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "HttpPost url:" + url + " jsonData length = " +
                                                    std::to_string(body.size())),
              1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "123"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "downloadHandler text:accepted"), 1u);
    // This searches the captured entries of all levels, so the token would be found inside a
    // longer message too.
    for (const auto& entry : log.Sink().Entries()) EXPECT_THAT(entry.message, Not(HasSubstr("s3cr3t")));
}

TEST_F(HttpToolTest, JsonPostFailureOnlyLogsAWarning) {
    std::vector<std::string> content, errors;
    tool->netHttpPostContent = Record(content);
    tool->httpError = Record(errors);

    tool->HttpPost(server.Url("/broken"), std::string(R"({"a":1})"));
    // Neither handler is called when a JSON post fails, so the warning is the one sign that the
    // request has ended.
    ASSERT_TRUE(PumpUntil([&] { return log.Count(Engine::LogLevel::Warning) > 0; }));
    tool->HttpPost(ClosedPortUrl(), std::string(R"({"a":2})"));
    ASSERT_TRUE(PumpUntil([&] { return log.Count(Engine::LogLevel::Warning) > 1; }));

    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "HTTP/1.1 500 Internal Server Error\nserver broke"), 1u);
    // The warning is the error, a line break and the response text; a refused connection has no
    // response, so nothing follows the break.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "Cannot connect to destination host\n"), 1u);
    EXPECT_THAT(content, IsEmpty());
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(HttpToolTest, FormPostSendsFieldsInKeyOrderUnderAJsonContentType) {
    std::vector<std::string> content;
    tool->netHttpPostContent = Record(content);

    // The map sorts its keys, so "a" is sent first although it is listed second. The ampersand
    // inside the value is escaped to %26, since a bare one would start a new field.
    tool->HttpPost(server.Url("/record"), std::map<std::string, std::string>{{"b", "x&y"}, {"a", "1"}});
    ASSERT_TRUE(PumpUntil([&] { return !content.empty(); }));

    EXPECT_THAT(content, ElementsAre("accepted"));
    const std::vector<Seen> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].contentType, "application/json");
    EXPECT_EQ(seen[0].body, "a=1&b=x%26y");
}

TEST_F(HttpToolTest, FormPostToUnreachableHostReportsEmptyContent) {
    std::vector<std::string> content, errors;
    tool->netHttpPostContent = Record(content);
    tool->httpError = Record(errors);

    tool->HttpPost(ClosedPortUrl(), std::map<std::string, std::string>{{"k", "v"}});
    ASSERT_TRUE(PumpUntil([&] { return !content.empty(); }));

    // A failed connection goes to the content handler with an empty text, unlike an error status,
    // which goes to httpError.
    EXPECT_THAT(content, ElementsAre(""));
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(HttpToolTest, FormPostErrorStatusGoesToHttpErrorThenTheLog) {
    struct Case {
        const char* path;
        const char* error;
        const char* responseText;
    };
    for (const Case& c : {Case{"/missing", "HTTP/1.1 404 Not Found", "not here"},
                          Case{"/broken", "HTTP/1.1 500 Internal Server Error", "server broke"}}) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> content, errors;
        tool->netHttpPostContent = Record(content);
        tool->httpError = Record(errors);
        // A capture of its own for each case starts with no entries, so the warning of the case
        // before cannot satisfy the wait below.
        Engine::ScopedLogCapture caseLog;

        tool->HttpPost(server.Url(c.path), std::map<std::string, std::string>{{"k", "v"}});
        // The warning is logged after httpError has been called, so once it appears the errors can
        // be checked.
        ASSERT_TRUE(PumpUntil([&] { return caseLog.Count(Engine::LogLevel::Warning) > 0; }));

        EXPECT_THAT(errors, ElementsAre(c.error));
        EXPECT_EQ(caseLog.Count(Engine::LogLevel::Warning, std::string(c.error) + "\n" + c.responseText), 1u);
        EXPECT_THAT(content, IsEmpty());
    }
}

TEST(HttpToolUrlEncode, EncodesAsHtmlForms) {
    // A space becomes a plus, and bytes other than letters, digits and -_.!*() become a percent
    // sign with two upper-case hex digits. Encoding goes byte by byte, so a two-byte UTF-8 letter
    // yields two groups. The last entry passes its length because a zero byte would otherwise end
    // the string.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"", ""},
        {"a b", "a+b"},
        {"x&y=z", "x%26y%3Dz"},
        {"\xC3\xA9", "%C3%A9"},  // é
        {"-_.!*()", "-_.!*()"},
        {"AZaz09", "AZaz09"},
        {"/?#~'+%", "%2F%3F%23%7E%27%2B%25"},
        {std::string("\x00\xFF", 2), "%00%FF"},
    };
    for (const auto& [text, encoded] : table) EXPECT_EQ(HttpTool::UrlEncode(text), encoded) << text;
}

TEST_F(HttpToolTest, ScriptsReachTheToolThroughTheRegistry) {
    RegisterNetTypes();
    RegisterNetTypes();  // idempotent
    const Engine::TypeInfo* type = Engine::Registry::Instance().FindByScriptPath("Host.Orvane.HttpTool");
    ASSERT_NE(type, nullptr);
    // Reflected fields and methods take their target as a Value; the cast to the base class stores
    // the tool as an engine object.
    const Engine::Value self(static_cast<Engine::Object*>(tool));

    type->FindField("timeOut")->Set(self, Engine::Value(3));
    EXPECT_EQ(tool->timeOut, 3);
    ASSERT_NE(type->FindField("id"), nullptr);
    // The counter that numbers the requests can be read by scripts but not set.
    EXPECT_TRUE(type->FindField("id")->readOnly);

    // A script function stored in a handler field is what the host calls.
    std::vector<std::string> received;
    // This stands in for a script function: it receives its arguments as Values, so the text
    // handed to the handler arrives as args[0].
    const Engine::Value scriptFn = Engine::Value::Function([&received](std::span<const Engine::Value> args) {
        received.push_back(args[0].AsString());
        return Engine::Value();
    });
    // Setting the field wraps the Value in the C++ handler type, so host code calls it like any
    // other handler, as the next lines do.
    type->FindField("netHttpPostContent")->Set(self, scriptFn);
    ASSERT_TRUE(tool->netHttpPostContent);
    tool->netHttpPostContent("hello");
    EXPECT_THAT(received, ElementsAre("hello"));
    // Reading the field turns the handler back into a function Value, so a script can fetch what
    // it stored.
    EXPECT_EQ(type->FindField("netHttpPostContent")->Get(self).kind(), Engine::ValueKind::Function);
    for (const char* field : {"netHttpGetContent", "httpError", "openGm"})
        EXPECT_FALSE(type->FindField(field)->readOnly) << field;

    const Engine::MethodInfo* encode = type->FindMethod("UrlEncode");
    ASSERT_NE(encode, nullptr);
    const Engine::Value text("a b");
    // The span only points at the argument, which must therefore be a named variable that lives
    // through the call.
    EXPECT_EQ(encode->Call(self, std::span<const Engine::Value>(&text, 1)).AsString(), "a+b");
    const Engine::Value nil;
    // A nil argument yields nil, which keeps it distinct from an empty text, whose encoding is
    // empty.
    EXPECT_TRUE(encode->Call(self, std::span<const Engine::Value>(&nil, 1)).IsNil());
    ASSERT_NE(type->FindMethod("HttpGet"), nullptr);
    ASSERT_NE(type->FindMethod("HttpPost"), nullptr);
}

}  // namespace
