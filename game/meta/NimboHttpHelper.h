#pragma once
// The leaderboard's transport: one engine request per call, its answer handed to the callback on
// the main thread at the end of a frame. A form POST when there are parameters, a GET otherwise.

#include "engine/platform/Http.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

/// The answer text, or null when the request failed (no connection, time-out, cancelled by time).
using NimboListener = std::function<void(const std::string*)>;

class NimboHttpHelper {
public:
    /// Returns the request's id, for Stop.
    static uint64_t MakeRequest(const std::string& url, NimboListener callback,
                                const engine::HttpForm& params);
    /// Stops a running request; its callback is not called.
    static void Stop(uint64_t request) { engine::Http::Cancel(request); }
    static bool IsRunning(uint64_t request) { return engine::Http::IsRunning(request); }
};

} // namespace game
