#pragma once
// The engine's debug log: information, warning and error lines delivered to sinks.
//
// Any thread may log; sinks are called under the log's lock, one line at a time, so a
// sink must not log itself. Without any sink added the log writes to stderr.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

/// "Info", "Warning", "Error".
std::string_view LogLevelName(LogLevel level);
/// Parses "info" / "warning" / "error" (case-insensitive); false when unknown.
bool ParseLogLevel(std::string_view text, LogLevel& out);

/// Receives every line at or above the log's minimum level.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

/// Writes "[Level] message" lines to stderr.
class StderrLogSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

/// Appends "[Level] message" lines to a file (created with its folder when missing).
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(LogLevel level, std::string_view message) override;
    bool IsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Keeps every line in memory; tests and the in-app log viewer read it.
class MemoryLogSink final : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    void Write(LogLevel level, std::string_view message) override;
    std::vector<Entry> Entries() const;
    /// Number of lines at `level` containing `text`.
    std::size_t Count(LogLevel level, std::string_view text = {}) const;
    bool Contains(std::string_view text) const;
    void Clear();

private:
    std::vector<Entry> entries_;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    /// Adds a sink; the first added sink replaces the default stderr output.
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    /// Lines below this level are dropped (default Info).
    static void SetMinLevel(LogLevel level);
    static LogLevel MinLevel();
};

/// Adds a MemoryLogSink for its lifetime; `quiet` also silences the other sinks meanwhile.
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(bool quiet = true);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    MemoryLogSink& Sink() { return *sink_; }
    std::size_t Count(LogLevel level, std::string_view text = {}) const { return sink_->Count(level, text); }
    bool Contains(std::string_view text) const { return sink_->Contains(text); }

private:
    std::shared_ptr<MemoryLogSink> sink_;
    bool quiet_;
};

}  // namespace Engine
