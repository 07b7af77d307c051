#pragma once
// A static HTTP content server for end-to-end tests and benchmarks: serves one folder on
// 127.0.0.1 at a free port.
//
// nginx runs as a child process with a configuration of its own in a private prefix folder
// (configuration, pid, access and error logs live there), one worker, sendfile on; run as
// root, the worker is "nobody", so the served tree must be readable by others. When
// nginx is not installed, `python3 -m http.server` serves instead (said on stderr). The
// constructor returns once the port accepts connections; the destructor stops the server
// (SIGTERM, then waitpid) and removes the prefix folder.
//
// The access log (`accessLog()`) holds one line per request with the request line
// ("GET /path HTTP/1.1") and the status, in both forms of the server.
//
// With TLS options (nginx only) the server speaks HTTPS and HTTP/2 with the given
// certificate, url() names "localhost", and each log line ends with the connection's
// serial number and the protocol ("conn=12 HTTP/2.0"), so a test can count connections.
// `limitRate` (bytes a second per response, 0: none) makes a slow link.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Wait.h"

extern char** environ;

namespace E2e {

struct ContentServerOptions {
    std::string certificateFile;  // PEM chain; with keyFile: HTTPS and HTTP/2
    std::string keyFile;
    int limitRate = 0;
};

class ContentServer {
public:
    /// Serves the folder `root` (made absolute). Throws std::runtime_error when no server
    /// could be started.
    explicit ContentServer(std::string root, ContentServerOptions options = {})
        : root_(std::filesystem::absolute(root).lexically_normal().string()), options_(std::move(options)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-httpd-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("ContentServer: mkdtemp failed");
        prefix_ = buf.data();

        const std::string nginx = FindNginx();
        usingNginx_ = !nginx.empty();
        if (!usingNginx_ && tls()) throw std::runtime_error("ContentServer: HTTPS needs nginx, which is not installed");
        if (!usingNginx_)
            std::cerr << "ContentServer: nginx not found, serving " << root_ << " with python3 -m http.server\n";

        // A port found free may be taken before the server binds it: try a few.
        std::string lastError;
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreePort();
            pid_ = usingNginx_ ? SpawnNginx(nginx) : SpawnPython();
            if (pid_ > 0 && WaitUntilAccepting(lastError)) return;
            Stop();
        }
        std::error_code ec;
        std::filesystem::remove_all(prefix_, ec);
        throw std::runtime_error("ContentServer: the server did not start: " + lastError);
    }

    ~ContentServer() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(prefix_, ec);
    }

    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    int port() const { return port_; }
    /// "http://127.0.0.1:PORT" ("https://localhost:PORT" with TLS), without a trailing "/".
    std::string url() const {
        return (tls() ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port_);
    }
    bool tls() const { return !options_.certificateFile.empty(); }
    bool usingNginx() const { return usingNginx_; }
    const std::string& root() const { return root_; }
    /// The private folder holding the server's configuration and logs.
    const std::string& prefix() const { return prefix_; }
    std::string accessLogPath() const { return prefix_ + "/access.log"; }

    /// The access log's text so far (one line per completed request).
    std::string accessLog() const {
        std::ifstream in(accessLogPath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    /// Logged requests per path (query strings left off), e.g. "/version/Android/1.0.1/common".
    std::map<std::string, int> RequestCounts() const {
        std::map<std::string, int> counts;
        std::istringstream lines(accessLog());
        std::string line;
        while (std::getline(lines, line)) {
            const auto get = line.find("\"GET ");
            if (get == std::string::npos) continue;
            const auto start = get + 5;
            const auto end = line.find_first_of(" ?", start);
            if (end != std::string::npos) ++counts[line.substr(start, end - start)];
        }
        return counts;
    }

    /// Logged requests of exactly `path` (query string ignored).
    int RequestCount(const std::string& path) const {
        const std::map<std::string, int> counts = RequestCounts();
        const auto it = counts.find(path);
        return it == counts.end() ? 0 : it->second;
    }

    /// Empties the access log (the server keeps appending to the same file).
    void ClearAccessLog() const { std::ofstream(accessLogPath(), std::ios::binary | std::ios::trunc); }

private:
    static std::string FindNginx() {
        std::vector<std::string> dirs;
        if (const char* path = std::getenv("PATH")) {
            std::istringstream in(path);
            std::string dir;
            while (std::getline(in, dir, ':'))
                if (!dir.empty()) dirs.push_back(dir);
        }
        dirs.push_back("/usr/sbin");
        dirs.push_back("/usr/local/sbin");
        for (const auto& dir : dirs) {
            const std::string candidate = dir + "/nginx";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        return {};
    }

    // "nobody" and its group, as nginx's user directive wants them.
    static std::string UnprivilegedUser() {
        const passwd* user = getpwnam("nobody");
        if (user == nullptr) throw std::runtime_error("ContentServer: there is no user \"nobody\" for nginx's workers");
        const group* primary = getgrgid(user->pw_gid);
        return std::string(user->pw_name) + (primary ? std::string(" ") + primary->gr_name : std::string());
    }

    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) throw std::runtime_error("ContentServer: socket failed");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            close(fd);
            throw std::runtime_error("ContentServer: no free port");
        }
        close(fd);
        return ntohs(addr.sin_port);
    }

    static bool CanConnect(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }

    // Polls connect() until the port accepts, the child exits or TestSupport::kPatience passes.
    bool WaitUntilAccepting(std::string& error) {
        const auto deadline = std::chrono::steady_clock::now() + TestSupport::kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (CanConnect(port_)) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                error = "the server exited at start; " + ReadFile(prefix_ + "/error.log") +
                        ReadFile(prefix_ + "/stderr.log");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        error = "port " + std::to_string(port_) + " did not accept connections within " +
                std::to_string(TestSupport::kPatience.count()) + " s";
        return false;
    }

    pid_t SpawnNginx(const std::string& nginx) {
        const std::string conf = prefix_ + "/nginx.conf";
        std::ofstream out(conf, std::ios::trunc);
        // As a real server does, the workers run as an unprivileged user, so a tree only
        // its owner may read is refused (403) here too. Without root the workers stay the
        // caller's user and the directive is not allowed.
        if (geteuid() == 0) out << "user " << UnprivilegedUser() << ";\n";
        out << "worker_processes 1;\n"
            << "pid " << prefix_ << "/nginx.pid;\n"
            << "error_log " << prefix_ << "/error.log warn;\n"
            << "events { worker_connections 512; }\n"
            << "http {\n";
        if (tls())
            out << "  log_format e2e '$remote_addr [$time_local] \"$request\" $status $body_bytes_sent "
                   "conn=$connection $server_protocol';\n"
                << "  access_log " << prefix_ << "/access.log e2e;\n";
        else
            out << "  access_log " << prefix_ << "/access.log;\n";
        if (options_.limitRate > 0) out << "  limit_rate " << options_.limitRate << ";\n";
        out
            << "  sendfile on;\n"
            << "  tcp_nopush on;\n"
            << "  keepalive_timeout 30;\n"
            << "  default_type application/octet-stream;\n"
            << "  client_body_temp_path " << prefix_ << "/client_body;\n"
            << "  proxy_temp_path " << prefix_ << "/proxy;\n"
            << "  fastcgi_temp_path " << prefix_ << "/fastcgi;\n"
            << "  uwsgi_temp_path " << prefix_ << "/uwsgi;\n"
            << "  scgi_temp_path " << prefix_ << "/scgi;\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << port_ << (tls() ? " ssl http2" : "") << ";\n";
        if (tls())
            out << "    ssl_certificate " << options_.certificateFile << ";\n"
                << "    ssl_certificate_key " << options_.keyFile << ";\n";
        out
            << "    root " << root_ << ";\n"
            << "    location / { }\n"
            << "  }\n"
            << "}\n";
        out.close();
        return Spawn({nginx, "-p", prefix_, "-e", prefix_ + "/error.log", "-c", conf, "-g", "daemon off;"});
    }

    pid_t SpawnPython() {
        // http.server logs each request on stderr, in the same request-line form.
        return Spawn({"python3", "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port_), "--directory",
                      root_},
                     "/access.log");
    }

    pid_t Spawn(const std::vector<std::string>& args, const std::string& stderrFile = "/stderr.log") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const std::string outPath = prefix_ + "/stdout.log";
        const std::string errPath = prefix_ + stderrFile;
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::string root_;
    ContentServerOptions options_;
    std::string prefix_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool usingNginx_ = false;
};

}  // namespace E2e
