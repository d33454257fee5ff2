#pragma once
// The coins on the course as the run core drives them: the flypack's in-air coins
// (InAirCoinsManager) and the moving coins (MovingCoin). The coins room fills it.

namespace game {

class ICoinPool {
public:
    virtual ~ICoinPool() = default;
    /// Gives the flypack's in-air coins back to the pool (back to the menu).
    virtual void ReleaseFlypackCoins() = 0;
    /// Moving coins near the character drive on by themselves (a crash or stumble death).
    virtual void ActivateAutoPilot() = 0;
};

class NullCoinPool final : public ICoinPool {
public:
    void ReleaseFlypackCoins() override {}
    void ActivateAutoPilot() override {}
};

} // namespace game
