#pragma once
// A token bucket per caller (device id or address): `burst` requests at once, refilled at `rate`
// per second. Sharded so that the request threads rarely meet on one lock.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

class RateLimiter {
public:
    /// rate <= 0 turns limiting off.
    RateLimiter(double rate, double burst) : rate(rate), burst(burst) {}
    /// Takes one token of `who` at `nowSeconds` (a monotonic clock); false when none is left.
    bool Allow(const std::string& who, double nowSeconds);

private:
    struct Bucket {
        double tokens = 0;
        double last = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    // Buckets that have refilled completely carry no information; they are swept once a shard
    // grows past this, so a flood of made-up ids cannot grow memory without bound.
    static constexpr size_t kSweepAt = 1 << 16;

    double rate = 0;
    double burst = 0;
    std::array<Shard, 32> shards;
};

} // namespace service
