/*
 * Test doubles with next to no behaviour of their own: an override bumps a counter, keeps its last
 * argument or appends to a list, and the test reads those public fields afterwards. Calls that
 * must answer do so from fields a test can set beforehand, or with fixed values. Contracts() hands
 * out pointers into one RecordingContracts object, so that object has to stay in place and outlive
 * whatever uses the set. The records run on across several runs of the game, so a test interested
 * in the later calls compares with a value it read earlier.
 */
#pragma once
// One recording implementation of every contract the run core reaches outside its room: each part
// counts or lists what it was told, and the attachments and statistics keep the little state the
// run reads back. Contracts() wires them as a set; put it into the scene (RunWiring) before the run
// controller is created.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "game/common/IPickup.h"
#include "game/run/RunContracts.h"
#include "support/RecordingTasks.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// A pickup that counts its pickups and remembers the effects object it was handed.
class RecordingPickup final : public game::IPickup {
public:
    int taken = 0;
    game::IPickupParticles* particles = nullptr;
    void NotifyPickup(game::IPickupParticles& p) override {
        ++taken;
        // Keeps just the address of the latest effects object, without owning it: it may be
        // dereferenced only while that object lives.
        particles = &p;
    }
    const char* TypeName() const override { return "RecordingPickup"; }
};

class RecordingTramcarStop final : public game::ITramcarPickup {
public:
    int taken = 0;
    void NotifyTake() override { ++taken; }
    const char* TypeName() const override { return "RecordingTramcarStop"; }
};

/// A pickup-effects object to put on the character.
class RecordingPickupParticles final : public engine::Component, public game::IPickupParticles {
public:
    int coins = 0, powerUps = 0, offsetResets = 0;
    void PickedupCoin(float) override { ++coins; }
    void PickedupPowerUp() override { ++powerUps; }
    // Shares its counter with PickedupPowerUp, so one call of each leaves powerUps at 2 and the
    // two cannot be told apart.
    void PickedupDefaultPowerUp() override { ++powerUps; }
    void ResetCoinEffectOffset() override { ++offsetResets; }
    const char* TypeName() const override { return "RecordingPickupParticles"; }
};

// Holds its recorders by value. A copy gets recorders of its own, while a set taken from the
// original still points at the original's.
class RecordingContracts {
public:
    // Reset() and ClearPowerups() only count their calls; meters, the unit sums and the list of
    // moves keep their values through them.
    struct Stats final : game::IGameStats {
        int resets = 0, clears = 0, helmRemovals = 0, shieldRemovals = 0;
        int grindedTrains = 0, flypackPickups = 0;
        float meters = 0.0f, duration = 0.0f, timersStepped = 0.0f;
        float laneUnits[3] = {0, 0, 0};
        float surfaceUnits[4] = {0, 0, 0, 0};
        bool pausePowerups = false, characterDay = true;
        void Reset() override { ++resets; }
        void ClearPowerups() override { ++clears; }
        // Sums the steps instead of counting calls: three calls with 0.5 leave 1.5.
        void UpdatePowerupTimes(float dt) override { timersStepped += dt; }
        void RemoveHoverHelmPowerup() override { ++helmRemovals; }
        void RemoveShieldPowerup() override { ++shieldRemovals; }
        void SetMeters(float m) override { meters = m; }
        void SetDuration(float s) override { duration = s; }
        void SetPausePowerups(bool p) override { pausePowerups = p; }
        void SetCharacterDayEventActivated(bool a) override { characterDay = a; }
        void AddGrindedTrains(int n) override { grindedTrains += n; }
        void AddFlypackPickups(int n) override { flypackPickups += n; }
        // The lane is the array index as it stands, so it must be 0, 1 or 2. Units add up per
        // lane: 3 and then 4 on lane 1 give laneUnits[1] == 7.
        void AddMetersRunOnLane(int lane, float u) override { laneUnits[lane] += u; }
        // The enumerator's value is the index, which leaves room for values 0 to 3; a further
        // surface needs a longer array.
        void AddMetersRunOn(game::RunSurface s, float u) override { surfaceUnits[static_cast<int>(s)] += u; }
        void CalculateScore() override { ++scoringSteps; }
        void PickedUpCoin() override { ++coinsTaken; }
        int scoringSteps = 0, coinsTaken = 0;
        // The character's moves, as "jump", "roll 2", "crash Train", "stumble bush" in order.
        std::vector<std::string> moves;
        void CountTrackChange() override { moves.push_back("trackChange"); }
        void CountJump() override { moves.push_back("jump"); }
        void CountRoll(int lane) override { moves.push_back("roll " + std::to_string(lane)); }
        void CountJumpOverTrain() override { moves.push_back("jumpOverTrain"); }
        void CountJumpOverStone() override { moves.push_back("jumpOverStone"); }
        void CountDodgeBarrier() override { moves.push_back("dodgeBarrier"); }
        void CountJumpBarrier() override { moves.push_back("jumpBarrier"); }
        void CountCrash(game::StatsCrash k) override {
            // Indexed by the enumerator's value, so the order must match StatsCrash: value 3 is
            // logged as "crash Train". A new enumerator needs its name at the same position here.
            static const char* const names[] = {"None",    "Piece",       "Stone",    "Train",
                                                "Barrier", "MovingTrain", "FallCliff"};
            moves.push_back(std::string("crash ") + names[static_cast<int>(k)]);
        }
        void CountStumble(std::string_view collider) override {
            // Copies the viewed characters into a string, so the entry stays valid after the
            // caller's text is gone.
            moves.push_back("stumble " + std::string(collider));
        }
        // Score and coins read back as 0 whatever was recorded, even after PickedUpCoin raised
        // coinsTaken; of the four getters only GetMeters returns a value set earlier.
        int GetScore() const override { return 0; }
        int GetCoins() const override { return 0; }
        int GetScoreMultiplier() const override { return 1; }
        float GetMeters() const override { return meters; }
    };

    /// Attachments that run until asked to stop; the step ends those with a stop request (the flag
    /// stays readable).
    struct Attachments final : game::ICharacterAttachmentCollection {
        struct Slot {
            bool active = false;
            game::StopFlag stop = game::StopFlag::None;
        };
        // Indexed by the AttachmentKind value, so a kind with a value above 5 needs a larger
        // array.
        std::array<Slot, 6> slots{};
        int updates = 0, adds = 0, helmetMenuResets = 0, flightPauses = 0, flightResumes = 0;
        Slot& operator[](game::AttachmentKind k) { return slots[static_cast<size_t>(k)]; }
        void Update() override {
            ++updates;
            // A stop takes effect here and not at the request: Add gives {true, None}, RequestStop
            // with Stop gives {true, Stop}, and the next Update leaves {false, Stop}. Code that
            // checks IsActive between request and update still sees the attachment running.
            for (Slot& s : slots)
                if (s.active && s.stop != game::StopFlag::None) s.active = false;
        }
        void StopAll() override {
            // Passes over inactive slots, so the flag that ended an earlier attachment survives.
            // An active slot with another request pending has it replaced by Stop.
            for (Slot& s : slots)
                if (s.active) s.stop = game::StopFlag::Stop;
        }
        void StopAllForMenu() override { StopAll(); }
        bool IsActive(game::AttachmentKind k) const override { return slots[static_cast<size_t>(k)].active; }
        // Adding a kind that is already active counts again and drops its pending stop request,
        // because the whole slot is overwritten.
        void Add(game::AttachmentKind k) override {
            ++adds;
            (*this)[k] = {true, game::StopFlag::None};
        }
        void RequestStop(game::AttachmentKind k, game::StopFlag f) override { (*this)[k].stop = f; }
        // Switches the helmet off at once, without waiting for Update, and leaves its stop flag as
        // it was.
        void ResetHelmetForMenu() override {
            ++helmetMenuResets;
            (*this)[game::AttachmentKind::helmet].active = false;
        }
        void PauseInFlypackMode() override { ++flightPauses; }
        void ResumeAfterFlypack() override { ++flightResumes; }
    };

    using Tasks = RecordingTasks;

    struct Screens final : game::IUIScreenController {
        int mainMenus = 0, gameOvers = 0, getBtnResets = 0;
        std::vector<std::string> popups;
        /// Called at each game-over, after it was counted.
        std::function<void()> onGameOver;
        void ShowMainMenu() override { ++mainMenus; }
        void QueuePopup(const std::string& name) override { popups.push_back(name); }
        void GameOverTriggered() override {
            ++gameOvers;
            // The callback is empty unless a test sets it, and calling an empty std::function
            // throws.
            if (onGameOver) onGameOver();
        }
        void ResetGetBtnPressed() override { ++getBtnResets; }
    };

    struct Sound final : game::ISoundManager {
        std::vector<std::pair<game::LoopType, bool>> loops; ///< (selected loop, stop) per change
        game::LoopType selected = game::LoopType::none;
        std::vector<bool> dieSounds; ///< female?
        int soundOptionApplied = 0;
        void SetLoopState(game::LoopType l) override { selected = l; }
        // Only this call adds an entry; SetLoopState merely chooses the loop it will carry. Two
        // changes after one selection therefore record the same loop twice, and a change before
        // any selection records none.
        void BackgroundSoundChange(bool stop) override { loops.emplace_back(selected, stop); }
        int clipsPlayed = 0;
        std::vector<std::string> clips; ///< names of the clips played, in order
        game::SoundInfo* PlayAudioClip(const game::AudioClipInfo& info) override {
            ++clipsPlayed;
            // A request without a clip still counts but has no name to list, so clipsPlayed can be
            // larger than clips.size().
            if (info.Clip) clips.push_back(info.Clip->name());
            return nullptr;
        }
        int Played(const std::string& name) const {
            return static_cast<int>(std::count(clips.begin(), clips.end(), name));
        }
        void PlayDieSound(bool female) override { dieSounds.push_back(female); }
        void ApplySoundOption() override { ++soundOptionApplied; }
    };

    struct Rendering final : game::ICharacterRendering {
        int resets = 0, stumbleEffects = 0, stumbleDeaths = 0, blobShadows = 0, blobShadowHides = 0;
        void ResetEffects() override { ++resets; }
        void PlayStumbleEffect() override { ++stumbleEffects; }
        void StumbleDeath() override { ++stumbleDeaths; }
        void ShowBlobShadow() override { ++blobShadows; }
        void HideBlobShadow() override { ++blobShadowHides; }
    };

    struct Coins final : game::ICoinPool {
        int flypackCoinReleases = 0;
        void ReleaseFlypackCoins() override { ++flypackCoinReleases; }
    };
    /// Flights get `flypackTime` on their timer and the headstart row `headstart`.
    struct Flight final : game::IFlightPowerups {
        float flypackTime = 10.0f;
        HeadstartRow headstart{17.5f, 1000.0f, 0.25f};
        std::vector<game::PropType> started;
        float StartFlightPowerup(game::PropType t) override {
            started.push_back(t);
            // Every kind is listed in started, but only flypack gets a duration; the others get 0.
            return t == game::PropType::flypack ? flypackTime : 0.0f;
        }
        HeadstartRow Headstart() const override { return headstart; }
    };
    struct Trains final : game::IMovingTrains {
        int autopilots = 0;
        void ActivateAutoPilot() override { ++autopilots; }
    };

    // One object stands in for four contracts, so Contracts() stores its address four times, each
    // converted to the matching base.
    struct Counters final : game::ISky,
                            game::ISpawnUpgradeManager,
                            game::IMenuAnimation,
                            game::IPublisherSdk {
        int skyInits = 0, spawnRestarts = 0, spawnSelections = 0, menuIdleStarts = 0, menuIdleStops = 0,
            exitPrompts = 0;
        void Init() override { ++skyInits; }
        void Restart() override { ++spawnRestarts; }
        /// Counts the spots asked and shows nothing.
        int PerformSelection(float, bool, const game::SpawnSpotObjects& spot,
                             std::vector<engine::GameObject*>&) override {
            ++spawnSelections;
            // Entries may be null and are skipped; the rest are deactivated. The output list stays
            // untouched, and the return value is the same for every spot.
            for (engine::GameObject* o : spot)
                if (o) o->SetActive(false);
            return game::kSpawnKinds;
        }
        void StartMenuIdle() override { ++menuIdleStarts; }
        void StopMenuIdle() override { ++menuIdleStops; }
        void OnExit() override { ++exitPrompts; }
    };

    struct Ads final : game::ISaveMeButton, game::IFreeRewardManager {
        int revivesGranted = 0, gameovers = 0;
        std::vector<game::FreeRewardType> freeRewards;
        void ReviveGameSuc() override { ++revivesGranted; }
        void Gameover() override { ++gameovers; }
        void RewardedVideoWatched(game::FreeRewardType t) override { freeRewards.push_back(t); }
    };

    struct Profile final : game::IPlayerProfile {
        int helmets = 0;
        std::string model = "Characters/zeno";
        int theme = 0;
        bool girl = false;
        // Only the helmet amount can be set by a test; any other kind reads as 0.
        int GetUpgradeAmount(game::PropType t) const override {
            return t == game::PropType::helmet ? helmets : 0;
        }
        std::string CurrentCharacterModelName() const override { return model; }
        int CurrentThemeIndex() const override { return theme; }
        bool IsGirl() const override { return girl; }
        // Has three states: empty, false and true. CompleteTutorial turns any of them into true
        // and counts repeated calls too.
        std::optional<bool> tutorialDone; ///< nothing: no profile yet
        int tutorialCompletions = 0;
        std::optional<bool> TutorialCompleted() const override { return tutorialDone; }
        void CompleteTutorial() override {
            tutorialDone = true;
            ++tutorialCompletions;
        }
    };

    struct SlideIn final : game::ISlideInMessages {
        std::vector<std::string> messages;
        void QueueMessage(const std::string& text) override { messages.push_back(text); }
    };

    struct Helmet final : game::IHelmetPermission {
        // A list and not just the last value, so a permission given and then withdrawn shows as
        // true, false.
        std::vector<bool> permissions; ///< every permission set, in order
        void SetHelmetAllowed(bool allowed) override { permissions.push_back(allowed); }
    };

    struct Revive final : game::IRevive {
        engine::Event<> onRevive;
        // Returned by reference, so listeners connect to the very event a test raises through
        // onRevive.
        engine::Event<>& OnRevive() override { return onRevive; }
    };

    Stats stats;
    Attachments attachment;
    Tasks tasks;
    Screens screens;
    Sound sound;
    Rendering rendering;
    Coins coins;
    Trains trains;
    Flight flight;
    Counters counters;
    Ads ads;
    /// The SDK's answers: a test raises them as the SDK's listener would.
    struct AdAnswers final : game::IAdEvents {
        game::AdEvent event;
        game::AdEvent& OnAdEvent() override { return event; }
    } adAnswers;
    Profile profile;
    Revive revive;
    SlideIn slideIn;
    Helmet helmet;

    // Can be called repeatedly: each set is a new value, but all of them point at the same
    // recorders.
    game::RunContracts Contracts() {
        game::RunContracts c;
        c.stats = &stats;
        c.attachment = &attachment;
        c.tasks = &tasks;
        c.sound = &sound;
        c.sky = &counters;
        c.characterRendering = &rendering;
        c.menuAnimation = &counters;
        c.coins = &coins;
        c.trains = &trains;
        c.flight = &flight;
        c.spawning = &counters;
        c.screens = &screens;
        c.revive = &revive;
        c.saveMe = &ads;
        c.freeRewards = &ads;
        // Takes the event source adAnswers; the member named ads already serves saveMe and
        // freeRewards above.
        c.ads = &adAnswers;
        c.sdk = &counters;
        c.profile = &profile;
        c.slideIn = &slideIn;
        c.helmet = &helmet;
        return c;
    }
};

} // namespace testing_support
