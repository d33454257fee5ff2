#pragma once
// The character's pickup-effects object (sound and flash of a pickup). The character hands it to
// every pickup it touches; PickupParticles fills it.

namespace game {

class IPickupParticles {
public:
    virtual ~IPickupParticles() = default;
    /// A coin was taken: the next note of the coin stairway and the coin flash.
    virtual void PickedupCoin() = 0;
    /// A power-up was taken: its sound and flash.
    virtual void PickedupPowerUp() = 0;
    /// The power-up flash without a sound.
    virtual void PickedupDefaultPowerUp() = 0;
    /// Puts the coin effect back at its standard offset (a run's intro).
    virtual void ResetCoinEffectOffset() = 0;
};

class NullPickupParticles final : public IPickupParticles {
public:
    void PickedupCoin() override {}
    void PickedupPowerUp() override {}
    void PickedupDefaultPowerUp() override {}
    void ResetCoinEffectOffset() override {}
};

} // namespace game
