/*
 * Runs one helmet ride as a coroutine, from spending a helmet to starting the cool-down. Run calls
 * Prepare, which registers the timer entry and applies the abilities, then waits frame by frame
 * until the entry runs out or `stop` is set from outside. The ending depends on which of the two
 * happened, after which ResetAbilitys and End undo what Prepare switched on. The ability flags are
 * the shared record: Apply sets them and ResetAbilitys reads them to know what to take back.
 * SetSelection has to fill the maps beforehand, or a ride gets no abilities and the fallback model
 * name.
 */
#include "game/powerups/Helmet.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/powerups/GameStats.h"

#include <algorithm>

// Sections: selection data / the ride / abilities

namespace game {

// The three arguments are kept as references, so they must outlive the helmet. Of the contracts,
// the log is tested for null before use; the run, tasks and sound are used directly and must be
// set before a ride.
Helmet::Helmet(GameStats& stats, const RideContracts& contracts, HelmetProfile& profile)
    : stats_(stats), c_(contracts), profile_(profile) {}

// ---- Selection data ----

void Helmet::SetSelection(const std::vector<HelmetSelector>& selection) {
    // A new selection replaces the old one, so pointers handed out by GetCustomSets before this
    // call are no longer valid.
    HelmtypeCustomSets.clear();
    helmetThatMatchHelmType.clear();
    for (const HelmetSelector& s : selection) {
        if (HelmtypeCustomSets.count(s.helmType)) {
            engine::Log::Error("There are more helmets assigned to the helmet selection");
            continue;
        }
        HelmtypeCustomSets[s.helmType] = s.customSets;
        helmetThatMatchHelmType[s.helmType] = s.model;
    }
}

// The pointer leads into the map itself; null means the type was never selected, which
// SetupAbilitys treats like an empty list.
const std::vector<HelmetCustomSet>* Helmet::GetCustomSets(HelmType type) const {
    auto it = HelmtypeCustomSets.find(type);
    return it == HelmtypeCustomSets.end() ? nullptr : &it->second;
}

// ---- The ride ----

bool Helmet::CanStart() const {
    return isAllowed && !isActive && !isInCooldown && profile_.HelmetsInStock() >= 1;
}

// Tests the same four conditions as CanStart, so the text is empty exactly when a ride may start.
// When several conditions fail, the first in this order is the one reported.
const char* Helmet::WhyNotStartable() const {
    if (isActive) return "a helmet ride is already on";
    if (isInCooldown) return "the helmet is cooling down after its last ride";
    // Only the tutorial takes the permission away; the end of a cool-down gives it back.
    if (!isAllowed) return "the tutorial does not allow the helmet here";
    if (profile_.HelmetsInStock() < 1) return "no helmet in stock";
    return "";
}

engine::Sequence Helmet::Run() {
    // The control checks the same; this also guards a ride added from anywhere else, so a ride in
    // its cool-down or refused by the tutorial never takes a helmet from the stock.
    if (!isAllowed || isInCooldown || profile_.HelmetsInStock() < 1) co_return;
    Prepare();
    const size_t ride = c_.log ? c_.log->Begin(abilities, engine::Time::time()) : 0;
    // A local share of the entry keeps this ride on its own timer even if the member is pointed at
    // another entry later.
    const std::shared_ptr<ActiveProp> entry = Powerup;
    // Nothing here counts the time down; the entry is lowered elsewhere while this loop yields
    // once per frame.
    while (entry->timeLeft > 0.0f && stop == StopFlag::None) {
        co_await engine::NextFrame();
        if (c_.log) c_.log->Wear("helmet", engine::Time::deltaTime());
    }
    const char* endedBy = "time";
    // The flag decides before the timer does: if a crash arrives in the same frame the time runs
    // out, the ride still ends as a crash.
    if (stop == StopFlag::None) {
        DontStopUntil();
    } else if (stop == StopFlag::Stop) {
        endedBy = "crash";
        IfExplose();
        // What stood just ahead of the crash would end the run a moment after the ride.
        c_.run->LayEmptyPieces(c_.run->CharacterZ(), RemoveObstaclesDistance);
        if (c_.log) c_.log->Absorb("helmet");
    } else {
        endedBy = stoppedByRunEnd ? "runEnd" : "abort";
    }
    // Abilities go before End, so listeners of OnEndHelmet find the moves already taken back. A
    // crash with 12 seconds left then sets the entry to 0, while a natural end at -0.02 keeps that
    // value.
    ResetAbilitys();
    End();
    // The cool-down is the entry's negative range: it starts now, however the ride ended.
    entry->timeLeft = std::min(entry->timeLeft, 0.0f);
    if (c_.log) c_.log->End(ride, engine::Time::time(), endedBy);
}

void Helmet::Prepare() {
    profile_.UseHelmet();
    c_.tasks->PlayerDidThis(TaskTarget::Helmet, 1, -1);
    Powerup = stats_.RegisterPowerup(PropType::helmet);
    paused = false;
    c_.run->StopStumble();
    isActive = true;
    // A type that is not in the selection, or has an empty model name, rides with the name
    // "helmet".
    const auto model = helmetThatMatchHelmType.find(GetCurrentEquippedHelmet());
    helm = model != helmetThatMatchHelmType.end() && !model->second.empty() ? model->second : "helmet";
    c_.run->SetLook(RideLook::helmet, true);
    c_.run->SetLook(RideLook::board, true);
    // Abilities are applied before the switch event, so its listeners get the finished list and
    // can already read the flags.
    abilities = SetupAbilitys();
    OnSwitchToHelmet(helm, abilities);
    Play(StartSound, "powerup");
    // Clears a stop left over from the previous ride, which would otherwise end this one before
    // its first frame.
    stop = StopFlag::None;
}

void Helmet::DontStopUntil() {
    if (stop != StopFlag::None) return;
    c_.tasks->PlayerDidThis(TaskTarget::HelmetExpire, 1, -1);
    Play(powerDownSound, "powerdown");
    if (c_.run->IsCharacterInAir())
        OnJump();
    else
        OnRun();
    helm.clear();
}

// Unlike the natural end, this counts no HelmetExpire task and raises OnJump whether or not the
// runner is in the air.
void Helmet::IfExplose() {
    Play(CrashSound, "powerdown");
    OnJump();
    helm.clear();
}

// Swaps riding for cooling down in one step, so CanStart stays false until CooldownOver or
// ResetForMenu clears the second flag.
void Helmet::End() {
    isActive = false;
    isInCooldown = true;
    c_.run->SetLook(RideLook::helmet, false);
    c_.run->SetLook(RideLook::board, false);
    OnEndHelmet();
}

void Helmet::CooldownOver() {
    isActive = false;
    isInCooldown = false;
    isAllowed = true;
}

void Helmet::ResetForMenu() {
    isActive = false;
    isInCooldown = false;
    isAllowed = true;
}

// A name that finds no clip plays nothing and is looked up again on the next call.
void Helmet::Play(AudioClipInfo& clip, const char* name) {
    // Looked up when first played: the sounds are made after the rides are built.
    if (!clip.Clip) clip.Clip = engine::AudioClip::Named(name);
    if (clip.Clip) c_.sound->PlayAudioClip(clip);
}

// ---- Abilities ----

std::vector<HelmAbility> Helmet::SetupAbilitys() {
    // Set 0 is the base, and theme k sits at index k + 1. With three sets, theme 1 worn and its
    // useDefaultmodel false, the choice is {false, false, true}, so just the third ability
    // applies. With two sets, theme 0 worn and the default model kept, both apply.
    std::vector<HelmAbility> result;
    const HelmType type = GetCurrentEquippedHelmet();
    const std::vector<HelmetCustomSet>* sets = GetCustomSets(type);
    if (!sets || sets->empty()) return result;
    const std::vector<HelmetCustomSet>& s = *sets;
    const size_t n = s.size();
    const bool equipped0 = profile_.IsCustomSetEquipped(type, 0);
    const bool equipped1 = profile_.IsCustomSetEquipped(type, 1);
    // A worn theme whose parts replace the helmet's own model replaces its base set too.
    bool apply0 = true;
    if (n > 1) {
        if (equipped0 && !s[1].useDefaultmodel) apply0 = false;
        if (n >= 3 && equipped1 && !s[2].useDefaultmodel) apply0 = false;
    }
    const bool apply[3] = {apply0, n > 1 && equipped0, n > 2 && equipped1};
    // Sets beyond the third are ignored, because there are just two themes to ask the profile
    // about.
    for (size_t i = 0; i < std::min<size_t>(n, 3); ++i) {
        if (!apply[i]) continue;
        result.push_back(s[i].ability);
        Apply(s[i].ability);
    }
    return result;
}

// Each flag set here is what lets ResetAbilitys undo the matching change, so a new ability that
// alters the run needs a line in both methods.
void Helmet::Apply(HelmAbility ability) {
    RideRun& run = *c_.run;
    switch (ability) {
    case HelmAbility::Jumper:
        isJumper = true;
        c_.longMagnet->Activate(this);
        run.SetMove(RideMove::highJump, this, true);
        break;
    case HelmAbility::Lowrider:
        isLowrider = true;
        run.SetSqueezed(this, true);
        break;
    case HelmAbility::HighSpeed:
        OnSpeedStart();
        isHighSpeedHelm = true;
        run.ActivateHighSpeed("highSpeedhelm");
        break;
    case HelmAbility::Speed:
        OnSpeedStart();
        isSpeedHelm = true;
        run.ActivateHighSpeed("speedhelm");
        break;
    case HelmAbility::DoubleJump:
        isDoubleJump = true;
        run.SetMove(RideMove::doubleJump, this, true);
        break;
    case HelmAbility::Glider:
        isGlider = true;
        c_.longMagnet->Activate(this);
        run.SetMove(RideMove::glide, this, true);
        break;
    case HelmAbility::Teleport:
        isTeleporter = true;
        run.SetMove(RideMove::teleport, this, true);
        break;
    case HelmAbility::Vanity:
        isVanity = true;
        break;
    case HelmAbility::None:
        break;
    }
}

// Works from the flags alone, so a second call without a new ride changes nothing in the run.
// Restart relies on this to clear the old ride before Prepare applies the next.
void Helmet::ResetAbilitys() {
    RideRun& run = *c_.run;
    // Jumper and Glider both arm the magnet for the same owner, so one release covers either or
    // both. The value is read before the flags are cleared.
    const bool magnetHeld = isJumper || isGlider;
    if (isJumper) run.SetMove(RideMove::highJump, this, false);
    if (isLowrider) run.SetSqueezed(this, false);
    // Both speed abilities share one switch in the run, so it is turned off once even if both
    // flags are set.
    if (isHighSpeedHelm || isSpeedHelm) {
        OnSpeedEnd();
        run.DeactivateHighSpeed();
    }
    if (isDoubleJump) run.SetMove(RideMove::doubleJump, this, false);
    if (isGlider) run.SetMove(RideMove::glide, this, false);
    if (isTeleporter) run.SetMove(RideMove::teleport, this, false);
    // Only the helmet's hold is let go: super shoes still running keep the magnet armed.
    if (magnetHeld) c_.longMagnet->Deactivate(this);
    isJumper = isLowrider = isHighSpeedHelm = isSpeedHelm = isDoubleJump = isGlider = isTeleporter = false;
    helm.clear();
}

} // namespace game
