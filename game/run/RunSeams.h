#pragma once
// The run core's narrow views of collaborators whose rooms are not built yet (statistics,
// attachments, pickups, screens, sound, profile). Each is the smallest real shape the run's calls
// need; none decides anything a later room must undo. docs/run-core.md lists every seam and what
// replaces it.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <string>
#include <vector>

namespace game {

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

/// A tramcar stop as the character's contact rules see it: told when the runner takes it. The
/// pickups room's tramcar stop replaces it.
class RunTramcarStop : public engine::Component {
public:
    virtual void NotifyTake() { ++taken; }
    int taken = 0;
    const char* TypeName() const override { return "RunTramcarStop"; }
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
