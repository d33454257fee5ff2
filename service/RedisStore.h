#pragma once
// The store for scale: boards are Redis sorted sets and players Redis hashes, so any number of
// service processes can share one Redis and hold no state of their own.
//   rw:board:<tag>:<m|w|d>:<period>  sorted set, member = device id, score = best score
//   rw:player:<uid>                  hash, field "info" = the user-info JSON text

#include "service/ScoreStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;

namespace service {

class RedisStore final : public ScoreStore {
public:
    /// Connects to HOST:PORT and checks that the server knows ZADD GT (Redis 6.2 or later).
    static std::unique_ptr<RedisStore> Open(const std::string& hostPort, std::string* error);
    ~RedisStore() override;

    bool PutPlayer(const std::string& uid, const std::string& info) override;
    Fetched<std::optional<std::string>> GetPlayer(const std::string& uid) override;
    bool PushScore(const std::string& board, const std::string& uid, int64_t score) override;
    Fetched<bool> HasPlayer(const std::string& uid) override;
    Fetched<std::optional<std::string>> PullList(const std::string& board, const std::string& uid,
                                                 int64_t first, int64_t last) override;
    bool Healthy() override;

private:
    class Lease;
    RedisStore() = default;
    redisContext* Connect(std::string* error);

    std::string host;
    int port = 0;
    // One connection per request thread at a time; a broken one is dropped and the next request
    // connects afresh, which is how the service rides out a Redis restart.
    std::mutex poolMutex;
    std::vector<redisContext*> idle;
};

} // namespace service
