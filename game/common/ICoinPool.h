#pragma once
// The flypack's in-air coins (InAirCoinsManager) as the run core drives them. The moving coins'
// autopilot is MovingCoin's own (track room).

namespace game {

class ICoinPool {
public:
    virtual ~ICoinPool() = default;
    /// Gives the flypack's in-air coins back to the pool (back to the menu).
    virtual void ReleaseFlypackCoins() = 0;
};

class NullCoinPool final : public ICoinPool {
public:
    void ReleaseFlypackCoins() override {}
};

} // namespace game
