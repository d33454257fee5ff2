#pragma once
// The HTTP face of the service: the leaderboard commands and the daily-word form post, answered
// in exactly the shapes the game reads. Every field is checked before the store sees it.

#include "service/DailyWord.h"
#include "service/RateLimiter.h"
#include "service/ScoreStore.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace service {

struct ServerOptions {
    std::string appId;
    size_t maxBodyBytes = 4096;
    size_t threads = 128;      ///< each keep-alive connection holds one while it is open
    int maxListRows = 100;     ///< rows of one PullList beyond the caller's own
    double ratePerSecond = 10; ///< per device id; 0 turns limiting off
    double rateBurst = 40;
    int keepAliveSeconds = 5;
    /// Seconds since 1970 UTC; tests move it.
    std::function<int64_t()> now;
};

class LeaderboardServer {
public:
    LeaderboardServer(ScoreStore& store, const DailyWord& dailyWord, ServerOptions options);
    ~LeaderboardServer();

    /// Binds `host`; port 0 picks a free one. The bound port, or -1.
    int Bind(const std::string& host, int port);
    /// Serves until Stop(); call after Bind, usually on its own thread. Once only.
    bool Listen();
    void Stop();

    /// Answers the raw HTTP requests in `request` one after another, as one kept-alive connection
    /// from `remoteAddr` would have them answered, without a socket (the fuzz target feeds the
    /// service's whole request parsing this way). The raw responses, concatenated; a request that
    /// cannot be answered at all, or one asking to close, ends the connection.
    std::string ServeBytes(std::string_view request, const std::string& remoteAddr = "127.0.0.1");

private:
    void Route();
    bool Admit(const httplib::Request& req, httplib::Response& res, std::map<std::string, std::string>& form,
               const char* uidField);
    void Register(const httplib::Request& req, httplib::Response& res);
    void UpdateUserInfo(const httplib::Request& req, httplib::Response& res);
    /// Registration and info updates: the same checks, but an update needs a known player.
    void StoreInfo(const httplib::Request& req, httplib::Response& res, bool mustExist, const char* done);
    void PushScore(const httplib::Request& req, httplib::Response& res);
    void PullList(const httplib::Request& req, httplib::Response& res);
    void GetUserName(const httplib::Request& req, httplib::Response& res);
    void UpdateUserName(const httplib::Request& req, httplib::Response& res);
    void DailyWordPost(const httplib::Request& req, httplib::Response& res);

    ScoreStore& store;
    const DailyWord& dailyWord;
    ServerOptions options;
    RateLimiter deviceLimiter;
    RateLimiter addressLimiter;
    std::unique_ptr<httplib::Server> http;
    std::atomic<bool> listening{false};
    std::atomic<bool> stopRequested{false};
};

} // namespace service
