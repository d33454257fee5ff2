/*
 * Keeps one Live record per pair, matched by index: Preload makes the room, Awake fills in the
 * handles and subscribes to the volumes, and OnDestroy unsubscribes. After Awake, activation of
 * the track object runs Rewind, which poses the clips and moves the volumes, and deactivation runs
 * StopAll. Because live_ and the captured indices follow the order of pairs, reordering pairs
 * after Awake would mix up the volumes and their clips.
 */
#include "game/track/EvnetOrAnimationTrigger.h"

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/track/Track.h"

namespace game {

namespace {
// The run's pace; without a run (tools, tests without one) the clip plays at its own pace.
float MinSpeed() {
    const Track* t = Track::Instance();
    return t && t->speed ? t->speed->MinSpeed() : 0.0f;
}
float CurrentSpeed() {
    const Track* t = Track::Instance();
    return t && t->speed ? t->speed->CurrentSpeed() : 0.0f;
}
// Current pace over minimum pace: 150 over a minimum of 100 gives 1.5, so a 2 second clip takes
// 1.33 seconds. A minimum of 0 gives 1 and avoids the division.
float NormalizedSpeed() {
    const float min = MinSpeed();
    return min > 0.0f ? CurrentSpeed() / min : 1.0f;
}
} // namespace

void EvnetOrAnimationTrigger::Awake() {
    trackObject = TrackObject::FindOrAdd(*gameObject());
    listener_.Connect(
        *gameObject(), [this] { Rewind(); }, [this] { StopAll(); });
    engine::Animation* fallback = gameObject()->GetComponentInChildren<engine::Animation>(true);
    // Each entry is reset in place: its particle list keeps the room Preload made.
    live_.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        TriggerPair& pair = pairs[i];
        Live& live = live_[i];
        live.anim = {};
        live.trigger = {};
        live.collider = {};
        live.enterId = 0;
        // The fallback is written back into the pair and may itself be null; such a pair has no
        // clip to pose, but its sound and particles still play on entry.
        if (!pair.anim) pair.anim = fallback;
        live.anim = engine::Handle<engine::Animation>(pair.anim);
        live.trigger = engine::Handle<engine::GameObject>(pair.triggerObject);
        CaptureParticles(pair.pses, live.particles);
        engine::Collider* volume =
            pair.triggerObject ? pair.triggerObject->GetComponent<engine::Collider>() : nullptr;
        if (!volume) {
            engine::Log::Warning("EvnetOrAnimationTrigger on ", gameObject()->name, ": pair ", i,
                                 " has no trigger volume; it never plays");
            // The collider handle stays empty, so OnDestroy has nothing to unsubscribe for this
            // pair.
            continue;
        }
        live.collider = engine::Handle<engine::Collider>(volume);
        live.enterId = volume->onTriggerEnter.Add([this, i](engine::Collider& other) { OnEnter(i, other); });
        // Leaving the volume changes nothing.
    }
}

void EvnetOrAnimationTrigger::Preload() {
    live_.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        live_[i].particles.reserve(pairs[i].pses.size());
        // The volume's listener joins on the first wake; its list is made here, at load.
        if (pairs[i].triggerObject)
            if (auto* volume = pairs[i].triggerObject->GetComponent<engine::Collider>())
                volume->onTriggerEnter.Reserve();
    }
}

void EvnetOrAnimationTrigger::OnDestroy() {
    for (Live& live : live_)
        if (engine::Collider* c = live.collider.Get()) c->onTriggerEnter.Remove(live.enterId);
    live_.clear();
    listener_.Disconnect();
}

void EvnetOrAnimationTrigger::Rewind() {
    for (size_t i = 0; i < pairs.size() && i < live_.size(); ++i)
        RewindPair(pairs[i], live_[i]);
}

// A pair without a matching clip state leaves its volume where it stands.
void EvnetOrAnimationTrigger::RewindPair(const TriggerPair& pair, Live& live) {
    engine::Animation* anim = live.anim.Get();
    engine::AnimationState* state = anim ? anim->State(pair.animClip) : nullptr;
    if (!state) return;
    // Show frame 0, then hold it until the runner arrives.
    anim->Play(pair.animClip);
    state->enabled = true;
    state->time = 0.0f;
    anim->Sample();
    state->enabled = false;
    if (engine::GameObject* trigger = live.trigger.Get()) {
        engine::Vector3 p = trigger->transform().localPosition();
        // The clip's part uses the minimum speed because playback scales with pace: the runner
        // covers length times minimum speed while it plays, however fast the run. With a 2 second
        // clip, minimum 100, current 150 and delay 0.5, z is -(200 + 75) = -275. The delay's part
        // is fixed at the speed of the moment of laying.
        p.z = -(state->length() * MinSpeed() + CurrentSpeed() * pair.delay);
        trigger->transform().SetLocalPosition(p);
    }
}

void EvnetOrAnimationTrigger::StopAll() {
    for (Live& live : live_)
        if (engine::Animation* anim = live.anim.Get()) anim->Stop();
}

void EvnetOrAnimationTrigger::OnEnter(size_t index, engine::Collider& other) {
    if (index >= pairs.size() || index >= live_.size() || !other.CompareTag("Player")) return;
    const TriggerPair& pair = pairs[index];
    Live& live = live_[index];
    if (engine::Animation* anim = live.anim.Get()) {
        // The state is touched only after Play succeeds; a failed Play still lets the sound and
        // particles go.
        if (anim->Play(pair.animClip)) {
            engine::AnimationState* state = anim->State(pair.animClip);
            state->speed = NormalizedSpeed();
        }
    }
    if (pair.sound.Clip)
        if (Track* t = Track::Instance(); t && t->sound) t->sound->PlayAudioClip(pair.sound);
    PlayParticles(live.particles);
}

} // namespace game
