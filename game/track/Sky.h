#pragma once
// The sky: a backdrop that travels with the runner. Crossing into the mine tints it black and
// bends the world slightly (the global "_Distort"); coming out clears it again and, by a chance
// that rises every dry exit (30, 60, 90, 20, ... percent), starts rain with lightning now and then.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"
#include "engine/sequence/Sequence.h"
#include "game/common/ISky.h"

namespace engine {
class Material;
class Transform;
} // namespace engine

namespace game {

class TrackPiece;

/// What the sky reads of the run and the profile, at each call.
class SkyRun {
public:
    virtual ~SkyRun() = default;
    virtual bool TutorialCompleted() const = 0;
    virtual bool IsInFlypackMode() const = 0;
    virtual float CharacterHeight() const = 0;
    /// The profile's first-rain flag: the first rain opens with a long lightning.
    virtual bool FirstRain() const = 0;
};

/// The weather the runner's view shows (rain streaks, the lightning flash).
class WeatherEffects {
public:
    virtual ~WeatherEffects() = default;
    virtual void SetRain(bool on) = 0;
    virtual void SetLightning(bool on) = 0;
};

class Sky : public engine::Behaviour, public ISky {
public:
    /// The distortion of the mine's picture, and the clear one.
    static inline const engine::Vector4 kMineDistort{-0.0005f, -0.0003f, 0.0f, 0.0f};
    static constexpr int kFirstRainChance = 30;
    /// Above this the runner is flying over the course: no rain starts and the colour stays.
    static constexpr float kFlightHeight = 70.0f;

    engine::Transform* target = nullptr;
    float zOffset = 0.0f;
    engine::Vector3 originePos{0.0f};
    engine::Material* mat = nullptr;
    engine::TexturePtr normalTexture;
    engine::TexturePtr rainTexture;
    engine::Color originalColor{1.0f, 1.0f, 1.0f, 1.0f};
    float originalTintValue = 0.0f;
    bool fadeIn = false;
    bool fadeOut = false;
    float duration = 0.5f;
    float lightningInterval = 20.0f;
    float lightningDuartion = 5.0f;
    bool isRaining = false;
    int random = kFirstRainChance;
    /// Seconds the first rain's lightning lasts before the rain itself.
    float firstRainLightning = 10.0f;

    /// Set by the composition root; without them the sky never changes and shows no weather.
    SkyRun* run = nullptr;
    WeatherEffects* effects = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "Sky"; }

    void Init() override;
    /// The runner moved onto another piece (either may be null).
    void OnChangeTrackPiece(const TrackPiece* oldPiece, const TrackPiece* newPiece);
    void StartRain();
    void StopRain();

private:
    engine::Sequence Distort(engine::Vector4 from, engine::Vector4 to, float seconds);
    engine::Sequence RainAndLightning();
    void SetTexture(const engine::TexturePtr& t);
    bool hasTint_ = false;
    engine::SequenceId distortId_ = 0;
    engine::SequenceId rainId_ = 0;
};

} // namespace game
