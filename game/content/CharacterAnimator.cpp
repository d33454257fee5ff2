#include "game/content/CharacterAnimator.h"

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/run/Flypack.h"
#include "game/run/Game.h"

#include <algorithm>

// Sections: Set-up / Movement / Stumbles and deaths / Lifecycle / Helpers

namespace game {

using Dir = Character::OnChangeTrackDirection;
using HHit = Character::StumbleHorizontalHit;
using VHit = Character::StumbleVerticalHit;

// ---- Set-up ----

void CharacterAnimator::Awake() {
    if (!animation) animation = GetComponent<engine::Animation>();
    if (!character) character = gameObject()->GetComponentInParent<Character>();
    CaptureRestPose();
}

void CharacterAnimator::CaptureRestPose() {
    restPose_.clear();
    std::vector<engine::Transform*> stack(transform().children().begin(), transform().children().end());
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        restPose_.push_back({engine::Handle<engine::GameObject>(t->gameObject()), t->localPosition(),
                             t->localRotation(), t->localScale()});
        stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
}

void CharacterAnimator::RestoreRestPose() {
    // A clip still fading out would carry the part back off while the next one fades in.
    if (animation) animation->Stop();
    for (const RestPose& r : restPose_) {
        engine::GameObject* go = r.part.Get();
        if (!go) continue;
        go->transform().SetLocalPosition(r.position);
        go->transform().SetLocalRotation(r.rotation);
        go->transform().SetLocalScale(r.scale);
    }
}

void CharacterAnimator::OnEnable() {
    if (!character) character = gameObject()->GetComponentInParent<Character>();
    if (!animation) animation = GetComponent<engine::Animation>();
    links_.clear();
    if (character) {
        // This animator ends rolls itself, when the roll clip has played.
        character->endRollByClip = false;
        Character* c = character;
        links_.push_back(c->OnJump.Connect([this] { HandleJump(); }));
        links_.push_back(c->OnHangtime.Connect([this] { HandleHangtime(); }));
        links_.push_back(c->OnLanding.Connect([this](engine::Transform* t) { HandleLanding(t); }));
        links_.push_back(c->OnRoll.Connect([this] { HandleRoll(); }));
        links_.push_back(c->OnChangeTrack.Connect([this](Dir d) { HandleChangeTrack(d); }));
        links_.push_back(c->OnStumble.Connect([this](Character::StumbleType t, HHit h, VHit v,
                                                     std::string name) { HandleStumble(t, h, v, name); }));
        links_.push_back(c->OnFallIntoCliff.Connect([this] { HandleFallIntoCliff(); }));
        links_.push_back(c->OnEdgeBump.Connect([this](HHit h) {
            Fade(Pick(h == HHit::Left ? set.stumbleSideLeft : set.stumbleSideRight), kSideStumbleFade);
        }));
        links_.push_back(c->OnHitByTrain.Connect([this] { HandleHitByTrain(); }));
    }
    game_ = nullptr;
    flypackLinked_ = false;
    ConnectGame();
}

// The run controller may be created after the model: look again before the first frame.
void CharacterAnimator::Start() {
    if (restPose_.empty()) CaptureRestPose();
    ConnectGame();
}

void CharacterAnimator::ConnectGame() {
    if (game_) return;
    game_ = Game::Instance();
    if (!game_) return;
    links_.push_back(game_->OnIntroRun.Connect([this] { PlayIntroRun(); }));
    links_.push_back(game_->OnSpeedChanged.Connect([this](float) { SetRunSpeed(); }));
    LinkFlypack();
}

void CharacterAnimator::LinkFlypack() {
    if (flypackLinked_ || !game_ || !game_->flypack) return;
    flypackLinked_ = true;
    links_.push_back(game_->flypack->OnStart.Connect([this](bool) { HandleFlightStart(); }));
    links_.push_back(game_->flypack->OnStop.Connect([this] { HandleFlightEnd(); }));
}

void CharacterAnimator::Update() {
    // Both arrive a few frames after the runner in the main scene.
    if (!game_)
        ConnectGame();
    else if (!flypackLinked_)
        LinkFlypack();
    // The crash and its verdict come in one call, so by now a death has marked the run: a runner
    // still steered had the crash taken from it and must not lie there in the crash pose.
    if (crashHeld_) {
        crashHeld_ = false;
        if (RunGoesOn() && IsCrashClip(current_)) {
            SetRunSpeed();
            Fade(Pick(RunList()), kStumbleRunFade);
        }
    }
    // The ride starts and ends outside the runner's events (a pickup, the helmet's timer): step
    // onto the board, or off it, where the runner is just running; anything else hands back to
    // the right run clip when it ends.
    const bool riding = Helmet();
    if (riding == riding_) return;
    riding_ = riding;
    if (!IsRunClip(current_)) return;
    SetRunSpeed();
    Fade(Pick(RunList()), kRideFade);
}

void CharacterAnimator::OnDisable() {
    links_.clear();
    // Without the animator the run core's own roll timer takes over again.
    if (character) character->endRollByClip = true;
    game_ = nullptr;
    flypackLinked_ = false;
}

// ---- Movement ----

void CharacterAnimator::HandleJump() {
    if (Helmet() && !set.hoverJump.empty()) {
        const size_t i =
            set.hoverJump.size() > 1
                ? static_cast<size_t>(engine::Random::Range(0, static_cast<int>(set.hoverJump.size())))
                : 0;
        hoverHangtime_ = set.hoverJump[i].second;
        Fade(set.hoverJump[i].first, kJumpFade);
        return;
    }
    hoverHangtime_.clear();
    Fade(Pick(set.jump), kJumpFade);
}

void CharacterAnimator::HandleHangtime() {
    if (character && character->isRolling) return;
    if (Helmet() && !hoverHangtime_.empty())
        Fade(hoverHangtime_, kHangtimeFade);
    else
        Fade(Pick(set.hangtime), kHangtimeFade);
}

void CharacterAnimator::HandleLanding(engine::Transform*) {
    if (character && character->isRolling) return;
    if (Helmet()) {
        const bool high = character && character->height() > kGrindHeight;
        const std::string grindLand = high && !set.grind.empty() ? Pick(set.grind) + "_land" : std::string();
        if (grindLand.empty() || !Fade(grindLand, kHelmetLandFade)) Fade(Pick(set.land), kHelmetLandFade);
        QueueRun(kHelmetLandRunFade);
        return;
    }
    Fade(Pick(set.land), kLandFade);
    QueueRun(kLandRunFade);
}

void CharacterAnimator::HandleRoll() {
    rollClip_ = Pick(set.roll);
    // A roll right after the last finds its clip still fading out at its end: start it over, or
    // the wait below would end the new roll at once.
    if (animation && animation->State(rollClip_)) animation->Rewind(rollClip_);
    Fade(rollClip_, kRollFade);
    QueueRun(Helmet() ? kHelmetRollRunFade : kRollRunFade);
    if (rollWait_ && IsCoroutineRunning(rollWait_)) StopCoroutine(rollWait_);
    rollWait_ = StartCoroutine(EndRollWithClip(rollClip_));
}

engine::Sequence CharacterAnimator::EndRollWithClip(std::string clip) {
    co_await engine::WaitForClip(animation, clip, 1.0f);
    if (character && character->isRolling) character->EndRoll();
}

float CharacterAnimator::rollDuration() const {
    const std::string& name =
        rollClip_.empty() ? (set.roll.empty() ? rollClip_ : set.roll.front()) : rollClip_;
    const engine::AnimationState* s = animation ? animation->State(name) : nullptr;
    return s ? s->length() : 0.0f;
}

void CharacterAnimator::HandleChangeTrack(Dir dir) {
    if (character && !character->IsGrounded.Get()) return;
    Fade(Pick(dir == Dir::Left ? set.dodgeLeft : set.dodgeRight), kDodgeFade);
    QueueRun(kDodgeRunFade);
}

void CharacterAnimator::BackToRunning() {
    SetRunSpeed();
    Fade(Pick(RunList()), kBackToRunFade);
}

// ---- Stumbles and deaths ----

void CharacterAnimator::HandleStumble(Character::StumbleType type, HHit h, VHit v,
                                      const std::string& colliderName) {
    // The event comes before the character marks itself stumbling: already stumbling means this
    // is the second stumble, which kills.
    if (character && character->isStumbling) {
        Fade(Pick(set.stumbleDeath), kStumbleDeathFade);
        return;
    }
    if (type == Character::StumbleType::Bush || colliderName == "lightSignal" || colliderName == "powerbox") {
        Fade(Pick(set.stumbleMix), kStumbleMixFade);
        QueueRun(kStumbleRunFade);
        return;
    }
    switch (h) {
    case HHit::Left:
        Fade(Pick(set.stumbleSideLeft), kSideStumbleFade);
        break;
    case HHit::Right:
        Fade(Pick(set.stumbleSideRight), kSideStumbleFade);
        break;
    case HHit::LeftCorner:
        Fade(Pick(set.stumbleCornerLeft), kCornerStumbleFade);
        break;
    case HHit::RightCorner:
        Fade(Pick(set.stumbleCornerRight), kCornerStumbleFade);
        break;
    case HHit::Center:
        // Head and chest height are front crashes: a critical hit follows and the clip holds.
        if (v == VHit::Upper) {
            crashHeld_ = Fade(Pick(set.hitUpper), kHitUpperFade);
            return;
        }
        if (v == VHit::Middle) {
            crashHeld_ = Fade(Pick(set.hitMid), kHitMidFade);
            return;
        }
        Fade(Pick(set.stumble), kLowStumbleFade);
        break;
    }
    QueueRun(kStumbleRunFade);
}

void CharacterAnimator::HandleFallIntoCliff() {
    Fade(Pick(set.fall), kFallFade);
}

void CharacterAnimator::HandleHitByTrain() {
    Fade(Pick(set.hitMoving), kHitMovingFade);
}

void CharacterAnimator::HandleFlightStart() {
    Fade(Pick(set.hover), kHoverFade);
}

void CharacterAnimator::HandleFlightEnd() {
    // Dropping back to the track: the landing's own reaction takes it from here.
    Fade(Pick(set.hangtime), kFlightEndFade);
}

// ---- Lifecycle ----

void CharacterAnimator::PlayIntroRun() {
    RestoreRestPose();
    SetRunSpeed();
    Fade(Pick(set.introRun), kIntroFade);
    QueueRun(kLandRunFade);
}

void CharacterAnimator::PlayIdle(const std::string& name) {
    RestoreRestPose();
    const std::string& clip = name.empty() ? Pick(set.idle) : name;
    if (animation && animation->State(clip)) animation->Play(clip);
    current_ = clip;
}

// ---- Helpers ----

const std::string& CharacterAnimator::Pick(const std::vector<std::string>& list) const {
    static const std::string none;
    if (list.empty()) return none;
    // A single choice takes no number from the game's random stream.
    if (list.size() == 1) return list.front();
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

const std::vector<std::string>& CharacterAnimator::RunList() const {
    return Helmet() && !set.hoverRun.empty() ? set.hoverRun : set.run;
}

bool CharacterAnimator::IsRunClip(const std::string& clip) const {
    for (const auto* list : {&set.run, &set.hoverRun})
        if (std::find(list->begin(), list->end(), clip) != list->end()) return true;
    return false;
}

bool CharacterAnimator::Fade(const std::string& clip, float fade) {
    if (!animation || clip.empty()) return false;
    // Unknown names are logged once by the Animation and ignored.
    if (!animation->CrossFade(clip, fade)) return false;
    current_ = clip;
    return true;
}

void CharacterAnimator::QueueRun(float fade) {
    if (!animation) return;
    SetRunSpeed();
    animation->CrossFadeQueued(Pick(RunList()), fade);
}

bool CharacterAnimator::IsCrashClip(const std::string& clip) const {
    for (const auto* list : {&set.hitUpper, &set.hitMid})
        if (std::find(list->begin(), list->end(), clip) != list->end()) return true;
    return false;
}

bool CharacterAnimator::RunGoesOn() const {
    if (runGoesOn) return runGoesOn();
    return game_ && game_->IsInGame.Get() && !game_->isDead && game_->characterState() != nullptr;
}

bool CharacterAnimator::Helmet() const {
    if (helmetActive) return helmetActive();
    return character && character->contracts().attachment->IsActive(AttachmentKind::helmet);
}

float CharacterAnimator::RunSpeed() const {
    if (runSpeed) return runSpeed();
    const float s = game_ ? game_->NormalizedGameSpeed() : 0.0f;
    return s > 0.0f ? s : 1.0f;
}

void CharacterAnimator::SetRunSpeed() {
    if (!animation) return;
    const float s = RunSpeed();
    for (const auto* list : {&set.run, &set.hoverRun})
        for (const std::string& name : *list)
            if (engine::AnimationState* st = animation->State(name)) st->speed = s;
}

} // namespace game
