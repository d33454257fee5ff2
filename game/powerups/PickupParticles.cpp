/*
 * Gives feedback for pickups: a coin sound whose pitch follows the coin's height and streak, and a
 * sound and flash for power-ups. PickedupCoin gets its pitch from NextCoinPitch, which keeps two
 * counters between coins, one for climbing arcs and one for flight. The power-up methods share
 * PlayEffect, which restarts a single tween on the flash object.
 */
#include "game/powerups/PickupParticles.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/sequence/myTween.h"
#include "game/common/AudioClipInfoField.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

/// Heights of the surfaces coins rest on (train roofs, platforms, decks): a coin there is on a
/// "ground", not along an arc.
bool OnRestingHeight(float y) {
    // Narrow bands around each height absorb small placement errors; 8.8 counts as resting, while
    // 9.5 counts as part of an arc.
    constexpr float bands[][2] = {{8.795f, 8.805f}, {9.95f, 10.05f}, {28.95f, 29.05f}, {34.95f, 35.05f}};
    if (y < 0.1f) return true;
    return std::any_of(std::begin(bands), std::end(bands),
                       [y](const float* b) { return y > b[0] && y < b[1]; });
}

// Twelve notes double the pitch, starting from one half: note 0 gives 0.5, note 12 gives 1.0 and
// note 24 gives 2.0.
float SemitonePitch(int note) {
    return 0.5f * std::pow(2.0f, static_cast<float>(note) / 12.0f);
}

} // namespace

// Coins above 80 rise by a 48th of an octave each: the first plays at 1.0 and the 25th at about
// 1.41, unless flyPitchCap holds the exponent lower. Lower coins reset that count.
float PickupParticles::NextCoinPitch(float y) {
    if (y > 80.0f) {
        coinStairway = 0;
        const float p = std::pow(2.0f, std::clamp(static_cast<float>(flyCount) / 48.0f, 0.0f, flyPitchCap));
        ++flyCount;
        return p;
    }
    // Without a scale there is no note to pick, and the division by its length below would fail.
    if (slendro.empty()) return 1.0f;
    const int length = static_cast<int>(slendro.size());
    if (OnRestingHeight(y)) {
        coinStairway = 0;
        flyCount = 0;
        return SemitonePitch(slendro[0]);
    }
    flyCount = 0;
    // The first arc coin after a resting one plays the second note; once the last note is reached
    // it repeats until a resting or flight coin resets the climb.
    if (coinStairway < length - 1) ++coinStairway;
    return SemitonePitch(slendro[static_cast<size_t>(coinStairway % length)]);
}

void PickupParticles::PickedupCoin(float coinY) {
    lastCoinPitch = NextCoinPitch(coinY);
    ++coinsPlayed;
    // Equal limits leave the player no range to vary, so the note sounds exactly as computed.
    CoinPickup.minPitch = CoinPickup.maxPitch = lastCoinPitch;
    if (sound) sound->PlayAudioClip(CoinPickup);
}

void PickupParticles::PickedupPowerUp() {
    ++powerupsPlayed;
    if (sound) sound->PlayAudioClip(PowerUpPickup);
    PlayEffect(powerupEffect, powerupFlash_);
}

// Counts and flashes like PickedupPowerUp but plays no sound.
void PickupParticles::PickedupDefaultPowerUp() {
    ++powerupsPlayed;
    PlayEffect(powerupEffect, powerupFlash_);
}

void PickupParticles::PlayEffect(PickupEffect& effect, engine::SequenceId& running) {
    if (!effect.target || !gameObject()) return;
    auto* renderer = effect.target->gameObject()->GetComponent<engine::Renderer>();
    if (!renderer) return;
    // Two tweens on one target would fight over its scale and colour, so the earlier one stops
    // first.
    if (running) StopCoroutine(running);
    // A fresh turn each time, so two flashes in a row never look the same.
    effect.target->SetLocalEulerAngles({0.0f, 0.0f, engine::Random::Range(0.0f, 360.0f)});
    engine::MaterialPtr material = renderer->sharedMaterial();
    engine::Transform* target = effect.target;
    const engine::KeyframeCurve* scale = &effect.scaleCurve;
    // The tween keeps raw pointers to the renderer, the target and the effect's curve, so these
    // must live until it ends. The flash fades from white to black and hides itself when t reaches
    // 1; an empty curve holds the scale at 1.
    running = engine::myTween::To(*this, effect.duration, [renderer, material, target, scale](float t) {
        renderer->SetEnabled(t < 1.0f);
        if (material)
            material->SetColor("_MainColor", glm::mix(engine::Colors::white, engine::Colors::black, t));
        const float s = scale->empty() ? 1.0f : scale->Evaluate(t);
        target->SetLocalScale(engine::Vector3(s));
    });
}

static const bool kReg = engine::ComponentRegistry::Declare<PickupParticles>("PickupParticles")
                             .Field("CoinPickup", &PickupParticles::CoinPickup)
                             .Field("PowerUpPickup", &PickupParticles::PowerUpPickup)
                             .Field("slendro", &PickupParticles::slendro);

} // namespace game
