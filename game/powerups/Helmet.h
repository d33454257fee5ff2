#pragma once
// The helmet ride: paid from the stock, it rides for the helmet's upgrade duration and takes one
// crash in place of the runner (the run controller sets `stop` to Stop instead of dying). The
// equipped helmet's custom sets give the ride its abilities; when the ride is over the helmet
// waits out a cool-down (its timer entry running on into the negative) before it can be ridden
// again.
//
// Sections: selection data; the ride; abilities.

#include "engine/core/Event.h"
#include "game/common/AudioClipInfo.h"
#include "game/common/CatalogueTypes.h"
#include "game/common/IHelmetPermission.h"
#include "game/powerups/ActiveProp.h"
#include "game/powerups/CharacterAttachment.h"
#include "game/powerups/RideContracts.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

class GameStats;

// ---- Selection data ----

/// One custom set of a helmet type: the ability it lends and the parts it adds to the model.
struct HelmetCustomSet {
    HelmAbility ability = HelmAbility::None;
    std::string moduleModel;
    std::string vanityEffect;
    std::string vanityMenuEffect;
    /// Whether the helmet's own model stays under this set's parts (it then adds to set 0).
    bool useDefaultmodel = true;
    bool useSuperShoes = false;
};

struct HelmetSelector {
    HelmType helmType = HelmType::notset;
    std::string model;
    std::vector<HelmetCustomSet> customSets;
};

/// What the helmet reads and spends of the profile and the catalogue.
class HelmetProfile {
public:
    virtual ~HelmetProfile() = default;
    virtual int HelmetsInStock() const = 0;
    /// One helmet leaves the stock (the profile saves it with the run).
    virtual void UseHelmet() = 0;
    virtual HelmType CurrentHelmet() const = 0;
    /// Whether custom set `k` (0 or 1: the helmet's first or second theme) is the one worn.
    virtual bool IsCustomSetEquipped(HelmType helmet, int k) const = 0;
};

class NullHelmetProfile final : public HelmetProfile {
public:
    int HelmetsInStock() const override { return 0; }
    void UseHelmet() override {}
    HelmType CurrentHelmet() const override { return HelmType::normal; }
    bool IsCustomSetEquipped(HelmType, int) const override { return false; }
};

// ---- The ride ----

class Helmet final : public CharacterAttachment, public IHelmetPermission {
public:
    Helmet(GameStats& stats, const RideContracts& contracts, HelmetProfile& profile);
    engine::Sequence Run() override;
    bool ShouldPauseInFlypack() const override { return true; }
    const char* Name() const override { return "helmet"; }

    /// Fills the two maps from the selection; a type listed twice logs an error and keeps the first.
    void SetSelection(const std::vector<HelmetSelector>& selection);
    /// The tutorial's permission for the steps ahead.
    void SetHelmetAllowed(bool allowed) override { isAllowed = allowed; }
    /// Whether the in-game helmet control may start a ride now (in stock, allowed, not riding or
    /// cooling down). The caller also checks that the runner is in the running state.
    bool CanStart() const;
    /// Why CanStart is false, in a player's words ("" when it is true).
    const char* WhyNotStartable() const;

    void Prepare();
    /// The natural end, only when nothing asked the ride to stop.
    void DontStopUntil();
    /// The end by an absorbed crash.
    void IfExplose();
    void End();
    std::vector<HelmAbility> SetupAbilitys();
    void ResetAbilitys();
    /// The cool-down is over (the scoreboard dropped the helmet's expired timer entry).
    void CooldownOver();
    /// Added again while riding: the old ride's abilities go before the new ride applies its own.
    void Restart() override { ResetAbilitys(); }
    /// Back to the menu: no ride, no cool-down, allowed.
    void ResetForMenu() override;
    const std::vector<HelmetCustomSet>* GetCustomSets(HelmType type) const;
    HelmType GetCurrentEquippedHelmet() const { return profile_.CurrentHelmet(); }

    bool IsJumper() const { return isJumper; }
    bool IsDoubleJump() const { return isDoubleJump; }
    bool IsGlider() const { return isGlider; }
    bool IsTeleporter() const { return isTeleporter; }
    bool IsLowrider() const { return isLowrider; }
    bool IsVTol() const { return isVTol; }
    bool IsVanity() const { return isVanity; }
    bool IsSpeedHelm() const { return isSpeedHelm; }
    bool IsHighSpeedHelm() const { return isHighSpeedHelm; }

    engine::Event<const std::string&, const std::vector<HelmAbility>&> OnSwitchToHelmet;
    engine::Event<> OnEndHelmet, OnJump, OnRun, OnSpeedStart, OnSpeedEnd;

    float cooldownDistance = 50.0f;
    float slowMotionDistance = 90.0f;
    float slowDownToScale = 0.3f;
    float WaitForParticlesDelay = 0.0f;
    /// How far ahead of an absorbed crash the course is cleared of obstacles.
    float RemoveObstaclesDistance = 250.0f;
    bool isActive = false;
    bool isInCooldown = false;
    bool isAllowed = true;
    AudioClipInfo CrashSound, StartSound, powerDownSound;
    std::shared_ptr<ActiveProp> Powerup;
    std::map<HelmType, std::vector<HelmetCustomSet>> HelmtypeCustomSets;
    std::map<HelmType, std::string> helmetThatMatchHelmType;
    /// The model of the current ride ("" between rides).
    std::string helm;
    /// The abilities of the current (or last) ride.
    std::vector<HelmAbility> abilities;
    bool isJumper = false, isLowrider = false, isHighSpeedHelm = false, isSpeedHelm = false,
         isDoubleJump = false, isGlider = false, isTeleporter = false, isVanity = false, isVTol = false;

private:
    void Apply(HelmAbility ability);
    void Play(AudioClipInfo& clip, const char* name);
    GameStats& stats_;
    const RideContracts& c_;
    HelmetProfile& profile_;
};

} // namespace game
