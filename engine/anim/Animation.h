#pragma once
// The clip player of a rigid hierarchy. Each clip added to an Animation has one AnimationState
// (time, speed, weight, enabled). Play switches to a clip at once, CrossFade blends to it over
// a fade time, PlayQueued / CrossFadeQueued start a clip when the current one ends.
//
// Every playing Animation advances once per frame, after the background sequences, by the
// scaled frame time, and applies its blended pose. A clip started during the frame shows its
// first pose that same frame and starts advancing in the next one.

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/sequence/Sequence.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Animation;

class AnimationState {
public:
    const std::string& name() const { return name_; }
    const AnimationClip& clip() const { return *clip_; }
    /// Seconds of the clip (its last key).
    float length() const { return clip_->length(); }
    /// time / length: 0.5 is half played; past 1 once a looping clip has gone round.
    float normalizedTime() const { return length() > 0.0f ? time / length() : 1.0f; }
    void SetNormalizedTime(float t) { time = t * length(); }

    float time = 0.0f;    ///< seconds played, scaled by speed
    float speed = 1.0f;   ///< playback rate (2 plays twice as fast)
    float weight = 0.0f;  ///< blend weight among the playing states
    bool enabled = false; ///< playing; a state that is not enabled adds nothing to the pose
    WrapMode wrapMode = WrapMode::Once;

private:
    friend class Animation;
    struct Fade {
        bool active = false;
        bool fresh = false; // started since the last step: does not advance in its first step
        bool stopAtEnd = false;
        float from = 0.0f, to = 0.0f, elapsed = 0.0f, length = 0.0f;
    };
    std::string name_;
    std::shared_ptr<const AnimationClip> clip_;
    std::vector<int> channelOf_; // per curve of the clip: the Animation's channel, -1 if unbound
    // Per curve: the last angles sampled and their rotation, signed to the rest pose's side. A
    // bone held still (or a curve between equal keys) gives the same angles frame after frame,
    // and their rotation costs three sines and cosines.
    struct LastRotation {
        Vector3 angles{0.0f};
        Vector4 rotation{0.0f};
        bool known = false;
    };
    mutable std::vector<LastRotation> lastRotation_;
    bool bound_ = false;
    bool fresh_ = false; // started since the last step: shows its current time before advancing
    Fade fade_;
    // Time is summed in double so that a clip ends on the frame its length says; `time` mirrors
    // it, and a value written to `time` from outside is picked up on the next step.
    double clock_ = 0.0;
    float mirrored_ = 0.0f;
    void SetClock(double t) {
        clock_ = t;
        time = mirrored_ = static_cast<float>(t);
    }
    double Clock() {
        if (time != mirrored_) SetClock(time);
        return clock_;
    }
};

class Animation : public Behaviour {
public:
    // ---- Scene data ----
    std::vector<std::string> clips; ///< clip names under data/Animations, loaded when created
    std::string clip;               ///< the default clip (Play() without a name); loaded too
    bool playAutomatically = true;  ///< play the default clip whenever the component is enabled

    /// Adds (or replaces) the clip under `name`, or under the clip's own name.
    AnimationState* AddClip(std::shared_ptr<const AnimationClip> c, const std::string& name);
    AnimationState* AddClip(std::shared_ptr<const AnimationClip> c) {
        return c ? AddClip(c, c->name) : nullptr;
    }
    /// The state of a clip, or nullptr (quietly) when there is none of that name.
    AnimationState* State(const std::string& name);
    const AnimationState* State(const std::string& name) const;
    AnimationState* operator[](const std::string& name) { return State(name); }
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    /// Stops every other clip and plays this one at full weight. A clip already playing goes on
    /// from where it is; a stopped one starts from its beginning. False for an unknown name.
    bool Play();
    bool Play(const std::string& name);
    /// Fades this clip in and every other playing clip out over `fadeLength` seconds.
    bool CrossFade(const std::string& name, float fadeLength = 0.3f);
    /// Plays the clip when the current clip ends (at once when nothing plays). A Play or CrossFade
    /// drops the queue.
    bool PlayQueued(const std::string& name) { return CrossFadeQueued(name, 0.0f); }
    bool CrossFadeQueued(const std::string& name, float fadeLength = 0.3f);
    /// Stops every clip (time back to 0) and drops the queue.
    void Stop();
    void Stop(const std::string& name);
    /// Puts the clip's time back to 0 without changing whether it plays.
    void Rewind(const std::string& name);

    bool IsPlaying(const std::string& name) const;
    /// Some clip plays.
    bool isPlaying() const;
    size_t queuedCount() const { return queue_.size(); }

    /// Applies the pose of the enabled states at their current times, now, without advancing.
    void Sample();
    /// How much of the clip has played: its normalized time while it plays, 1 once it stopped or
    /// when there is no such clip (so a wait on it cannot hang).
    float PlayedFraction(const std::string& name) const;

    /// Advances every playing state by `dt` seconds and applies the blended pose (the frame's
    /// animation step calls this; tests may too).
    void Step(float dt);

    /// Loads the named clips (AddClip makes room for binding them), so the first play of a pooled
    /// object takes nothing from the heap. Pooled owners call it when they are built; Awake does it
    /// for everyone else. Binding itself still waits for the first play.
    void Preload();

    void Awake() override { Preload(); }
    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Animation"; }

    /// Registers the frame's animation step if it is not (after a reset of the engine).
    static void EnsureSystem();

private:
    struct Channel {
        Handle<GameObject> target;
        AnimProperty property = AnimProperty::localPosition;
        Vector3 rest{0.0f};
        Quaternion restRotation = QuaternionIdentity;
        Vector3 sum{0.0f};
        Vector4 rotationSum{0.0f};
        float weight = 0.0f;
    };
    struct Queued {
        AnimationState* state = nullptr;
        float fadeLength = 0.0f;
    };

    AnimationState* Find(const std::string& name, const char* action);
    void Bind(AnimationState& s);
    void StartState(AnimationState& s);
    void StopState(AnimationState& s);
    void StartFade(AnimationState& s, float to, float length, bool stopAtEnd);
    void PlayNow(AnimationState& s, float startTime, bool fresh);
    void CrossFadeNow(AnimationState& s, float fadeLength, float startTime, float fadeElapsed, bool fresh);
    void PromoteQueue();
    void ApplyPose();

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<Channel> channels_;
    std::deque<Queued> queue_;
    AnimationState* current_ = nullptr;
    double queueEndsAt_ = -1.0; // time of current_ at which the head of the queue starts
    bool awakeLoaded_ = false;
    size_t curvesAdded_ = 0; // of every clip added: the most channels binding can make
};

/// Waits until the clip of `anim` has played at least `fraction` of its length, or stopped, or
/// the Animation is gone: `co_await WaitForClip(chest, "up", 0.5f)`.
Sequence WaitForClip(Animation* anim, std::string name, float fraction = 1.0f);

} // namespace engine
