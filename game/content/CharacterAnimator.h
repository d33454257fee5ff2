#pragma once
// Plays the runner's clips from the character's movement events: jump, hangtime, landing, roll,
// lane-change dodges, the stumbles and the deaths, with the cross-fade of each reaction and the
// run clip queued behind the ones that return to running. Where an action names a list of clips
// one is picked at random (engine::Random). It also ends the character's roll when the roll clip
// has played (or was cut off), so a roll lasts exactly as long as its clip.
//
// It lives on the model's root, next to the Animation that BuildCharacterModel sets up, and finds
// the Character among its parents unless one is given. The menu stage's idle is MenuIdle's, which
// plays it through PlayIdle.
//
// Sections: Animation set / Animator

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/run/Character.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Animation;
class Transform;
} // namespace engine

namespace game {

class Game;

// ---- Animation set ----

/// The character's named clip lists (clip names as added to its Animation).
struct CharacterAnimationSet {
    std::vector<std::string> run{"run"};
    std::vector<std::string> jump{"jump"};
    std::vector<std::string> hangtime{"hangtime"};
    std::vector<std::string> land{"land"};
    /// A forward somersault or a sideways corkscrew; both last as long, so a roll's length is fixed.
    std::vector<std::string> roll{"roll", "rollSpin"};
    std::vector<std::string> dodgeLeft{"dodgeLeft"};
    std::vector<std::string> dodgeRight{"dodgeRight"};
    std::vector<std::string> stumbleMix{"stumbleMix"};
    std::vector<std::string> stumbleSideLeft{"stumbleSideLeft"};
    std::vector<std::string> stumbleSideRight{"stumbleSideRight"};
    std::vector<std::string> stumbleCornerLeft{"stumbleCornerLeft"};
    std::vector<std::string> stumbleCornerRight{"stumbleCornerRight"};
    std::vector<std::string> hitUpper{"hitUpper"};
    std::vector<std::string> hitMid{"hitMid"};
    std::vector<std::string> stumble{"stumble", "stumbleTrip"};
    std::vector<std::string> stumbleDeath{"stumbleDeath"};
    std::vector<std::string> fall{"fall"};
    std::vector<std::string> hitMoving{"hitMoving"};
    std::vector<std::string> idle{"idle", "idleLook"};
    std::vector<std::string> introRun{"introRun"};
    /// Riding a helmet: (jump clip, hangtime clip) pairs.
    std::vector<std::pair<std::string, std::string>> hoverJump{{"hoverJump", "hoverHangtime"},
                                                               {"hoverJumpSpin", "hoverHangtimeSpin"}};
    /// Riding a helmet: grind clips; landing high up plays "<grind>_land".
    std::vector<std::string> grind{"grind"};
    /// Riding a helmet: the board's stance in place of the run.
    std::vector<std::string> hoverRun{"hoverRun"};
    /// Flying (the flypack and the headstart): upright on the straps or flat out.
    std::vector<std::string> hover{"hover", "hoverDive"};
};

// ---- Animator ----

class CharacterAnimator : public engine::Behaviour {
public:
    // Cross-fade times, seconds.
    static constexpr float kJumpFade = 0.15f;
    static constexpr float kLandFade = 0.05f, kLandRunFade = 0.1f;
    static constexpr float kHelmetLandFade = 0.1f, kHelmetLandRunFade = 0.2f;
    static constexpr float kHangtimeFade = 0.3f;
    static constexpr float kDodgeFade = 0.02f, kDodgeRunFade = 0.4f;
    static constexpr float kRollFade = 0.1f, kRollRunFade = 0.1f, kHelmetRollRunFade = 0.2f;
    static constexpr float kBackToRunFade = 0.01f;
    static constexpr float kStumbleMixFade = 0.05f, kSideStumbleFade = 0.2f, kCornerStumbleFade = 0.1f;
    static constexpr float kHitMidFade = 0.07f, kHitUpperFade = 0.07f, kLowStumbleFade = 0.1f;
    static constexpr float kStumbleRunFade = 0.2f;
    static constexpr float kStumbleDeathFade = 0.1f, kFallFade = 0.2f, kHitMovingFade = 0.05f;
    static constexpr float kIntroFade = 0.1f, kIdleFade = 0.2f;
    static constexpr float kHoverFade = 0.3f, kFlightEndFade = 0.3f;
    /// Stepping onto the board and off it again, while running.
    static constexpr float kRideFade = 0.2f;
    /// Landing above this height with the helmet is a landing on a train roof: a grind landing.
    static constexpr float kGrindHeight = 20.0f;

    CharacterAnimationSet set;
    /// The event source; found among the parents when left null.
    Character* character = nullptr;
    /// The clip player; the one on this object when left null.
    engine::Animation* animation = nullptr;
    /// Whether a helmet is ridden (default: the run's helmet attachment).
    std::function<bool()> helmetActive;
    /// Playback speed of the run clip (default: Game.NormalizedGameSpeed, 1 without a game).
    std::function<float()> runSpeed;
    /// Whether the runner is still being steered (default: the run controller is alive and in a
    /// state). A front crash it is still steered after was taken by a ride (or god mode).
    std::function<bool()> runGoesOn;

    // ---- Reactions (the events call these) ----
    void HandleJump();
    void HandleHangtime();
    void HandleLanding(engine::Transform* ground);
    void HandleRoll();
    void HandleChangeTrack(Character::OnChangeTrackDirection dir);
    void HandleStumble(Character::StumbleType type, Character::StumbleHorizontalHit h,
                       Character::StumbleVerticalHit v, const std::string& colliderName);
    void HandleFallIntoCliff();
    void HandleHitByTrain();
    /// A flight began: a hover clip for the whole flight; at its end the fall back to the track.
    void HandleFlightStart();
    void HandleFlightEnd();
    /// Straight back into the run clip at the game's speed.
    void BackToRunning();
    void PlayIntroRun();
    /// The menu stage's idle (`clip`, or one of the idle list at random), from the rest pose.
    void PlayIdle(const std::string& clip = {});

    /// The clip the last reaction cross-faded to ("" before any).
    const std::string& currentClip() const { return current_; }
    /// The roll clip of the roll under way (or the last one) and its length: how long a roll lasts.
    const std::string& rollClip() const { return rollClip_; }
    float rollDuration() const;

    void Awake() override;
    void Start() override;
    /// Looks for the run controller (and its flight state) until it is there: the main scene
    /// brings them in a few frames after the runner.
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "CharacterAnimator"; }

private:
    const std::string& Pick(const std::vector<std::string>& list) const;
    /// The run clips for now: the board's stance while a helmet is ridden.
    const std::vector<std::string>& RunList() const;
    bool IsRunClip(const std::string& clip) const;
    bool IsCrashClip(const std::string& clip) const;
    bool Fade(const std::string& clip, float fade);
    void QueueRun(float fade);
    bool Helmet() const;
    bool RunGoesOn() const;
    float RunSpeed() const;
    void SetRunSpeed();
    engine::Sequence EndRollWithClip(std::string clip);
    void ConnectGame();
    void LinkFlypack();

    std::string current_;
    std::string rollClip_;
    std::string hoverHangtime_;
    engine::SequenceId rollWait_{};
    Game* game_ = nullptr;
    bool flypackLinked_ = false;
    bool riding_ = false;
    /// A front crash clip is holding; the next update looks whether the crash killed.
    bool crashHeld_ = false;
    std::vector<engine::ScopedConnection> links_;
    /// Every part's local pose as built. A clip only moves what it keys, so a part a death clip
    /// knocked off (the cap) stays off unless the menu and the intro put the pose back.
    struct RestPose {
        engine::Handle<engine::GameObject> part;
        engine::Vector3 position;
        engine::Quaternion rotation;
        engine::Vector3 scale;
    };
    std::vector<RestPose> restPose_;
    void CaptureRestPose();
    void RestoreRestPose();
};

} // namespace game
