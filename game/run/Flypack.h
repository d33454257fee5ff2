#pragma once
// The flight state: the character rises high above the track, cruises over a stretch of track laid
// for the flight (collecting a coin trail in the air on a flypack, or passing the bonus pickups of a
// headstart), then drops back onto a landing piece and runs on. One state serves the flypack box
// and the headstart bought before a run.
//
// Sections of Flypack.cpp: creation / the headstart bonus pickups / field of view / the flight.

#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/common/PropType.h"
#include "game/run/CharacterState.h"
#include "game/track/TrackLinks.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine

namespace game {

class Character;
class CharacterCamera;
class Game;
class InAirCoinsManager;
class TrackObject;

class Flypack : public CharacterState, public TrackFlypackLink {
public:
    static Flypack* Instance();

    engine::Sequence Begin() override;
    /// Left and right change lanes in `characterChangeTrackLength` / current speed seconds; up and
    /// down do nothing in the air.
    void HandleSwipe(SwipeDir dir) override;
    bool PauseActiveModifiers() const override { return true; }

    /// Shows the headstart's three bonus groups 30 units before a landing piece laid at `z`, one
    /// different pickup per lane; nothing unless the flight is a headstart.
    void PlacePickups(float z) override;
    void ResetPickups();
    /// Widens the view by megaHeadstartFOV over trasitionTime.
    void SetFOV();
    /// Back to the running view (with a speed helmet's extra, when one is worn).
    void RevertFOV();

    // ---- Events ----
    engine::Event<bool> OnStart; ///< a flight began (true: a headstart)
    engine::Event<> OnStop;
    engine::Event<> OnHidTurboHeadstartButtons;
    engine::Event<> OnDeactivateTurboHeadstart;

    // ---- Tunables (scene data) ----
    engine::Vector3 cameraOffset{0.0f, 33.0f, -33.0f};
    float smoothCameraXDuration = 0.05f;
    float cameraAimOffset = 20.0f;
    float speedup = 2.0f;
    float flyHeight = 95.0f;
    /// A rising character breaks a tunnel's ceiling above this height.
    float hitCeilingZPosition = 10.0f;
    float coinOffset = 200.0f;
    float flyAheadDuration = 1.5f;
    float stopBeforeLandingChunkDistance = 50.0f;
    float characterChangeTrackLength = 60.0f;
    float megaHeadstartFOV = 10.0f;
    float trasitionTime = 1.0f;
    /// The camera's blend from its start pose to the flight pose over the rise (0..1 -> 0..1);
    /// without keys a smoothstep.
    engine::KeyframeCurve flyAhead;
    /// Prefab of one group of headstart bonus pickups (each child with a TrackObject is one pickup).
    std::string TurboHeadstartPickupTemplate;
    engine::ParticleSystem* ceilingBrickExpolsion = nullptr;
    /// Gives a freshly made bonus group its look (set by the art room; empty in bare scenes).
    std::function<void(engine::GameObject&)> dressPickups;

    // ---- State ----
    bool isActive = false;
    bool headStart = false;
    PropType powerType = PropType::flypack;
    float currentHeadstartTime = 0.0f;
    bool deactivateTurboHeadstart = false;
    float extendedFlyDuration = 0.0f;
    float flyAheadDistance = 0.0f;
    float headStartDistance = 0.0f, headStartSpeed = 0.0f;
    float flypackDistance = 0.0f, flypackSpeed = 0.0f;
    /// How far short of the laid course the cruise ends (the landing starts there).
    float landingCut = 0.0f;
    /// The flight's length before the track's adjustment (cruise time x speed + the rise).
    float plannedLength = 0.0f;
    /// Seconds on the flypack's timer when the flight began (read once).
    float powerupTime = 0.0f;
    float startTime = 0.0f;
    /// Ceiling breaks this flight (at most one).
    int ceilingBreaks = 0;
    std::vector<std::vector<TrackObject*>> pickupLists;
    std::array<engine::GameObject*, 3> TurboHeadstartPickups{};

    void Awake() override;
    void Start() override;
    const char* TypeName() const override { return "Flypack"; }

    /// Makes the three bonus groups from the template (once; nothing without a template).
    void CreatePickupGroups();
    /// The art room's dresser for the bonus groups. The scene loads over several frames, so it may
    /// arrive after Start: the groups are made when it does (or, in a bare scene, when first laid).
    void SetPickupDresser(std::function<void(engine::GameObject&)> dress);

private:
    bool started_ = false;
    void FindCollaborators();
    /// The flight's first step: timers, speed, the laid course and the coin trail.
    void StartFlight();
    void Land();
    /// Field of view in degrees before the aspect correction, tweened from its current value.
    void TweenFieldOfView(float target, bool snapWhenGrounded);
    Game* game_ = nullptr;
    Character* character_ = nullptr;
    CharacterCamera* camera_ = nullptr;
    InAirCoinsManager* coinsManager_ = nullptr;
    engine::ScopedConnection menuLink_;
};

} // namespace game
