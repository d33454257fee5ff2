#pragma once
// The engine log. Game code quotes some of its texts exactly, so messages are passed
// through untouched; tests capture them with LogCapture.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };
const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view text);

    /// Each argument is streamed in order, so `Log::Warning("piece ", name, " at z ", z)` works.
    template <class... A> static void Info(const A&... args) { Write(LogLevel::Info, Cat(args...)); }
    template <class... A> static void Warning(const A&... args) { Write(LogLevel::Warning, Cat(args...)); }
    template <class... A> static void Error(const A&... args) { Write(LogLevel::Error, Cat(args...)); }

    /// Lowest level echoed to stderr (Warning by default; RAILWILD_LOG=info shows everything).
    static void SetEchoLevel(LogLevel level);
    static void SetEcho(bool on);

    /// Warnings and errors kept for the run report, oldest first, at most kRecordLimit.
    static const std::vector<LogEntry>& Recorded();
    static size_t DroppedRecords();
    static void ClearRecorded();
    static constexpr size_t kRecordLimit = 2000;

    using Sink = std::function<void(const LogEntry&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    template <class... A> static std::string Cat(const A&... args) {
        if constexpr (sizeof...(A) == 1 && (std::is_convertible_v<A, std::string_view> && ...)) {
            return std::string(std::string_view(args...));
        } else {
            std::ostringstream out;
            (out << ... << args);
            return out.str();
        }
    }
};

/// Captures every log entry written while it lives (tests assert on quoted texts with it).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    /// True when some entry's text equals `text` exactly.
    bool Has(std::string_view text) const;
    /// True when some entry's text contains `fragment`.
    bool Contains(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int sink_ = 0;
};

} // namespace engine
