/*
 * Sends a message to up to three places: stderr when echo is on and the level is high enough, a
 * bounded record of warnings and errors, and the registered sinks. All of them hang off one
 * LogState, built on first use, whose constructor reads the environment. LogCapture is a sink tied
 * to an object's lifetime: it registers on construction, gathers entries, and unregisters on
 * destruction.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

struct LogState {
    LogLevel echoLevel = LogLevel::Warning;
    bool echo = true;
    std::vector<LogEntry> recorded;
    size_t dropped = 0;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSink = 1;
    // An unset or unrecognised value keeps the defaults. "off" silences stderr only; recording and
    // sinks carry on.
    LogState() {
        if (const char* env = std::getenv("RAILWILD_LOG")) {
            if (std::strcmp(env, "info") == 0) echoLevel = LogLevel::Info;
            if (std::strcmp(env, "error") == 0) echoLevel = LogLevel::Error;
            if (std::strcmp(env, "off") == 0) echo = false;
        }
    }
};

LogState& TheLog() {
    static LogState state;
    return state;
}

} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = TheLog();
    if (s.echo && level >= s.echoLevel) {
        // The explicit length matters because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    LogEntry entry{level, std::string(text)};
    if (level >= LogLevel::Warning) {
        // When full, the oldest entries stay and newer ones are only counted: the 2001st warning
        // leaves 2000 recorded and dropped at 1.
        if (s.recorded.size() < kRecordLimit)
            s.recorded.push_back(entry);
        else
            ++s.dropped;
    }
    // A sink may remove itself while being told; walk a copy of the ids.
    for (size_t i = 0; i < s.sinks.size(); ++i) {
        // Copying the callable keeps it alive through the call even if it erases its own entry.
        auto sink = s.sinks[i].second;
        sink(entry);
    }
}

void Log::SetEchoLevel(LogLevel level) {
    TheLog().echoLevel = level;
}
void Log::SetEcho(bool on) {
    TheLog().echo = on;
}
const std::vector<LogEntry>& Log::Recorded() {
    return TheLog().recorded;
}
size_t Log::DroppedRecords() {
    return TheLog().dropped;
}
void Log::ClearRecorded() {
    TheLog().recorded.clear();
    TheLog().dropped = 0;
}

int Log::AddSink(Sink sink) {
    LogState& s = TheLog();
    // Ids count up from 1, so the 0 a LogCapture starts with matches no sink.
    s.sinks.emplace_back(s.nextSink, std::move(sink));
    return s.nextSink++;
}

void Log::RemoveSink(int id) {
    auto& sinks = TheLog().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->first == id) {
            sinks.erase(it);
            return;
        }
    }
}

LogCapture::LogCapture() {
    // The lambda holds this, so the destructor must remove the sink before the object goes away.
    sink_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}
LogCapture::~LogCapture() {
    Log::RemoveSink(sink_);
}

bool LogCapture::Has(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.text == text) return true;
    return false;
}
bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}
int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.level == level) ++n;
    return n;
}

} // namespace engine
