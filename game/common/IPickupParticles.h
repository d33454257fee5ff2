#pragma once
// The character's pickup-effects object (sound and flash of a pickup). The character hands it to
// every pickup it touches; PickupParticles fills it.

namespace game {

class IPickupParticles {
public:
    virtual ~IPickupParticles() = default;
    /// A coin at world height `coinY` was taken: the next note of the coin stairway and the flash.
    virtual void PickedupCoin(float coinY) = 0;
    /// A power-up was taken: its sound and flash.
    virtual void PickedupPowerUp() = 0;
    /// The power-up flash without a sound.
    virtual void PickedupDefaultPowerUp() = 0;
    /// Puts the coin effect back at its standard offset (a run's intro).
    virtual void ResetCoinEffectOffset() = 0;
};

class NullPickupParticles final : public IPickupParticles {
public:
    void PickedupCoin(float) override {}
    void PickedupPowerUp() override {}
    void PickedupDefaultPowerUp() override {}
    void ResetCoinEffectOffset() override {}
};

} // namespace game
