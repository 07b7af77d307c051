// Web requests against a real HTTP server on 127.0.0.1 (and local files), driven frame
// by frame: a test steps the engine until the request is done.
#include <gmock/gmock.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "engine/tasks/Task.h"
#include "engine/web/BodyBuffers.h"
#include "engine/web/LocalFile.h"
#include "engine/web/PartialDownload.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebService.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

using Engine::WebRequest;
using Engine::WebRequestResult;
using namespace std::chrono_literals;

// Sends requests to an httplib server running on its own threads, while the test thread steps the
// engine until each request is done and then compares result, code, error and body. SetUp
// registers the routes before the server starts; some handlers block on a condition variable
// shared with the test. TearDown therefore releases them before it stops the server, which joins
// its threads. Later tests read local files through the same request type, and the last ones check
// the buffer pool and the URL-to-path function without any request.
constexpr std::size_t kBigSize = std::size_t{1} << 20;

// Makes bytes whose place can be recognised. i * 7 alone would repeat every 256 bytes; adding i /
// 251 shifts each round, so byte 0 is 0, byte 1 is 7 and byte 256 is 1 instead of 0 again. A
// dropped or swapped stretch of 256 bytes therefore shows up in a comparison.
std::string Pattern(std::size_t size) {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return out;
}

// A port on 127.0.0.1 that refuses connections: bound once, then closed.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so sin_port is 0 and bind lets the system pick a free port; getsockname
    // then reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Stays 0 when bind or getsockname fails.
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Runs an httplib server (plain or TLS) on an ephemeral port of 127.0.0.1 in a thread.
// Stopping the server waits for every connection's thread, and a kept-alive connection
// holds its thread until the keep-alive time-out passes; so unless a test asks for
// keep-alive, every response closes its connection.
class ServerThread {
public:
    // Off suits tests that want a quick Stop; On is for the test that counts reused connections.
    enum class KeepAlive { Off, On };
    // Configures the server but does not start it: the socket options callback has to be in place
    // before Start binds, because it is called when the socket is created. The server is held by
    // reference and must outlive this object.
    explicit ServerThread(httplib::Server& server, KeepAlive keepAlive = KeepAlive::Off) : server_(server) {
        // Enough workers for every connection the client opens to one host.
        server_.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(96).release(); };  // httplib owns it
        server_.set_tcp_nodelay(true);  // no Nagle delay between a response's header and body writes
        if (keepAlive == KeepAlive::Off) {
            // Runs after the route's handler, so the header is added whichever route answered.
            server_.set_post_routing_handler(
                [](const httplib::Request&, httplib::Response& res) { res.set_header("Connection", "close"); });
        } else {
            // Stop may wait for an idle connection until this time-out, so it is kept at one
            // second. The high request count keeps the server from closing a connection itself
            // during the reuse test.
            server_.set_keep_alive_timeout(1);
            server_.set_keep_alive_max_count(1000);
        }
        // Setting this callback replaces httplib's own, so the default options are applied first.
        // The handle is kept because Start needs it to call listen a second time.
        server_.set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listenSocket_ = sock;
        });
    }
    ~ServerThread() { Stop(); }

    // Has to return void, since the ASSERT macros leave a failing function with a plain return.
    // Call it once, after all routes are registered.
    void Start() {
        // Binding happens on the calling thread, so port_ is already known before the server
        // thread exists and tests can build URLs as soon as Start returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // The packaged library listens with a backlog of 5, which drops the SYNs of a
        // client opening dozens of connections at once (each retried a second later).
        ASSERT_EQ(::listen(listenSocket_, SOMAXCONN), 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Safety net only: the accept loop is up almost at once.
        ASSERT_TRUE(TestSupport::WaitUntil([this] { return server_.is_running(); }));
    }
    // May be called repeatedly: after the first join the thread is no longer joinable, so the
    // destructor does nothing after an explicit Stop. It also does nothing when Start gave up
    // before creating the thread.
    void Stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    httplib::Server& server_;
    std::thread thread_;
    socket_t listenSocket_ = -1;
    int port_ = 0;
};

class WebRequestTest : public EngineTest::RuntimeTest {
protected:
    void SetUp() override {
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            // set_header adds rather than replaces, so the answer carries two X-Reply lines for
            // the client to join.
            res.set_header("X-Reply", "one");
            res.set_header("X-Reply", "two");
            res.set_content("hello, world", "text/plain");
        });
        server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            // Each byte value once, including 0 and the values above 127, to catch any text
            // handling of the body.
            std::string all(256, '\0');
            for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<char>(i);
            res.set_content(all, "application/octet-stream");
        });
        // Echoes the content type and the body, separated by a newline, so a single comparison
        // covers both.
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
        });
        server.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            // The leading count tells replacing from adding: a header sent twice would give 2
            // here.
            res.set_content(std::to_string(req.get_header_value_count("X-Custom")) + ":" +
                                req.get_header_value("X-Custom") + ":" + req.get_header_value("X-Other"),
                            "text/plain");
        });
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("body of " + std::string(req.matches[1]), "text/plain");
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // A peer that does not answer until the test ends (or 3 s pass).
            std::unique_lock lock(stallMutex);
            // The predicate makes the wait return at once when the flag is already set, and guards
            // against spurious wake-ups. Three seconds is longer than the 1 s time-outs the tests
            // set, so those expire first.
            stallCv.wait_for(lock, 3s, [this] { return stallReleased; });
            res.set_content("late", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Pattern(kBigSize), "application/octet-stream");
        });
        server.Get("/compressible", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Compressible(), "text/plain");
        });
        server.Get("/dribble", [](const httplib::Request&, httplib::Response& res) {
            // 6 x 10 bytes, 400 ms apart: slower in all than the stall time-out, never stalled.
            res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
                for (int i = 0; i < 6; ++i) {
                    std::this_thread::sleep_for(400ms);
                    // A failed write means that the client has gone; returning false ends the
                    // response instead of sleeping through the remaining rounds.
                    if (!sink.write("0123456789", 10)) return false;
                }
                // Ends the chunked body properly. Without it httplib would call the provider again
                // and the ten-byte pieces would go on.
                sink.done();
                return true;
            });
        });
        server.Get("/halfstall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                sink.write("first half", 10);
                std::unique_lock lock(stallMutex);
                stallCv.wait_for(lock, 3s, [this] { return stallReleased; });
                // Gives up without done(), so the body is never marked as complete. A client with
                // a 1 s stall time-out has left by then.
                return false;
            });
        });
        server.Get("/resumable", [this](const httplib::Request& req, httplib::Response& res) {
            // A file whose first full answer breaks off after half of it; ranges work.
            const std::string whole = Pattern(4000);
            res.set_header("ETag", "\"v1\"");
            res.set_header("Accept-Ranges", "bytes");
            {
                // Handlers run on server threads, so the list is touched under the mutex.
                std::lock_guard lock(stallMutex);
                rangesSeen.push_back(req.get_header_value("Range") + "|" + req.get_header_value("If-Range"));
                // The entry for this request is already in the list, so size() is 1 on the first
                // one. That first one, if it has no Range, falls through to the broken answer; any
                // later one gets the whole content or the range it asked for.
                if (req.has_header("Range") || rangesSeen.size() > 1) {
                    res.set_content(whole, "application/octet-stream");  // httplib answers a range with 206
                    return;
                }
            }
            // The announced length is 4000, but the provider writes 2000 bytes. httplib then calls
            // it again with offset 2000, where it returns false and the connection breaks off
            // short.
            res.set_content_provider(whole.size(), "application/octet-stream",
                                     [whole](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;  // cut after the first half
                                         sink.write(whole.data(), whole.size() / 2);
                                         return true;
                                     });
        });
        server.Get(R"(/cut/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
            // Breaks off after half; the kind leaves out what a resume needs.
            const std::string kind = req.matches[1];
            // "noRanges" is the kind that gets this strong ETag; "weak" gets the W/ form below and
            // "noValidator" gets none. Each kind thus lacks exactly one thing.
            if (kind != "weak" && kind != "noValidator") res.set_header("ETag", "\"v1\"");
            if (kind == "weak") res.set_header("ETag", "W/\"v1\"");
            if (kind != "noRanges") res.set_header("Accept-Ranges", "bytes");
            // Announces 1000 bytes and stops after 500, in the same way as /resumable.
            res.set_content_provider(1000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         sink.write(std::string(500, 'c').data(), 500);
                                         return true;
                                     });
        });
        // The number comes back in the body, so a test with many requests can tell that each got
        // its own answer.
        server.Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("body " + std::string(req.matches[1]), "text/plain");
        });
        // Comes last, because the server threads read the routes as soon as they run.
        serverThread.Start();
    }

    // stallMutex, stallCv and rangesSeen are declared after serverThread and so are destroyed
    // before it. Stopping the server here, and not in a destructor, keeps handlers from using them
    // after that.
    void TearDown() override {
        {
            // Changing the flag under the mutex means that a handler between its check and its
            // wait cannot lose the notification. Without the release, Stop would wait for stalled
            // handlers to run out their 3 s.
            std::lock_guard lock(stallMutex);
            stallReleased = true;
        }
        stallCv.notify_all();
        serverThread.Stop();
    }

    // Static, because the route's handler calls it without capturing the fixture; the test calls
    // it again to get the same text.
    static std::string Compressible() {
        std::string text;
        for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i % 10) + " of a repetitive text\n";
        return text;
    }

    // The port is known only once Start has run, so this is for use in test bodies, not in member
    // initialisers.
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(serverThread.port()) + path;
    }

    /// Steps frames until `done()` holds; the deadline is a safety net, not a timing check.
    template <typename Pred>
    bool StepUntil(Pred done) {
        // Every round steps the engine by 16 ms of game time, while the limit on waiting is real
        // time.
        return TestSupport::StepUntil(done, [this] { runtime.Step(0.016f); });
    }
    bool StepUntilDone(const WebRequest& request) {
        return StepUntil([&] { return request.IsDone(); });
    }

    // Uses EXPECT, as ASSERT cannot be used in a function that returns a value. After a wait that
    // runs out, the caller gets a request that is still unfinished.
    std::shared_ptr<WebRequest> Fetch(const std::string& url) {
        auto request = WebRequest::Get(url);
        request->Send();
        EXPECT_TRUE(StepUntilDone(*request)) << url;
        return request;
    }

    // Declared before serverThread, whose constructor already configures it and whose destructor
    // stops it.
    httplib::Server server;
    ServerThread serverThread{server};
    // Used by the handlers for both stallReleased and rangesSeen.
    std::mutex stallMutex;
    std::condition_variable stallCv;
    bool stallReleased = false;
    std::vector<std::string> rangesSeen;  // "Range|If-Range" of each /resumable request
};

TEST_F(WebRequestTest, GetReadsTextBytesAndResponseHeaders) {
    auto text = Fetch(Url("/text"));
    EXPECT_EQ(text->result(), WebRequestResult::Success);
    EXPECT_EQ(text->error(), "");
    EXPECT_EQ(text->responseCode(), 200);
    EXPECT_EQ(text->text(), "hello, world");
    // The server sends "Content-Type"; the lower-case look-up shows that case does not matter.
    EXPECT_EQ(text->GetResponseHeader("content-type"), "text/plain");
    // A repeated header reads as one value, joined with a comma and a space in order of arrival.
    EXPECT_EQ(text->GetResponseHeader("X-Reply"), "one, two");
    EXPECT_EQ(text->GetResponseHeader("X-Absent"), "");
    EXPECT_EQ(text->method(), "GET");

    auto bytes = Fetch(Url("/bytes"));
    ASSERT_EQ(bytes->result(), WebRequestResult::Success);
    const auto data = bytes->data();
    // Fatal, so that the byte loop does not run over data of another length.
    ASSERT_EQ(data.size(), 256u);
    for (std::size_t i = 0; i < data.size(); ++i) ASSERT_EQ(data[i], i) << "byte " << i;
}

TEST_F(WebRequestTest, ResultsReadEmptyUntilDone) {
    // /stall stays silent for up to 3 s, so after a single frame the request is certain to be
    // unfinished. It is left running when the test ends.
    auto request = WebRequest::Get(Url("/stall"));
    request->Send();
    runtime.Step(0.016f);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->result(), WebRequestResult::InProgress);
    EXPECT_EQ(request->text(), "");
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_EQ(request->GetResponseHeader("Content-Type"), "");
}

TEST_F(WebRequestTest, CompressedResponsesAreDecoded) {
    auto request = Fetch(Url("/compressible"));
    ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_NE(request->GetResponseHeader("Content-Encoding"), "");  // the server did compress
    EXPECT_EQ(request->text(), Compressible());
    // downloadedBytes counts the decoded text, not the smaller amount that travelled.
    EXPECT_EQ(request->downloadedBytes(), Compressible().size());
}

TEST_F(WebRequestTest, PostSendsBodyAndContentType) {
    struct Case {
        std::shared_ptr<WebRequest> request;
        std::string expected;
    };
    std::vector<Case> cases;
    // With no content type given, Post sends application/json.
    cases.push_back({WebRequest::Post(Url("/echo"), R"({"bet":5})"), "application/json\n{\"bet\":5}"});
    cases.push_back({WebRequest::Post(Url("/echo"), "a,b", "text/csv"), "text/csv\na,b"});
    // 3u << 20 is 3145728 bytes (3 MiB), a body far too large for a single network write.
    cases.push_back({WebRequest::Post(Url("/echo"), std::string(3u << 20, 'p'), "application/octet-stream"),
                     "application/octet-stream\n" + std::string(3u << 20, 'p')});
    // Form encoding as the server must see it: a space becomes +, & becomes %26, = becomes %3D,
    // the hyphen stays, and the three UTF-8 bytes of the last value are escaped one by one.
    cases.push_back({WebRequest::PostForm(Url("/echo"), {{"user name", "a&b=c"}, {"lang", "zh-CN"}, {"emoji", "\xE2\x9C\x93"}}),
                     "application/x-www-form-urlencoded\nuser+name=a%26b%3Dc&lang=zh-CN&emoji=%E2%9C%93"});
    // All are sent before the first frame is stepped, so the four uploads overlap.
    for (auto& c : cases) c.request->Send();
    ASSERT_TRUE(StepUntil([&] {
        for (auto& c : cases)
            if (!c.request->IsDone()) return false;
        return true;
    }));
    for (auto& c : cases) {
        EXPECT_EQ(c.request->method(), "POST");
        EXPECT_EQ(c.request->result(), WebRequestResult::Success) << c.request->error();
        EXPECT_EQ(c.request->text().size(), c.expected.size());
        // EXPECT_TRUE on the comparison, and not EXPECT_EQ, keeps a failure from printing
        // megabytes; the message shows the first 80 characters.
        EXPECT_TRUE(c.request->text() == c.expected) << c.request->text().substr(0, 80);
    }
}

TEST_F(WebRequestTest, RequestHeadersReachTheServerAndReplaceByName) {
    auto request = WebRequest::Get(Url("/headers"));
    request->SetRequestHeader("X-Custom", "first");
    // The same name in another case must replace the first value, which gives the count of 1 and
    // the value "second" below.
    request->SetRequestHeader("x-custom", "second");
    request->SetRequestHeader("X-Other", "other value");
    request->Send();
    ASSERT_TRUE(StepUntilDone(*request));
    EXPECT_EQ(request->text(), "1:second:other value");
}

TEST_F(WebRequestTest, RequestHeadersAreCheckedAndFixedOnceSent) {
    auto request = WebRequest::Get(Url("/text"));
    // A colon would end the name early, and a line break would begin another header line, so such
    // names are refused when they are set and not when the request is sent.
    for (const char* name : {"", "Bad:Name", "Bad\r\nName", "X\nY"})
        EXPECT_THROW(request->SetRequestHeader(name, "v"), Engine::ArgumentError) << name;
    // Values are checked too: a line break in one would let it add a header of its own. The
    // refused header leaves the request usable, as the successful Send below shows.
    EXPECT_THROW(request->SetRequestHeader("X-Injected", "v\r\nHost: evil"), Engine::ArgumentError);
    request->Send();
    // Send fixes the request; changing a header or the time-out afterwards throws instead of being
    // ignored.
    EXPECT_THROW(request->SetRequestHeader("X-Late", "v"), Engine::InvalidOperationError);
    EXPECT_THROW(request->SetTimeout(5), Engine::InvalidOperationError);
    request->Send();  // a second Send does nothing
    ASSERT_TRUE(StepUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::Success);
}

TEST_F(WebRequestTest, HttpErrorStatusIsAProtocolErrorWithReadableBody) {
    struct Case {
        int status;
        std::string error;
    };
    // The error is the status line. 599 has no standard reason phrase, so its error ends after the
    // number.
    const std::vector<Case> cases{{404, "HTTP/1.1 404 Not Found"},
                                  {500, "HTTP/1.1 500 Internal Server Error"},
                                  {403, "HTTP/1.1 403 Forbidden"},
                                  {599, "HTTP/1.1 599"}};
    for (const auto& c : cases) {
        auto request = Fetch(Url("/status/" + std::to_string(c.status)));
        EXPECT_EQ(request->result(), WebRequestResult::ProtocolError) << c.status;
        EXPECT_EQ(request->responseCode(), c.status);
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->text(), "body of " + std::to_string(c.status));
    }
    // Any 2xx counts as Success, not just 200. The body is not compared here, because a 204 answer
    // carries none.
    auto ok = Fetch(Url("/status/204"));
    EXPECT_EQ(ok->result(), WebRequestResult::Success);
    EXPECT_EQ(ok->responseCode(), 204);
}

TEST_F(WebRequestTest, RedirectsAreFollowed) {
    auto request = Fetch(Url("/redirect"));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    // The code is that of the page finally reached, not the 302 that led there.
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello, world");
    EXPECT_EQ(request->GetResponseHeader("Location"), "");  // headers are the final response's
}

TEST_F(WebRequestTest, NetworkFailuresAreConnectionErrorsNamedByKind) {
    struct Case {
        std::string url;
        std::string error;
    };
    // Names under .invalid are reserved and do not resolve, so the first case fails at look-up.
    // The second gets past the look-up and is refused by the closed port.
    const std::vector<Case> cases{
        {"http://nonexistent.invalid/", "Cannot resolve destination host"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", "Cannot connect to destination host"},
    };
    for (const auto& c : cases) {
        auto request = Fetch(c.url);
        EXPECT_EQ(request->result(), WebRequestResult::ConnectionError) << c.url;
        EXPECT_EQ(request->error(), c.error) << c.url;
        // No HTTP answer arrived, so there is no status to report.
        EXPECT_EQ(request->responseCode(), 0);
    }
    // Only http and https go to the network.
    auto ftp = Fetch("ftp://127.0.0.1/file");
    // For an unsupported scheme only the kind of failure and the presence of an error text are
    // checked, not its wording.
    EXPECT_EQ(ftp->result(), WebRequestResult::ConnectionError);
    EXPECT_NE(ftp->error(), "");
}

TEST_F(WebRequestTest, StalledServerTimesOut) {
    auto request = WebRequest::Get(Url("/stall"));
    // One second against a handler that is silent for three, so the time-out has to be what ends
    // the request.
    request->SetTimeout(1);
    EXPECT_EQ(request->timeout(), 1);
    request->Send();
    ASSERT_TRUE(StepUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request->error(), "Request timeout");
}

// Only a transfer that receives nothing for the stall time-out fails; what a failed
// transfer received stays readable.
TEST_F(WebRequestTest, TheStallTimeOutEndsOnlyTransfersThatStopMoving) {
    struct Case {
        const char* path;
        WebRequestResult result;
        const char* body;
    };
    // /dribble needs 6 x 0.4 s = 2.4 s in all, more than the limit of 1 s, but no gap exceeds 0.4
    // s, so it succeeds. /stall never sends a byte, and /halfstall sends ten and then goes quiet;
    // both must fail.
    for (const Case& c : {Case{"/dribble", WebRequestResult::Success, "012345678901234567890123456789012345678901234567890123456789"},
                          Case{"/stall", WebRequestResult::ConnectionError, ""},
                          Case{"/halfstall", WebRequestResult::ConnectionError, "first half"}}) {
        auto request = WebRequest::Get(Url(c.path));
        request->SetStallTimeout(1);
        EXPECT_EQ(request->stallTimeout(), 1);
        request->Send();
        EXPECT_THROW(request->SetStallTimeout(2), Engine::InvalidOperationError);
        ASSERT_TRUE(StepUntilDone(*request)) << c.path;
        EXPECT_EQ(request->result(), c.result) << c.path << ": " << request->error();
        if (c.result != WebRequestResult::Success) {
            EXPECT_EQ(request->error(), "Request timeout") << c.path;
        }
        EXPECT_EQ(request->text(), c.body) << c.path;
    }
}

TEST_F(WebRequestTest, AnInterruptedFileIsResumedWithARangeRequest) {
    // Has to match the content that the /resumable handler builds.
    const std::string whole = Pattern(4000);
    Engine::PartialDownload partial;
    auto first = WebRequest::Get(Url("/resumable"));
    // Nothing is held yet, so Prepare adds no headers; the server records this request as a bare
    // "|".
    partial.Prepare(*first);
    first->Send();
    ASSERT_TRUE(StepUntilDone(*first));
    EXPECT_EQ(first->result(), WebRequestResult::ConnectionError);
    // False means that the file is not complete yet. The 2000 bytes that arrived move into
    // `partial` for the next attempt.
    EXPECT_FALSE(partial.Finish(*first));
    EXPECT_EQ(partial.heldBytes(), whole.size() / 2);

    auto second = WebRequest::Get(Url("/resumable"));
    // Now Prepare asks for the rest with "bytes=2000-" and sends the stored ETag as If-Range, so a
    // server whose file had changed would answer with the whole file instead of a range that does
    // not fit.
    partial.Prepare(*second);
    second->Send();
    ASSERT_TRUE(StepUntilDone(*second));
    EXPECT_EQ(second->responseCode(), 206);
    ASSERT_TRUE(partial.Finish(*second)) << second->error();
    EXPECT_EQ(second->downloadedBytes(), whole.size() / 2) << "only the rest travels";
    // Finish has joined the held half and the new half; the comparison with `whole` would show a
    // gap or an overlap at byte 2000.
    const auto body = partial.body();
    EXPECT_TRUE(std::string(body.begin(), body.end()) == whole);
    // Once the file is complete nothing is held, so another Prepare would have nothing to continue
    // from.
    EXPECT_EQ(partial.heldBytes(), 0u);
    EXPECT_THAT(rangesSeen, ::testing::ElementsAre("|", "bytes=2000-|\"v1\""));
}

// A broken answer is held only when a range request could continue it safely.
TEST_F(WebRequestTest, ABrokenAnswerIsHeldOnlyWhenItCanBeResumed) {
    // A weak ETag does not promise identical bytes, no ETag gives nothing to compare, and without
    // Accept-Ranges the server has not offered ranges. Any one of these rules out a resume.
    for (const char* kind : {"weak", "noValidator", "noRanges"}) {
        Engine::PartialDownload partial;
        auto request = WebRequest::Get(Url(std::string("/cut/") + kind));
        request->Send();
        ASSERT_TRUE(StepUntilDone(*request)) << kind;
        EXPECT_EQ(request->result(), WebRequestResult::ConnectionError) << kind;
        // The request itself still shows the 500 bytes received; it is `partial` that declines to
        // keep them.
        EXPECT_EQ(request->text().size(), 500u) << kind;
        EXPECT_FALSE(partial.Finish(*request)) << kind;
        EXPECT_EQ(partial.heldBytes(), 0u) << kind;
        auto next = WebRequest::Get(Url(std::string("/cut/") + kind));
        partial.Prepare(*next);  // nothing held: a plain request
        EXPECT_EQ(next->GetResponseHeader("Range"), "") << kind;
    }
}

TEST_F(WebRequestTest, AbortCompletesAsAborted) {
    auto running = WebRequest::Get(Url("/stall"));
    running->Send();
    // A few frames let the request get under way, so that this is an abort of a running transfer
    // and not of an unsent one.
    runtime.StepFrames(3, 0.016f);
    running->Abort();
    // Aborting a running request takes effect while frames are stepped; the unsent one below is
    // done as soon as Abort returns.
    ASSERT_TRUE(StepUntilDone(*running));
    EXPECT_EQ(running->result(), WebRequestResult::Aborted);
    EXPECT_EQ(running->error(), "Request aborted");
    running->Abort();  // after done: nothing
    EXPECT_EQ(running->result(), WebRequestResult::Aborted);

    auto unsent = WebRequest::Get(Url("/text"));
    unsent->Abort();
    EXPECT_TRUE(unsent->IsDone());
    EXPECT_EQ(unsent->result(), WebRequestResult::Aborted);
    unsent->Send();  // already over
    // Frames pass so that a request wrongly started by Send would have a chance to change the
    // result.
    runtime.StepFrames(3, 0.016f);
    EXPECT_EQ(unsent->result(), WebRequestResult::Aborted);
    EXPECT_EQ(unsent->text(), "");

    // The worker goes on serving requests.
    EXPECT_EQ(Fetch(Url("/text"))->text(), "hello, world");
}

TEST_F(WebRequestTest, ProgressReachesOneWithByteCounts) {
    auto request = WebRequest::Get(Url("/big"));
    EXPECT_EQ(request->downloadProgress(), 0.0f);
    request->Send();
    float last = 0.0f;
    bool monotonic = true;
    // The predicate runs before each frame, so it samples the progress once per frame as well as
    // deciding when to stop. The values may repeat but must not fall or exceed 1.
    ASSERT_TRUE(StepUntil([&] {
        const float now = request->downloadProgress();
        monotonic = monotonic && now >= last && now <= 1.0f;
        last = now;
        return request->IsDone();
    }));
    EXPECT_TRUE(monotonic);
    ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->downloadedBytes(), kBigSize);
    EXPECT_EQ(request->GetResponseHeader("Content-Length"), std::to_string(kBigSize));
    // Compared with EXPECT_TRUE so that a failure does not print two strings of 1 MiB.
    EXPECT_TRUE(request->text() == Pattern(kBigSize));
}

TEST_F(WebRequestTest, HundredsOfRequestsInFlightAllSucceed) {
    // 300 is more than three times the server's 96 workers, so many requests have to wait for
    // their turn.
    constexpr int kCount = 300;
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(WebRequest::Get(Url("/n/" + std::to_string(i))));
        requests.back()->Send();
    }
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& r : requests)
            if (!r->IsDone()) return false;
        return true;
    }));
    for (int i = 0; i < kCount; ++i) {
        const auto& r = *requests[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.result(), WebRequestResult::Success) << i << ": " << r.error();
        // The number in the body shows that no answer went to another request.
        EXPECT_EQ(r.text(), "body " + std::to_string(i));
    }
}

TEST_F(WebRequestTest, ConnectionsAreReusedWithinTheHostLimit) {
    // A server of its own is needed, since the fixture's closes every connection after one
    // response.
    httplib::Server keptAlive;
    std::mutex portsMutex;
    std::set<int> clientPorts;
    keptAlive.Get(R"(/n/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(portsMutex);
            // Each client connection has its own remote port, so the size of this set is the
            // number of connections used.
            clientPorts.insert(req.remote_port);
        }
        res.set_content("body " + std::string(req.matches[1]), "text/plain");
    });
    // Declared after the server, the mutex and the set, so it is destroyed first and its handlers
    // have ended before those go.
    ServerThread thread(keptAlive, ServerThread::KeepAlive::On);
    thread.Start();

    // Set before the first Send, so that no connection is opened under the default limit.
    runtime.web().SetMaxHostConnections(2);
    EXPECT_EQ(runtime.web().maxHostConnections(), 2);
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 40; ++i) {
        requests.push_back(WebRequest::Get("http://127.0.0.1:" + std::to_string(thread.port()) + "/n/" + std::to_string(i)));
        requests.back()->Send();
    }
    const bool allDone = StepUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->IsDone(); });
    });
    // Joining the server first means that no handler is still writing to clientPorts when it is
    // read below without the lock.
    thread.Stop();
    ASSERT_TRUE(allDone);
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i]->text(), "body " + std::to_string(i)) << requests[i]->error();
    EXPECT_GE(clientPorts.size(), 1u);
    // 40 requests over at most 2 ports: the limit held, and connections were used again instead of
    // being opened for each request.
    EXPECT_LE(clientPorts.size(), 2u);
}

TEST_F(WebRequestTest, RequestsBeyondTheHostLimitWaitAndCanBeAborted) {
    runtime.web().SetMaxHostConnections(1);
    auto first = WebRequest::Get(Url("/stall"));   // holds the only connection
    auto second = WebRequest::Get(Url("/stall"));  // queued behind it
    auto queued = WebRequest::Get(Url("/text"));
    for (auto* r : {&first, &second, &queued}) (*r)->Send();
    // Five frames take far less than the 3 s stall, so the first request still holds the only
    // connection.
    runtime.StepFrames(5, 0.016f);
    EXPECT_FALSE(queued->IsDone());

    queued->Abort();
    // An abort must also work for a request that has not reached the network, without waiting for
    // the stalled ones ahead of it.
    ASSERT_TRUE(StepUntilDone(*queued));
    EXPECT_EQ(queued->result(), WebRequestResult::Aborted);

    // A raised limit lets a new request open its own connection at once.
    auto later = WebRequest::Get(Url("/text"));
    // Sent while the limit is still 1, so it starts out waiting; raising the limit on the next
    // line is what frees it.
    later->Send();
    runtime.web().SetMaxHostConnections(8);
    ASSERT_TRUE(StepUntilDone(*later));
    EXPECT_EQ(later->text(), "hello, world");
    // The first request is still stalled, which proves that `later` did not simply wait for its
    // connection.
    EXPECT_FALSE(first->IsDone());
}

TEST_F(WebRequestTest, RequestDestroyedInFlightIsDropped) {
    // One path that is still silent and one with a body of 1 MiB on its way, so the request is
    // dropped in both states.
    for (const char* path : {"/stall", "/big"}) {
        auto request = WebRequest::Get(Url(path));
        request->Send();
        runtime.Step(0.016f);
        // Gives up the test's reference while the transfer may still be running; the Fetch at the
        // end shows that the service still works afterwards.
        request.reset();
    }
    // An unsent request is simply freed.
    WebRequest::Get(Url("/text")).reset();
    EXPECT_EQ(Fetch(Url("/text"))->text(), "hello, world");
}

TEST_F(WebRequestTest, RuntimeTeardownAbortsRunningRequests) {
    // Declared outside the block so that it outlives the inner runtime and can be examined after
    // it.
    std::shared_ptr<WebRequest> request;
    {
        Engine::Runtime inner(Options());
        request = WebRequest::Get(Url("/stall"));
        request->Send();
        inner.StepFrames(2, 0.016f);
    }
    // No frame is stepped after the inner runtime ends, so its destructor has to complete the
    // request by itself.
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->result(), WebRequestResult::Aborted);
}

TEST_F(WebRequestTest, TaskAwaitsARequest) {
    auto* loader = AddRecorder(Engine::SceneObject::Create("loader"), "loader");
    std::string received;
    // The URL is taken by value because the coroutine keeps its own copy of the parameter across
    // the wait. The captures live in `body` itself, which therefore has to outlast the task.
    auto body = [&](std::string url) -> Engine::Task {
        auto request = WebRequest::Get(std::move(url));
        request->Send();
        // Suspends until the request is done; the text is read only after that.
        co_await request;
        received = request->text();
    };
    Engine::TaskHandle task = loader->StartTask(body(Url("/text")));
    ASSERT_TRUE(StepUntil([&] { return task.IsDone(); }));
    EXPECT_EQ(received, "hello, world");
}

// A TLS server whose certificate nobody vouches for: the request must fail.
TEST_F(WebRequestTest, UntrustedCertificateFailsTheTlsHandshake) {
    // The unique_ptr deleters call OpenSSL's free functions, so an ASSERT that leaves the test
    // early still releases the key and the certificate.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    ASSERT_TRUE(key);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    // The field counts from zero: 2 means X.509 version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from now for 3600 s, so the handshake does not fail over dates.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    // The common name is the address being contacted. Using the same name as issuer below makes
    // the certificate self-signed.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // Signing comes last, because it covers all the fields set above; it returns the signature's
    // size, or 0 on failure.
    ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);

    httplib::SSLServer tls(cert.get(), key.get());
    ASSERT_TRUE(tls.is_valid());
    tls.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    ServerThread tlsThread(tls);
    tlsThread.Start();

    auto request = Fetch("https://127.0.0.1:" + std::to_string(tlsThread.port()) + "/");
    tlsThread.Stop();
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    // Only the beginning is compared, as the details that follow depend on the TLS library.
    EXPECT_THAT(request->error(), ::testing::StartsWith("Unable to complete SSL connection"));
    // The handshake fails before any HTTP is exchanged, so nothing of the page may show.
    EXPECT_EQ(request->text(), "");
}

// ---- local files ----

class WebFileReadTest : public WebRequestTest {
protected:
    // A new folder for every test, removed with its files when the fixture is destroyed.
    TestSupport::TempDir tmp{"orvane-web"};
};

TEST_F(WebFileReadTest, FileUrlsAndPlainPathsReadThroughTheSameInterface) {
    TestSupport::Put(tmp.path() / "pkg" / "versions.csv", "a,1\nb,2\n");
    TestSupport::Put(tmp.path() / "pkg" / "my file #1.txt", "spaced");
    const std::string dir = tmp("pkg");
    struct Case {
        std::string url;
        std::string text;
    };
    // The scheme and "localhost" are accepted in any case. In a file URL the query and fragment
    // are cut off and escapes decoded, so %20 is a space and %231 gives "#1". A plain path is
    // taken literally: its spaces and # belong to the file name.
    const std::vector<Case> cases{
        {"file://" + dir + "/versions.csv", "a,1\nb,2\n"},
        {"file://localhost" + dir + "/versions.csv", "a,1\nb,2\n"},
        {"FILE://LocalHost" + dir + "/versions.csv", "a,1\nb,2\n"},
        {"file:" + dir + "/versions.csv", "a,1\nb,2\n"},
        {"file://" + dir + "/versions.csv?v=12#top", "a,1\nb,2\n"},
        {"file://" + dir + "/my%20file%20%231.txt", "spaced"},
        {dir + "/versions.csv", "a,1\nb,2\n"},
        {dir + "/my file #1.txt", "spaced"},
    };
    for (const auto& c : cases) {
        auto request = Fetch(c.url);
        EXPECT_EQ(request->result(), WebRequestResult::Success) << c.url << ": " << request->error();
        EXPECT_EQ(request->text(), c.text) << c.url;
        // Reading a file involves no HTTP, so the code stays 0 even on success; callers have to
        // look at result().
        EXPECT_EQ(request->responseCode(), 0);
        EXPECT_EQ(request->downloadedBytes(), c.text.size());
        EXPECT_EQ(request->downloadProgress(), 1.0f);
    }
}

TEST_F(WebFileReadTest, UnreadableFilesAreConnectionErrors) {
    std::filesystem::create_directories(tmp.path() / "folder");
    struct Case {
        std::string url;
        std::string error;
    };
    const std::vector<Case> cases{
        {tmp("missing.csv"), "Cannot open file: " + tmp("missing.csv")},
        {"file://" + tmp("missing.csv"), "Cannot open file: " + tmp("missing.csv")},
        {tmp("folder"), "Cannot open file: " + tmp("folder")},
        {"file://otherhost/etc/hostname", "Cannot open file: file://otherhost/etc/hostname"},
        {"file://" + tmp("a%00b"), "Cannot open file: file://" + tmp("a%00b")},
    };
    for (const auto& c : cases) {
        auto request = Fetch(c.url);
        EXPECT_EQ(request->result(), WebRequestResult::ConnectionError) << c.url;
        EXPECT_EQ(request->error(), c.error);
    }
}

TEST_F(WebFileReadTest, LargeFileIsReadInBlocksWithProgress) {
    // Three full blocks and 123 bytes more, so the last read is a short one.
    const std::string content = Pattern(3 * Engine::LocalFileReader::kBlockSize + 123);
    TestSupport::Put(tmp.path() / "bundle.zip", content);
    auto request = WebRequest::Get("file://" + tmp("bundle.zip"));
    request->Send();
    bool inRange = true;
    ASSERT_TRUE(StepUntil([&] {
        const float p = request->downloadProgress();
        inRange = inRange && p >= 0.0f && p <= 1.0f;
        return request->IsDone();
    }));
    EXPECT_TRUE(inRange);
    ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_EQ(request->downloadedBytes(), content.size());
    EXPECT_TRUE(request->text() == content);
}

TEST(WebBodyBuffers, KeepsBuffersWithinBudgetAndHandsOutFittingOnes) {
    // A budget of 65536 bytes puts the limit for a single buffer, a quarter of it, at 16384: 10000
    // is accepted and 20000 is not.
    Engine::BodyBuffers buffers(64 * 1024);
    std::string kept(10000, 'a');
    // The buffer is recognised by its address. At this length the text lies on the heap, so moving
    // the string keeps the address.
    const char* keptData = kept.data();
    buffers.Give(std::move(kept));
    std::string tooBig(20000, 'b');  // more than a quarter of the budget
    buffers.Give(std::move(tooBig));
    // Give takes the string by reference and moves from it only when it keeps it.
    EXPECT_EQ(tooBig.size(), 20000u);  // not kept: still the caller's

    const std::string forLarger = buffers.Take(30000);  // the kept one is too small
    EXPECT_GE(forLarger.capacity(), 30000u);
    // 10000 is more than twice 100, so the kept buffer stays in the pool instead of being spent on
    // a tiny request.
    const std::string forTiny = buffers.Take(100);  // the kept one is more than twice too big
    EXPECT_NE(forTiny.data(), keptData);
    // 10000 lies between 9000 and 18000, so this request gets the kept buffer: the capacity is
    // reused and the contents are gone.
    const std::string reused = buffers.Take(9000);
    EXPECT_EQ(reused.data(), keptData);
    EXPECT_TRUE(reused.empty());
    EXPECT_NE(buffers.Take(9000).data(), keptData);  // handed out once only
}

TEST(WebBodyBuffers, KeepsNoMoreThanItsBudget) {
    Engine::BodyBuffers buffers(64 * 1024);
    // Each of the ten copies has its own storage, and 15000 is below the single-buffer limit of
    // 16384, so only the total budget can turn one away.
    std::vector<std::string> given(10, std::string(15000, 'c'));
    std::set<const char*> givenData;
    for (auto& g : given) givenData.insert(g.data());
    // Because the refused strings stay alive here, their addresses cannot turn up again in fresh
    // allocations and be counted as reused.
    for (auto& g : given) buffers.Give(std::move(g));  // those not kept stay alive in `given`
    int reused = 0;
    // Holding on to every taken buffer keeps one address from being counted twice.
    std::vector<std::string> taken;
    for (int i = 0; i < 10; ++i) {
        taken.push_back(buffers.Take(15000));
        reused += givenData.count(taken.back().data()) > 0 ? 1 : 0;
    }
    // A fifth buffer would bring the total to 75000, over the budget of 65536.
    EXPECT_EQ(reused, 4);  // 4 x 15000 fit in 64 KiB
}

TEST(WebLocalPath, OnlyFileUrlsAndAbsolutePathsAreLocal) {
    struct Case {
        const char* url;
        std::optional<std::string> path;
    };
    // nullopt marks a URL that is not local at all, such as a relative path or one with another
    // scheme. A file URL that names a foreign host still gets a value, so it is not passed on to
    // the network. %2F decodes to a slash, while an incomplete or invalid escape such as "100%" or
    // "%zz" stays as written.
    const std::vector<Case> cases{
        {"http://host/a", std::nullopt},
        {"https://host/a", std::nullopt},
        {"host/a", std::nullopt},
        {"relative/file.txt", std::nullopt},
        {"/abs/a b", "/abs/a b"},
        {"file:///abs/a%2Fb", "/abs/a/b"},
        {"file:///abs/100%", "/abs/100%"},
        {"file:///abs/%zz", "/abs/%zz"},
        {"file://localhost", ""},
        {"file:relative", ""},
        {"file://host/x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Engine::LocalPathOfUrl(c.url), c.path) << c.url;
}

}  // namespace
