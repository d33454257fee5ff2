#pragma once
// Coins on their way to the character from a magnet's reach. Both magnets (the coin magnet and
// the long magnet) fly their coins the same way: from where the coin was, eased in and out, to
// where the character is now, then the coin is collected like a touched one.

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace game {

class Coin;

class CoinPulls {
public:
    CoinPulls() { pulls_.reserve(32); }

    /// Starts a pull of `coin` from its pivot toward `to`, at `speed` units per second.
    void Start(Coin& coin, const engine::Vector3& to, float speed);
    /// Advances every pull by `dt` toward `to`; calls `arrive(coin)` for each coin that got there.
    /// A coin given back to the pool meanwhile is dropped.
    template <class F> void Step(float dt, const engine::Vector3& to, F&& arrive);

    int size() const { return static_cast<int>(pulls_.size()); }
    void Clear() { pulls_.clear(); }

private:
    struct Pull {
        engine::Handle<Coin> coin;
        engine::Vector3 from{0.0f};
        float elapsed = 0.0f;
        float duration = 0.0f;
    };
    /// Moves the pull's coin; true when it has arrived.
    bool Advance(Pull& p, float dt, const engine::Vector3& to);
    /// False for a coin that is gone or was recycled under its pull.
    static bool StillPullable(const Pull& p);

    std::vector<Pull> pulls_;
};

template <class F> void CoinPulls::Step(float dt, const engine::Vector3& to, F&& arrive) {
    for (size_t i = 0; i < pulls_.size();) {
        Pull& p = pulls_[i];
        if (!StillPullable(p)) {
            pulls_.erase(pulls_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!Advance(p, dt, to)) {
            ++i;
            continue;
        }
        Coin* coin = p.coin.Get();
        pulls_.erase(pulls_.begin() + static_cast<std::ptrdiff_t>(i));
        arrive(*coin);
    }
}

} // namespace game
