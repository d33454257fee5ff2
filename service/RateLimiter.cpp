/*
 * Spends one token per request from the caller's bucket, refilled lazily from the time since the
 * last call under its shard's lock.
 */
#include "service/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace service {

bool RateLimiter::Allow(const std::string& who, double now) {
    if (rate <= 0) return true;
    Shard& shard = shards[std::hash<std::string>{}(who) % shards.size()];
    std::lock_guard lock(shard.mutex);
    if (shard.buckets.size() >= kSweepAt) {
        const double full = burst / rate;
        std::erase_if(shard.buckets, [&](const auto& entry) { return now - entry.second.last >= full; });
    }
    auto [it, fresh] = shard.buckets.try_emplace(who, Bucket{burst, now});
    Bucket& b = it->second;
    // At rate 10 and burst 40, half a second adds 5 tokens, capped at 40.
    if (!fresh) b.tokens = std::min(burst, b.tokens + (now - b.last) * rate);
    b.last = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

} // namespace service
