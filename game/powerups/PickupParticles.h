#pragma once
// The character's pickup-effects object: the coin sound climbs a scale along jump arcs and resets
// on the ground; in flight the pitch rises with the coins taken in that flight. The character
// hands it to every pickup it touches.

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/sequence/SequenceRunner.h"
#include "game/common/AudioClipInfo.h"
#include "game/common/IPickupParticles.h"
#include "game/common/ISoundManager.h"

#include <vector>

namespace engine {
class Transform;
}

namespace game {

/// A pickup's flash: `target` (an object with a renderer, hidden between flashes) is shown, fades
/// from white to black on its material's "_MainColor" and scales by `scaleCurve` over `duration`
/// seconds, then hides again.
struct PickupEffect {
    engine::Transform* target = nullptr;
    float duration = 0.35f;
    engine::KeyframeCurve scaleCurve;
};

class PickupParticles final : public engine::Behaviour, public IPickupParticles {
public:
    const char* TypeName() const override { return "PickupParticles"; }

    void PickedupCoin(float coinY) override;
    void PickedupPowerUp() override;
    void PickedupDefaultPowerUp() override;
    void ResetCoinEffectOffset() override {}
    /// The flight ended (the flypack's stop event): the next flight starts its climb afresh.
    void OnFlypackStopped() { flyCount = 0; }

    /// The pitch the next coin at height `coinY` plays, advancing the stairway.
    float NextCoinPitch(float coinY);

    /// Note offsets in semitones along a jump arc; a pitch is 0.5 x 2^(note / 12).
    std::vector<int> slendro = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
    int coinStairway = 0;
    int flyCount = 0;
    /// In flight the pitch is 2^(flyCount / 48) capped at an octave (the default compress curve).
    float flyPitchCap = 1.0f;
    /// The coin's sound; its pitch range is set to the stairway's note before each play.
    AudioClipInfo CoinPickup;
    AudioClipInfo PowerUpPickup;
    /// Where the sounds are played; the composition root hands it the sound manager (nothing is
    /// played without one).
    ISoundManager* sound = nullptr;
    /// The flash of a taken power-up (no flash while it has no target).
    PickupEffect powerupEffect;
    float lastCoinPitch = 0.0f;
    int coinsPlayed = 0, powerupsPlayed = 0;

private:
    /// Starts `effect`'s flash, cutting short the one it is still playing.
    void PlayEffect(PickupEffect& effect, engine::SequenceId& running);
    engine::SequenceId powerupFlash_ = 0;
};

} // namespace game
