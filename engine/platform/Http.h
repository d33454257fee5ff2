#pragma once
// Web requests on libcurl's multi interface. Nothing blocks: a request only starts transfers, and
// Poll() (a system at the end of every frame) moves them on and calls each finished request's
// callback on the main thread, exactly once. A request that is cancelled never calls back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// What arrived: the body of any HTTP answer (4xx and 5xx included, since services put their
/// error objects there), or nothing on a transport failure (no connection, time-out, bad URL).
struct HttpResult {
    std::optional<std::string> body;
    long status = 0;
    std::string error;
};

using HttpForm = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpResult&)>;

class Http {
public:
    static constexpr double kDefaultTimeoutSeconds = 30.0;
    /// Answers larger than this are cut off and reported as a transport failure.
    static constexpr size_t kMaxBodyBytes = 1 << 20;

    /// A form POST (application/x-www-form-urlencoded, fields in the order given). Returns the
    /// request's id (never 0).
    static uint64_t Post(const std::string& url, const HttpForm& form, HttpCallback callback,
                         double timeoutSeconds = kDefaultTimeoutSeconds);
    static uint64_t Get(const std::string& url, HttpCallback callback,
                        double timeoutSeconds = kDefaultTimeoutSeconds);
    /// Stops a running request without calling it back; unknown or finished ids are ignored.
    static void Cancel(uint64_t id);
    static bool IsRunning(uint64_t id);
    static size_t RunningCount();

    /// Moves every transfer on without waiting and calls back those that finished.
    static void Poll();
    /// Tests and tools without a frame loop: polls until nothing runs or `seconds` of wall time
    /// passed, sleeping in curl's own wait between polls. Returns true when nothing runs.
    static bool PollUntilIdle(double seconds);

    /// Percent-encoding of one form value (RFC 3986 unreserved characters stay, the rest %XX).
    static std::string FormEncode(std::string_view text);
    /// Cancels everything and closes kept-alive connections (tests, shutdown).
    static void Reset();
};

} // namespace engine
