/*
 * Alternates two idle clips on a countdown. StartMenuIdle lets the animator choose the first clip
 * and sets left_ to the time it should hold; Update counts left_ down and, once it runs out,
 * cross-fades to the other clip and refills it. Update does nothing until StartMenuIdle has run.
 */
#include "game/content/MenuIdle.h"

#include "engine/anim/Animation.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/content/CharacterAnimator.h"

#include <algorithm>

namespace game {

namespace {
float Length(const CharacterAnimator* a, const char* clip) {
    const engine::AnimationState* s = a && a->animation ? a->animation->State(clip) : nullptr;
    return s ? s->length() : 0.0f;
}
} // namespace

void MenuIdle::Awake() {
    animator_ = GetComponent<CharacterAnimator>();
}

void MenuIdle::StartMenuIdle() {
    // Looked up here too, in case the idle is started before Awake has run.
    if (!animator_) animator_ = GetComponent<CharacterAnimator>();
    running_ = true;
    // The stage opens on either idle, picked by the animator (a death pose is put right first).
    if (animator_) animator_->PlayIdle();
    looking_ = animator_ && animator_->currentClip() == kLook;
    const float length = Length(animator_, looking_ ? kLook : kIdle);
    // A 3 s idle with idleRounds at 2 holds for 6 s; zero or negative rounds count as one.
    left_ = looking_ ? length : length * static_cast<float>(std::max(1, idleRounds));
}

void MenuIdle::StopMenuIdle() {
    running_ = false;
}

void MenuIdle::Update() {
    if (!running_ || !animator_ || !animator_->animation) return;
    left_ -= engine::Time::deltaTime();
    if (left_ > 0.0f) return;
    looking_ = !looking_;
    const char* next = looking_ ? kLook : kIdle;
    const float length = Length(animator_, next);
    if (length <= 0.0f) { // a clip missing from the data: stay on the one there is
        // Without kLook, the idle is kept for one more round before the next try; without kIdle,
        // the length is 0 and the switching stops.
        looking_ = !looking_;
        left_ = Length(animator_, kIdle);
        if (left_ <= 0.0f) running_ = false;
        return;
    }
    animator_->animation->Rewind(next);
    animator_->animation->CrossFade(next, fade);
    left_ = looking_ ? length : length * static_cast<float>(std::max(1, idleRounds));
}

namespace {
const bool kMenuIdleRegistered = engine::ComponentRegistry::Declare<MenuIdle>("MenuIdle")
                                     .Field("idleRounds", &MenuIdle::idleRounds)
                                     .Field("fade", &MenuIdle::fade);
}

} // namespace game
