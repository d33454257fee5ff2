#pragma once
// The run core's narrow views of collaborators that other rooms own (camera lens, collision
// world, track, statistics, attachments, screens, sound, animation, profile). Each is the
// smallest real shape the run's calls need; none decides anything a later room must undo.
// docs/run-core.md lists every seam and what replaces it.
//
// Sections: Camera lens / Collision world / Track / Animation and rendering / Run services

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

// ---- Camera lens ----

/// Perspective parameters of the game camera and its screen conversion.
class RunLens : public engine::Component {
public:
    /// Vertical field of view in degrees (already divided by the aspect ratio by whoever sets it).
    float fieldOfView = 60.0f;
    float pixelWidth = 540.0f;
    float pixelHeight = 960.0f;
    float aspect() const { return pixelHeight > 0.0f ? pixelWidth / pixelHeight : 1.0f; }
    /// Screen (pixels x, y; z = depth in world units in front of the camera) to world.
    engine::Vector3 ScreenToWorldPoint(const engine::Vector3& screen) const;
    /// The same through an optional lens; without one, a 60 degree 540x960 view at the origin.
    static engine::Vector3 Project(const RunLens* lens, const engine::Vector3& screen);
    const char* TypeName() const override { return "RunLens"; }
};

// ---- Collision world ----

struct Bounds {
    engine::Vector3 min{0.0f};
    engine::Vector3 max{0.0f};
    engine::Vector3 center() const { return (min + max) * 0.5f; }
    engine::Vector3 size() const { return max - min; }
};

/// An axis-aligned box collider (centre and size in the object's space, scaled, not rotated).
class RunCollider : public engine::Component {
public:
    engine::Vector3 center{0.0f};
    engine::Vector3 size{1.0f};
    bool isTrigger = false;
    /// Watched colliders (the character's capsule, the tramcar) get contact reports.
    bool watched = false;
    Bounds bounds() const;
    /// Raised for watched colliders (the character's trigger capsule) when a contact begins / ends.
    engine::Event<RunCollider&> onTriggerEnter;
    engine::Event<RunCollider&> onTriggerExit;
    const char* TypeName() const override { return "RunCollider"; }

private:
    friend class RunPhysics;
    std::vector<engine::Handle<RunCollider>> contacts_;
};

struct RunRaycastHit {
    engine::Vector3 point{0.0f};
    float distance = 0.0f;
    RunCollider* collider = nullptr;
};

class RunPhysics {
public:
    /// Nearest enabled collider hit by the ray within maxDistance (infinity allowed) on the
    /// layers of layerMask (bit per layer).
    static std::optional<RunRaycastHit> Raycast(const engine::Vector3& origin, const engine::Vector3& dir,
                                                float maxDistance, unsigned layerMask = ~0u);
    /// Overlap of every watched collider with every other enabled collider; raises the watched
    /// collider's enter/exit events for pairs that began or ended since the last call.
    static void StepTriggers();
};

/// The capsule mover of the character: moves its object's transform and reports ground contact.
/// This stand-in knows a ground height function instead of a collision world.
class RunMover : public engine::Component {
public:
    engine::Vector3 center{0.0f, 5.0f, 0.0f};
    float height = 10.0f;
    float radius = 2.5f;
    /// Height of the walkable surface under a point (default: flat ground at 0).
    std::function<float(const engine::Vector3&)> groundAt;
    /// Moves by delta, resolving against the ground; grounded when the move ended on it.
    void Move(const engine::Vector3& delta);
    bool isGrounded = false;
    const char* TypeName() const override { return "RunMover"; }
};

// ---- Track ----

/// One laid piece as the character sees it.
class RunTrackPiece : public engine::Component {
public:
    float length = 200.0f;
    /// Checkpoints: piece-relative z and lane.
    std::vector<float> checkpointZ;
    std::vector<int> checkpointLane;
    bool CheckIfOnTrackPiece(float z) const;
    /// Next checkpoint at or after world z (index), or the last one before it.
    int NextCheckpoint(float z) const;
    int LastCheckpoint(float z) const;
    int deactivateCalls = 0;
    void DeactiveObstacles(RunCollider*, float) { ++deactivateCalls; }
    const char* TypeName() const override { return "RunTrackPiece"; }
};

/// Lane geometry and the laying calls of the track.
class RunTrack : public engine::Component {
public:
    int numberOfTracks = 3;
    float trackSpacing = 20.0f;
    bool isRunningOnTutorialTrack = false;
    float GetTrackX(int lane) const { return static_cast<float>(lane) * trackSpacing; }
    /// The left lane's origin + (x, 0, z).
    engine::Vector3 GetPosition(float x, float z) const { return {-trackSpacing + x, 0.0f, z}; }
    void Restart() { ++restarts; }
    void LayTrackPieces(float z) { laidUpTo = std::max(laidUpTo, z); }
    void DeactivateTrackPieces() { ++deactivations; }
    /// The last checkpoint z before z on the tutorial track.
    float GetLastCheckPoint(float z) const;
    std::vector<float> checkpoints;
    std::vector<RunTrackPiece*> activePieces;
    int restarts = 0;
    int deactivations = 0;
    float laidUpTo = 0.0f;
    const char* TypeName() const override { return "RunTrack"; }
};

// ---- Animation and rendering ----

/// Clip playback as the run asks for it (the renderer's clip lists are assets).
class RunAnimation : public engine::Component {
public:
    std::map<std::string, float> clipLengths; ///< seconds; unknown clips last 1 s
    float ClipLength(const std::string& name) const;
    void Play(const std::string& name) { last = name; }
    void CrossFade(const std::string& name, float fade) {
        last = name;
        lastFade = fade;
    }
    void SetSpeed(const std::string& name, float s) { speeds[name] = s; }
    std::map<std::string, float> speeds;
    std::string last;
    float lastFade = 0.0f;
    const char* TypeName() const override { return "RunAnimation"; }
};

// ---- Run services ----

/// Anything the character collects on contact (coins, power-ups, letters).
class RunPickup : public engine::Component {
public:
    /// `effects` is the character's pickup-effects object.
    virtual void NotifyPickup(engine::GameObject* effects) {
        (void)effects;
        ++taken;
    }
    int taken = 0;
    const char* TypeName() const override { return "RunPickup"; }
};

RW_ENUM(RunStopFlag, None = 0, Stop = 1, Abort = 2)

/// A worn power-up as far as the run core checks it.
struct RunAttachment {
    bool isActive = false;
    RunStopFlag stop = RunStopFlag::None;
    bool isInCooldown = false;
    bool isAllowed = true;
};

class RunAttachments {
public:
    RunAttachment helmet;
    RunAttachment shield;
    void Add(RunAttachment& a) {
        a.isActive = true;
        a.stop = RunStopFlag::None;
    }
    /// The per-frame step: an attachment with a stop request ends (the flag stays readable).
    void Update();
    void StopAll();
    void StopAllForMenu() { StopAll(); }
    int updates = 0;
};

/// The run's counters that the run core writes.
struct RunStats {
    int meters = 0;
    float duration = 0.0f;
    bool pausePowerups = false;
    int grindedTrains = 0;
    int flypackPickups = 0;
    float metersRunLeftTrack = 0, metersRunCenterTrack = 0, metersRunRightTrack = 0;
    float metersRunGround = 0, metersFly = 0, metersRunStation = 0, metersRunStone = 0;
    int resets = 0, helmRemovals = 0, shieldRemovals = 0, clears = 0;
    bool characterDay = false;
    void Reset();
    void ClearPowerups() { ++clears; }
    void UpdatePowerupTimes(float) {}
    void RemoveHoverHelmPowerup() { ++helmRemovals; }
    void RemoveShieldPowerup() { ++shieldRemovals; }
};

/// Calls of the run core into rooms that do not exist yet, recorded in order: screens, sound,
/// missions, sky, coins, trains, spawning, the publisher SDK.
class RunServices {
public:
    static RunStats& stats();
    static RunAttachments& attachments();
    /// "ShowMainMenu", "QueuePopup SaveMePopup", "GameOverTriggered", "Loop ingame", "Background 1",
    /// "Mission TimeDeath 12", "Sky Reinit", "Trains Autopilot", "ExitPrompt", ...
    static engine::Event<const std::string&>& OnCall();
    static void Call(const std::string& what);
    static int helmetsOwned;
    static bool isGetBtnPressed;
    static bool soundOption;
    static float audioVolume;
    static std::string currentCharacterModel;
    static int currentTheme;
    static bool femaleCharacter;
};

} // namespace game
