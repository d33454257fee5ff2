/*
 * Runs the celebration as coroutines over a local copy of the reward queue, with currentReward as
 * the index into it. SetupCelebrationScreen fills that copy, and OnReleased starts ShowReward for
 * one entry. ShowReward animates, captions and pays the reward, waits for a tap, and ends in
 * FinishOpening, which moves to the next entry, fetches a new batch or closes. The bool flags and
 * stage are the only link between input handling and the running sequence, so they must change
 * together. Widgets are looked up by path in Init and may be null, hence the checks throughout.
 */
#include "game/powerups/CelebrationPopup.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/UIPanel.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/Chest.h"
#include "game/powerups/GameOverScreen.h"
#include "game/powerups/Upgrades.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using Origin = CelebrationRewardOrigin;
using Type = CelebrationRewardType;

// Replaces {0}, {1} and so on with the matching argument, at every place the tag occurs. The
// search resumes behind the inserted text, so an argument that contains its own tag cannot loop
// forever. With "{0} of {1}" and the arguments 3 and 10 the result is "3 of 10".
std::string Format(std::string text, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string tag = "{" + std::to_string(i) + "}";
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + args[i].size()))
            text.replace(at, tag.size(), args[i]);
    }
    return text;
}

std::string CelebrationText(const std::string& key, const std::vector<std::string>& args = {}) {
    return Format(engine::Strings::Get(key), args);
}

// These three origins get the closed chest that has to be opened; IsTwoStep and UpdateGui both
// rely on this one test.
bool IsChestOrigin(Origin o) {
    return o == Origin::Chest || o == Origin::SuperChest || o == Origin::ChestMini;
}

// Falls back to the enum's own name when the character has no model entry, so a caption is still
// filled.
std::string CharacterName(CharacterType c) {
    const Characters::Model* m = Characters::Find(c);
    return m ? engine::Strings::Get(m->name) : std::string(engine::EnumName(c));
}

/// The icon a reward shows as it comes out of its chest.
std::string RewardIcon(const CelebrationReward& r) {
    switch (r.rewardType) {
    case Type::keys:
        return "icon_key";
    case Type::symbol:
        return "icon_token";
    case Type::powerup:
        // An upgrade that is not found, or has no icon name, drops through to the coin icon.
        if (const Upgrade* u = Upgrades::Find(r.powerupType); u && !u->iconName.empty()) return u->iconName;
        return "icon_coin";
    case Type::specialHelm:
        return "icon_helmet";
    case Type::character:
        return "icon_runner";
    case Type::highscore:
        return "icon_trophy";
    default:
        return "icon_coin";
    }
}

// Gives null both when the path is missing and when the object lacks a T, so callers need a single
// check.
template <class T> T* Child(engine::Transform& root, const char* path) {
    engine::Transform* t = root.Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

} // namespace

// ---- NewHighScoreHandler ----

engine::Sequence NewHighScoreHandler::Run(int highestScore) {
    // Both labels stay transparent for one frame, so whatever text they held before is not seen
    // ahead of the new one.
    if (title) title->alpha = 0.0f;
    if (score) score->alpha = 0.0f;
    co_await engine::NextFrame();
    if (title) {
        title->SetKey("BRAG_CELEBRATION_NEW_HIGHSCORE");
        title->alpha = 1.0f;
    }
    if (score) {
        score->SetText(CelebrationPopup::FormatThousands(highestScore));
        score->alpha = 1.0f;
    }
    co_await engine::WaitSeconds(1.0f);
}

// ---- Rules ----

bool CelebrationPopup::IsJackpot(const CelebrationReward& r) {
    // Both thresholds are inclusive, and a ChestMini reward falls through to false however large
    // its amount.
    if (r.rewardType != Type::coins) return false;
    if (r.origin == Origin::Chest) return r.amount >= Chest::chestGreatAmount;
    if (r.origin == Origin::SuperChest) return r.amount >= Chest::superchestGreatAmount;
    return false;
}

// Unlike IsJackpot this ignores the origin and uses a strict comparison: an amount equal to
// superchestGreatAmount is not mega. A large coins reward from outside a chest can therefore be
// mega without being a jackpot.
bool CelebrationPopup::IsMegaJackpot(const CelebrationReward& r) {
    return r.rewardType == Type::coins && r.amount > Chest::superchestGreatAmount;
}

// Works on the digits without the sign and inserts commas from the right. For 1234567 the commas
// go in at positions 4 and then 1, giving "1,234,567". Widening to long long before negating keeps
// the lowest int from overflowing, and the sign is put back last, so it never gets a comma behind
// it.
std::string CelebrationPopup::FormatThousands(int value) {
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

// Has to run before the reward is paid, because the token case subtracts the amount from a profile
// that does not hold it yet. Fields left empty are shown as a single space by ShowReward.
CelebrationPopup::Caption CelebrationPopup::CaptionFor(const CelebrationReward& r,
                                                       const PlayerInfo& profile) {
    Caption c;
    switch (r.rewardType) {
    case Type::coins:
        break; // the count-up fills it
    case Type::powerup:
        if (const Upgrade* u = Upgrades::Find(r.powerupType)) {
            c.big = std::to_string(r.amount) + "x " + engine::Strings::Get(u->name);
            if (!u->mysteryBoxDescription.empty()) c.sub = engine::Strings::Get(u->mysteryBoxDescription);
        } else {
            c.big = std::to_string(r.amount) + "x " + std::string(engine::EnumName(r.powerupType));
        }
        break;
    case Type::symbol: {
        // symbolName is the token's model; the player reads the character's name.
        const std::string name = CharacterName(r.characterType);
        c.big = "x " + std::to_string(r.amount) + " " + name;
        // Tokens still missing once this reward is added: with a price of 50, 30 collected and 5
        // in the reward, 15 are left. Zero or a negative result means the character is complete,
        // and the unlock text is chosen.
        const int left =
            Characters::GetPrice(r.characterType) - profile.GetCollectedSymbols(r.characterType) - r.amount;
        c.sub = left >= 1
                    ? CelebrationText("CELEBRATION_POPUP_COLLECT_MORE_TOKENS", {std::to_string(left), name})
                    : CelebrationText("CELEBRATION_POPUP_YOU_UNLOCKED_TROPHY", {name});
        break;
    }
    case Type::keys:
        c.big =
            CelebrationText(r.amount >= 2 ? "CELEBRATION_POPUP_KEYS_AMOUNT" : "CELEBRATION_POPUP_KEY_AMOUNT",
                            {std::to_string(r.amount)});
        break;
    case Type::specialHelm: {
        std::string what;
        // A helmet with a power is announced by the name of that power. With no power, or an empty
        // power name, the helmet's own name is used instead.
        if (r.helmPower != HelmAbility::None) what = HelmetThemes::GetHelmPowerName(r.helmType, r.helmPower);
        if (what.empty())
            if (const Helmets::Helm* h = Helmets::Find(r.helmType)) what = engine::Strings::Get(h->name);
        c.big = CelebrationText("CELEBRATION_POPUP_BOARD_UNLOCK", {what});
        break;
    }
    case Type::character: {
        // The character's name is only the default; a theme with a title of its own replaces it,
        // so an outfit is announced by its title.
        std::string what = CharacterName(r.characterType);
        if (const CharacterTheme* t =
                CharacterThemes::GetThemeForCharacter(r.characterType, r.characterThemeIndex);
            t && !t->title.empty())
            what = engine::Strings::Get(t->title);
        c.big = CelebrationText("CELEBRATION_POPUP_CHARACTER_UNLOCK", {what});
        break;
    }
    default:
        break;
    }
    return c;
}

// ---- Setup ----

ITasksManager& CelebrationPopup::Tasks() const {
    // A shared do-nothing object stands in when there is no controller, which lets callers use the
    // result without a null check. Sound() does the same, and also covers a controller without a
    // sound manager.
    static NullTasksManager none;
    return controller() ? controller()->Tasks() : none;
}

ISoundManager& CelebrationPopup::Sound() const {
    static NullSoundManager none;
    return controller() && controller()->sound ? *controller()->sound : none;
}

// Resolves the widgets and records the resting values that later code returns to. It must run
// before the first Show, as the bob height and backdrop opacity are read here while nothing has
// moved or faded them.
void CelebrationPopup::Init() {
    engine::Transform& root = transform();
    openButton = FindButton("OpenButton");
    continueButton = FindButton("ContinueButton");
    if (engine::Transform* t = root.Find("Slot")) slot_ = t->gameObject()->GetComponent<engine::UIWidget>();
    container_ = Child<engine::UISprite>(root, "Slot/Container");
    rewardIcon_ = Child<engine::UISprite>(root, "Slot/Reward");
    // The same object is looked up twice: glow_ switches it on and off, while glowRays_ gives
    // access to its colour.
    glow_ = Child<engine::UIWidget>(root, "Slot/Glow");
    glowRays_ = Child<engine::UISprite>(root, "Slot/Glow");
    caption_ = Child<engine::UIWidget>(root, "Caption");
    bigLabel = Child<engine::UILabel>(root, "Caption/Big");
    subLabel = Child<engine::UILabel>(root, "Caption/Sub");
    jackpotCaption_ = Child<engine::UIWidget>(root, "Jackpot");
    jackpotBigLabel = Child<engine::UILabel>(root, "Jackpot/Big");
    jackpotSubLabel = Child<engine::UILabel>(root, "Jackpot/Sub");
    tapLabel = Child<engine::UILabel>(root, "Tap");
    if (engine::Transform* t = root.Find("NewHighScore")) {
        newHighScore_ = t->gameObject()->GetComponent<NewHighScoreHandler>();
        if (newHighScore_) {
            newHighScore_->title = Child<engine::UILabel>(*t, "Title");
            newHighScore_->score = Child<engine::UILabel>(*t, "Score");
        }
    } else {
        engine::Log::Error("NewHighScoreHandler not set in CelebrationPopup");
    }
    // Bob offsets the slot from this height and brings it back to it, so it must be taken while
    // the slot is at rest.
    if (slot_) bobBase_ = slot_->position.y;
    backdrop_ = GetComponent<engine::UIPanel>();
    if (backdrop_) backdropAlpha_ = backdrop_->color.w;
    if (openButton) openButton->onClick.Add([this] { OnReleased(); });
    if (continueButton)
        continueButton->onClick.Add([this] {
            // A tap counts only while ShowReward is waiting for it; earlier taps are dropped, not
            // saved up to skip the coming wait.
            if (isWaitingForInput) skipWaitBackButtonPressed = true;
        });
}

// The time scale is saved before it is forced to 1, because Hide puts the saved value back. Setup
// comes last and may ask the controller to close the popup straight away if nothing is queued.
void CelebrationPopup::Show() {
    UIBaseScreen::Show();
    timeScaleBeforeCelebrationPopup = engine::Time::timeScale();
    engine::Time::SetTimeScale(1.0f);
    if (glow_) glow_->gameObject()->SetActive(false);
    SetupCelebrationScreen();
}

// Sequences are stopped first, so none of them goes on to change the time scale after it has been
// restored. This also discards any reward animation still in flight.
void CelebrationPopup::Hide() {
    StopAllCoroutines();
    UIBaseScreen::Hide();
    engine::Time::SetTimeScale(timeScaleBeforeCelebrationPopup);
    stage = Stage::Done;
}

// An index outside the list is simply not two-step, so callers may ask without checking the range
// first.
bool CelebrationPopup::IsTwoStep(int index) const {
    return index >= 0 && index < static_cast<int>(rewardsToUnlock.size()) &&
           IsChestOrigin(rewardsToUnlock[static_cast<size_t>(index)].origin);
}

// Begins a batch, both on Show and when FinishOpening finds more rewards queued. The rewards are
// copied into rewardsToUnlock, so currentReward keeps pointing at the right entry while
// RewardManager is told of each payment. All the input flags are cleared here, since a leftover
// celebrationHasStarted would make OnReleased return without starting anything.
void CelebrationPopup::SetupCelebrationScreen() {
    rewardsToUnlock = RewardManager::GetRewardsToUnlockForCelebration();
    for (const CelebrationReward& r : rewardsToUnlock)
        if (r.origin == Origin::SuperChest) PlayerInfo::Instance().willShowSMBAfterDailyChallenge = false;
    currentReward = 0;
    celebrationHasStarted = isFingerPressed = stopIdleAnim = maySetTimeScale = false;
    isWaitingForInput = skipWaitBackButtonPressed = false;
    ClearRewardObjects();
    if (rewardsToUnlock.empty()) {
        anotherReward = false;
        EnableOpen(false);
        stage = Stage::Done;
        if (controller()) controller()->ClosePopup(*this);
        return;
    }
    anotherReward = rewardsToUnlock.size() > 1;
    if (tapLabel) tapLabel->alpha = 0.0f;
    SetGlow(0.0f);
    PlaceContainer(0);
    UpdateGui(rewardsToUnlock.front());
    // A chest stays closed and bobs until the player opens it. Any other reward goes directly
    // through OnReleased, as if it had just been opened.
    if (IsTwoStep(0)) {
        if (tapLabel) {
            tapLabel->SetKey("CELEBRATION_POPUP_OPEN");
            tapLabel->alpha = 1.0f;
        }
        stage = Stage::Closed;
        bob_ = StartCoroutine(Bob());
    } else {
        OnReleased();
    }
}

// Shows the closed chest at rest for a two-step reward and hides the container otherwise. Sprite,
// scale, position and alpha are all set again because the previous opening changed the sprite and
// moved the chest off screen.
void CelebrationPopup::PlaceContainer(int index) {
    if (!container_) return;
    if (!IsTwoStep(index)) {
        container_->gameObject()->SetActive(false);
        return;
    }
    const Origin o = rewardsToUnlock[static_cast<size_t>(index)].origin;
    container_->gameObject()->SetActive(true);
    container_->sprite = o == Origin::SuperChest ? "icon_superchest" : "icon_chest";
    container_->scale = o == Origin::ChestMini ? boxScale * 0.7f : boxScale;
    container_->position = {0.0f, 0.0f};
    container_->alpha = 1.0f;
}

void CelebrationPopup::EnableOpen(bool on) {
    if (!openButton) return;
    // A disabled button would still swallow the taps over the chest that mean "continue".
    openButton->interactable = on;
    openButton->gameObject()->SetActive(on);
}

void CelebrationPopup::UpdateGui(const CelebrationReward& r) {
    EnableOpen(IsChestOrigin(r.origin));
}

engine::Sequence CelebrationPopup::Bob() {
    // A random starting phase, so the bob does not begin at the same height each time.
    float t = engine::Random::Range(0.0f, 6.0f);
    while (slot_) {
        if (stopIdleAnim) {
            // Back to rest at a steady speed, then the bob is over.
            const float y = slot_->position.y;
            // At 20 points per second the largest offset of 10 points takes half a second to undo.
            // Once the rest is no larger than one step it snaps to the base, which prevents it
            // from overshooting back and forth.
            const float step = kBobReturnSpeed * engine::Time::deltaTime();
            if (std::abs(y - bobBase_) <= step) {
                slot_->position.y = bobBase_;
                break;
            }
            slot_->position.y = y + (y < bobBase_ ? step : -step);
        } else {
            t += engine::Time::deltaTime();
            slot_->position.y = bobBase_ + kBobHeight * std::sin(2.0f * t);
        }
        co_await engine::NextFrame();
    }
    bob_ = 0;
}

// ---- Opening ----

void CelebrationPopup::OnPressed() {
    // Update calls this on every frame the button is held, so the flag lets only the first one
    // through until FinishOpening or a new batch clears it.
    if (isFingerPressed) return;
    isFingerPressed = true;
    stopIdleAnim = true;
    // The chest squashes under the finger (its "down").
    if (IsTwoStep(currentReward) && container_) container_->scale = boxScale * 0.92f;
}

// The single way into ShowReward, reached from the button, the keys, a focus change and rewards
// without a chest. The guard makes repeated calls harmless: without it two sequences could run for
// the same reward.
void CelebrationPopup::OnReleased() {
    if (celebrationHasStarted) return;
    stopIdleAnim = true;
    EnableOpen(false);
    // The hint may still read as the open or the continue prompt here; either way it fades from
    // its present opacity, and a hint already at zero is left alone.
    if (tapLabel && tapLabel->alpha > 0.0f) StartCoroutine(Fade(*tapLabel, tapLabel->alpha, 0.0f, 0.5f));
    celebrationHasStarted = true;
    reward_ = StartCoroutine(ShowReward(currentReward));
}

// If focus was lost in the middle of a press, the release may never arrive. Coming back is then
// treated as the release, so the chest does not stay squashed and unopened.
void CelebrationPopup::OnApplicationFocus(bool focused) {
    if (focused && isFingerPressed && !celebrationHasStarted) OnReleased();
}

// The speed-up holds until ShowReward sets the scale back to 1 just before it waits for the tap.
void CelebrationPopup::SkipNow() {
    if (maySetTimeScale) engine::Time::SetTimeScale(4.0f);
}

void CelebrationPopup::Update() {
    if (!isActive()) return;
    if (openButton && openButton->interactable && openButton->isPressed()) OnPressed();
    const ControlBindings& bind =
        controller() ? controller()->Options().Bindings() : ControlBindings::Defaults();
    const bool back = bind.BackPressed();
    const bool confirm = bind.ConfirmPressed();
    if (!back && !confirm) return;
    // The order of these cases matters: a closed chest is opened first, then a pending wait is
    // ended, and only then is a running animation sped up. While the next chest slides in, the
    // open button is off and the other two flags are false, so the keys do nothing.
    if (openButton && openButton->interactable && stage == Stage::Closed) {
        OnPressed();
        OnReleased();
    } else if (isWaitingForInput) {
        skipWaitBackButtonPressed = true;
    } else if (maySetTimeScale) {
        SkipNow();
    }
}

// ---- Reward sequence ----

engine::Sequence CelebrationPopup::TweenScale(engine::UIWidget& w, float from, float to, float seconds) {
    // Eases in and out along a cosine: halfway through, a scale going from 0.4 to 1.0 stands at
    // 0.7. The exact end value is written after the loop, since the last frame seldom lands on it.
    // With zero seconds the loop is skipped, so there is no division by zero. The widget must
    // outlive the sequence, as it is held by reference.
    for (float e = 0.0f; e < seconds; e += engine::Time::deltaTime()) {
        const float f = std::clamp(e / seconds, 0.0f, 1.0f);
        w.scale = from + (to - from) * (1.0f - std::cos(3.14159265f * f)) * 0.5f;
        co_await engine::NextFrame();
    }
    w.scale = to;
}

engine::Sequence CelebrationPopup::TweenMove(engine::UIWidget& w, engine::Vector2 from, engine::Vector2 to,
                                             float seconds) {
    for (float e = 0.0f; e < seconds; e += engine::Time::deltaTime()) {
        const float f = std::clamp(e / seconds, 0.0f, 1.0f);
        // The same curve as in TweenScale, since sin(x - pi/2) equals -cos(x); k runs from 0 to 1
        // and is slowest at both ends.
        const float k = (std::sin((f - 0.5f) * 3.14159265f) + 1.0f) * 0.5f;
        w.position = from + (to - from) * k;
        co_await engine::NextFrame();
    }
    w.position = to;
}

engine::Sequence CelebrationPopup::TweenGlow(float from, float to, float seconds) {
    // Linear in brightness and sent through SetGlow, so the clamping and the link between colour
    // and opacity stay in one place.
    for (float e = 0.0f; e < seconds; e += engine::Time::deltaTime()) {
        SetGlow(from + (to - from) * std::clamp(e / seconds, 0.0f, 1.0f));
        co_await engine::NextFrame();
    }
    SetGlow(to);
}

engine::Sequence CelebrationPopup::Fade(engine::UIWidget& w, float from, float to, float seconds) {
    for (float e = 0.0f; e < seconds; e += engine::Time::deltaTime()) {
        w.alpha = from + (to - from) * std::clamp(e / seconds, 0.0f, 1.0f);
        co_await engine::NextFrame();
    }
    w.alpha = to;
}

void CelebrationPopup::SetGlow(float brightness) {
    // Black to white: the rays are drawn over the dark backdrop, so black is as good as gone.
    if (glowRays_) {
        const float b = std::clamp(brightness, 0.0f, 1.0f);
        glowRays_->color = engine::Color(1.0f, 0.93f, 0.6f, 1.0f) * b;
        // Opacity is set on its own after the colour is scaled, so at full brightness the rays
        // reach 0.55 rather than being opaque.
        glowRays_->color.w = b * 0.55f;
    }
}

void CelebrationPopup::ShowRewardObject(const CelebrationReward& r) {
    if (!rewardIcon_) return;
    rewardIcon_->gameObject()->SetActive(true);
    rewardIcon_->sprite = RewardIcon(r);
    rewardIcon_->position = {0.0f, 0.0f};
    // White first, so the tint of an earlier reward does not carry over to one that has no theme
    // colour.
    rewardIcon_->color = engine::Colors::white;
    if (r.rewardType == Type::symbol || r.rewardType == Type::character)
        if (const CharacterTheme* t = CharacterThemes::GetThemeForCharacter(r.characterType, 1))
            rewardIcon_->color = engine::Color(t->buttonBgColor.r / 255.0f, t->buttonBgColor.g / 255.0f,
                                               t->buttonBgColor.b / 255.0f, 1.0f);
    // Only the starting size; ShowReward grows the icon from here, or sets its end size at once
    // for unlocks and new bests.
    rewardIcon_->scale = IsJackpot(r) ? rewardStartScaleJackpot : rewardStartScale;
}

// Undoes what ShowReward put on screen, both before a batch and after each reward. Models are
// deactivated only if this popup showed one, and the backdrop gets back the opacity recorded in
// Init.
void CelebrationPopup::ClearRewardObjects() {
    if (rewardIcon_) rewardIcon_->gameObject()->SetActive(false);
    if (showingModel_ && controller()) controller()->Models().DeactivateModels();
    showingModel_ = false;
    if (backdrop_) backdrop_->color.w = backdropAlpha_;
    if (caption_) caption_->alpha = 0.0f;
    if (jackpotCaption_) jackpotCaption_->gameObject()->SetActive(false);
    if (newHighScore_) newHighScore_->gameObject()->SetActive(false);
    if (bigLabel) bigLabel->SetText(" ");
    if (subLabel) subLabel->SetText(" ");
}

engine::Sequence CelebrationPopup::ShowReward(int index) {
    // Taken by value because the sequence is suspended many times; a reference would depend on the
    // vector staying untouched throughout.
    const CelebrationReward r = rewardsToUnlock[static_cast<size_t>(index)];
    PlayerInfo& p = PlayerInfo::Instance();
    stage = Stage::Opening;
    if (r.origin == Origin::Chest) p.stats().Add(Stat::ChestesOpened, 1);
    if (glow_) glow_->gameObject()->SetActive(true);
    const bool unlock = r.origin == Origin::CharacterUnlock || r.origin == Origin::HelmetUnlock;
    // Rewards from any other origin take the animated branch below, where those without a chest
    // just skip the container steps.
    const bool plain = unlock || r.origin == Origin::NewHighScore;
    ShowRewardObject(r);
    Sound().SetLoopState(plain ? LoopType::unlock : LoopType::chestopen);
    Sound().BackgroundSoundChange(false);
    if (plain) {
        // An unlock or a new best: shown whole at once, straight to its caption.
        if (rewardIcon_) rewardIcon_->scale = rewardEndScale;
        if (r.origin == Origin::CharacterUnlock && controller()) {
            // The runner itself, in the outfit just unlocked, through a lighter backdrop.
            controller()->Models().ShowCharacter(r.characterType, r.characterThemeIndex);
            if (rewardIcon_) rewardIcon_->gameObject()->SetActive(false);
            if (backdrop_) backdrop_->color.w = 0.85f;
            showingModel_ = true;
        }
        if (r.origin == Origin::NewHighScore && newHighScore_) {
            newHighScore_->gameObject()->SetActive(true);
            newHighScore_->StartCoroutine(newHighScore_->Run(p.highestScore()));
        }
        SetGlow(1.0f);
    } else {
        const bool twoStep = IsTwoStep(index);
        if (twoStep && container_) {
            // The lid springs ("up"); the reward rises once it is half open.
            container_->sprite = "icon_chest_open";
            container_->scale = boxScale;
            co_await engine::WaitSeconds(0.25f);
        }
        // From here until the wait for the tap a key press may speed things up. Plain rewards
        // never set this, so their short display keeps its normal pace.
        maySetTimeScale = true;
        const bool jackpot = IsJackpot(r);
        if (jackpot) stage = Stage::Jackpot;
        if (rewardIcon_) {
            StartCoroutine(TweenScale(*rewardIcon_, rewardIcon_->scale,
                                      jackpot ? rewardEndScaleJackpot : rewardEndScale, 2.0f));
            if (jackpot)
                StartCoroutine(TweenMove(*rewardIcon_, rewardIcon_->position, jackpotPosition, 1.0f));
        }
        if (twoStep && container_)
            StartCoroutine(TweenMove(*container_, container_->position, outOfScreenPosition, 0.7f));
        // These waits are matched to the tweens. Growth takes 2 s, while the glow starts at 0.5 s
        // and lasts 1.5 s, so both finish at the 2 s mark. The caption is set after 0.5 + 1.3 =
        // 1.8 s, just before that.
        co_await engine::WaitSeconds(0.5f);
        StartCoroutine(TweenGlow(0.0f, 1.0f, 1.5f));
        co_await engine::WaitSeconds(1.3f);
    }

    // Caption.
    const Caption c = CaptionFor(r, p);
    if (bigLabel) bigLabel->SetText(c.big.empty() ? " " : c.big);
    if (subLabel) subLabel->SetText(c.sub.empty() ? " " : c.sub);
    if (r.rewardType == Type::symbol) Tasks().PlayerDidThis(TaskTarget::Symbols, r.amount, -1);
    // A new best is left without this caption, as its text comes from the NewHighScoreHandler
    // labels.
    if (caption_ && r.rewardType != Type::highscore) StartCoroutine(Fade(*caption_, 0.0f, 1.0f, 0.2f));
    co_await engine::WaitSeconds(0.5f);

    if (r.rewardType == Type::coins) {
        // Coins are banked by the count-up itself, at its start; the PayoutReward call further
        // down finds them already paid.
        StartCoroutine(CountUpCoins(r, IsMegaJackpot(r)));
        co_await engine::WaitSeconds(2.5f);
    } else if (!unlock) {
        co_await engine::WaitSeconds(1.0f);
    }

    StartCoroutine(TweenGlow(1.0f, 0.0f, 0.5f));
    PayoutReward(r);
    stage = Stage::Payout;
    if (!unlock) co_await engine::WaitSeconds(1.0f);

    if (tapLabel) {
        tapLabel->SetKey("CELEBRATION_POPUP_CONTINUE");
        StartCoroutine(Fade(*tapLabel, 0.0f, 1.0f, 0.5f));
    }
    // Speeding up is switched off before the scale is reset, so no later key press can leave the
    // popup waiting at four times the speed.
    maySetTimeScale = false;
    engine::Time::SetTimeScale(1.0f);
    isWaitingForInput = true;
    stage = Stage::Waiting;
    // Cleared right before the wait, so only a tap or key press made from now on can end it.
    skipWaitBackButtonPressed = false;
    co_await engine::WaitUntil([this] { return skipWaitBackButtonPressed; });
    skipWaitBackButtonPressed = false;
    isWaitingForInput = false;
    ClearRewardObjects();
    if (container_) container_->gameObject()->SetActive(false);
    // The id is dropped first because FinishOpening may start the next ShowReward and store a new
    // one in reward_.
    reward_ = 0;
    FinishOpening();
}

// ---- Captions and count-up ----

engine::Sequence CelebrationPopup::CountUpCoins(CelebrationReward reward, bool megaJackpot) {
    PlayerInfo& p = PlayerInfo::Instance();
    // The coins and the queue change in one save: a kill from here on finds the coins banked and
    // the chest gone, never both or neither.
    engine::Log::Info("Coins granted: ", reward.amount, " reward ", reward.Uid);
    p.SetAmountOfCoins(p.amountOfCoins() + reward.amount);
    RewardManager::RewardPayedOut(reward);
    p.SaveIfDirty();
    // Marks this entry as paid, which makes PayoutReward skip its granting step for it.
    paidIndex_ = currentReward;
    // The count lasts longer for larger amounts: 1.5 s near zero, 2.75 s for 50000 coins and 4 s
    // from 100000 upwards.
    const float T =
        1.5f + (4.0f - 1.5f) * std::clamp(static_cast<float>(reward.amount) / 100000.0f, 0.0f, 1.0f);
    co_await engine::WaitSeconds(0.5f);
    if (megaJackpot) {
        if (caption_) caption_->alpha = 0.0f;
        if (jackpotCaption_) jackpotCaption_->gameObject()->SetActive(true);
        if (jackpotSubLabel) jackpotSubLabel->SetKey("CELEBRATION_LABEL_TEMPLATE_MEGA_JACKPOT");
    }
    float f = 0.0f;
    for (bool first = true;; first = false) {
        // A mega jackpot counts for one frame, then jumps to the whole amount.
        f = megaJackpot && !first ? 1.0f : f + engine::Time::deltaTime() / T;
        const int shown = GameOverScreen::CountAt(0, reward.amount, f);
        const std::string text = CelebrationText("CELEBRATION_POPUP_COINS_AMOUNT", {FormatThousands(shown)});
        if (engine::UILabel* l = megaJackpot ? jackpotBigLabel : bigLabel) l->SetText(text);
        if (f >= 1.0f) break;
        co_await engine::NextFrame();
    }
    Tasks().PlayerDidThis(TaskTarget::EarnCoin, reward.amount, -1);
}

// ---- Payout ----

void CelebrationPopup::PayoutReward(const CelebrationReward& reward) {
    PlayerInfo& p = PlayerInfo::Instance();
    // Grants the reward unless paidIndex_ says this entry was already paid. Granting, reporting to
    // RewardManager and saving follow one another without a suspension, so no frame passes between
    // them.
    if (paidIndex_ != currentReward) {
        switch (reward.rewardType) {
        case Type::keys:
            p.SetAmountOfKeys(p.amountOfKeys() + reward.amount);
            break;
        case Type::symbol:
            p.CollectSymbol(reward.characterType, reward.amount);
            break;
        case Type::powerup:
            p.IncreaseUpgradeAmount(reward.powerupType, reward.amount);
            break;
        default:
            break; // coins came with the count-up; unlocks happened at purchase
        }
    }
    // Coins reach this call a second time, after the one in CountUpCoins.
    RewardManager::RewardPayedOut(reward);
    p.SaveIfDirty();
    paidIndex_ = currentReward;
    ++rewardsPaidOut;
}

// ---- Finishing ----

void CelebrationPopup::FinishOpening() {
    celebrationHasStarted = false;
    isFingerPressed = false;
    stopIdleAnim = false;
    // Needed because indices are reused: a new batch starts at 0 again, and a leftover 0 here
    // would make PayoutReward skip its first reward.
    paidIndex_ = -1;
    if (anotherReward) {
        engine::Time::SetTimeScale(1.0f);
        ++currentReward;
        // Says whether yet another reward follows the one just selected. With three rewards it is
        // still true at index 1 and turns false at index 2.
        if (currentReward + 1 >= static_cast<int>(rewardsToUnlock.size())) anotherReward = false;
        const CelebrationReward& next = rewardsToUnlock[static_cast<size_t>(currentReward)];
        UpdateGui(next);
        SetGlow(0.0f);
        if (!IsTwoStep(currentReward)) {
            if (container_) container_->gameObject()->SetActive(false);
            // Starts the next reward at once; this works only because celebrationHasStarted was
            // cleared above.
            OnReleased();
            return;
        }
        PlaceContainer(currentReward);
        // UpdateGui has just enabled the button for this chest; it is turned off again so the
        // chest cannot be opened while it is still sliding in.
        EnableOpen(false);
        if (container_) {
            // The next chest slides in from below, then waits to be opened.
            StartCoroutine(TweenMove(*container_, outOfScreenPosition, {0.0f, 0.0f}, 0.35f));
        }
        if (tapLabel) {
            tapLabel->SetKey("CELEBRATION_POPUP_OPEN");
            tapLabel->alpha = 1.0f;
        }
        stage = Stage::Closed;
        // The popup is passed as a parameter rather than captured: parameters are copied into the
        // coroutine's frame, whereas captures live in the temporary lambda, which is gone before
        // the wait ends. The delay equals the slide time, so the button and the bob begin once the
        // chest has arrived.
        StartCoroutine([](CelebrationPopup* self) -> engine::Sequence {
            co_await engine::WaitSeconds(0.35f);
            self->EnableOpen(true);
            self->bob_ = self->StartCoroutine(self->Bob());
        }(this));
        return;
    }
    EnableOpen(false);
    if (tapLabel) tapLabel->alpha = 0.0f;
    if (glow_) glow_->gameObject()->SetActive(false);
    stage = Stage::Done;
    // Rewards may have been queued while this batch was shown. They are taken as a new batch only
    // if the flag allows it; otherwise the popup closes and leaves them queued. The flag is
    // cleared only once the queue is empty.
    if (RewardManager::rewardsToUnlockCount() > 0 && RewardManager::canShowMultipleQueuedCelebrations) {
        SetupCelebrationScreen();
        return;
    }
    if (RewardManager::rewardsToUnlockCount() == 0) RewardManager::canShowMultipleQueuedCelebrations = false;
    if (controller()) controller()->ClosePopup(*this);
}

namespace {
// This constant exists for its initialiser, which registers both components during static
// initialisation. The strings are the names the fields are registered under, so renaming one also
// affects any data that refers to it.
const bool kCelebrationPopupRegistered = [] {
    engine::ComponentRegistry::Declare<CelebrationPopup>("CelebrationPopup")
        .Field("boxScale", &CelebrationPopup::boxScale)
        .Field("rewardStartScale", &CelebrationPopup::rewardStartScale)
        .Field("rewardStartScaleJackpot", &CelebrationPopup::rewardStartScaleJackpot)
        .Field("rewardEndScale", &CelebrationPopup::rewardEndScale)
        .Field("rewardEndScaleJackpot", &CelebrationPopup::rewardEndScaleJackpot)
        .Field("jackpotPosition", &CelebrationPopup::jackpotPosition)
        .Field("outOfScreenPosition", &CelebrationPopup::outOfScreenPosition);
    engine::ComponentRegistry::Declare<NewHighScoreHandler>("NewHighScoreHandler");
    return true;
}();
} // namespace

} // namespace game
