#include "engine/anim/Animation.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

// Sections: registry and frame step · clips and states · playing · queue · pose

namespace engine {
namespace {

constexpr const char* kAnimationSystemName = "animation";
// A clip counts as ended this close to its end, so rounding in the frame times cannot push the
// end one frame late.
constexpr double kEndSlack = 1e-6;

// Every enabled Animation; the frame step walks it. Nothing it calls adds or removes entries.
std::vector<Animation*>& Live() {
    static std::vector<Animation*> live;
    return live;
}

// Names already reported missing: a bad name in a pooled prefab would otherwise flood the log.
struct MissingClipNames {
    std::unordered_set<std::string> names;
};

void StepAll() {
    const float dt = Time::deltaTime();
    for (Animation* a : Live())
        a->Step(dt);
}

} // namespace

// ---- Registry and frame step ----

void Animation::EnsureSystem() {
    if (!Engine::HasSystem(kAnimationSystemName))
        Engine::SetSystem(FramePhase::Animation, kAnimationSystemName, StepAll);
}

void Animation::Preload() {
    if (awakeLoaded_) return;
    awakeLoaded_ = true;
    auto load = [&](const std::string& n) {
        if (n.empty() || State(n)) return;
        if (auto c = AnimationClip::Load(n)) AddClip(c, n);
    };
    for (const auto& n : clips)
        load(n);
    load(clip);
}

void Animation::OnEnable() {
    EnsureSystem();
    Live().push_back(this);
    if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::OnDisable() {
    std::erase(Live(), this);
}

// ---- Clips and states ----

AnimationState* Animation::AddClip(std::shared_ptr<const AnimationClip> c, const std::string& name) {
    if (!c) return nullptr;
    AnimationState* s = State(name);
    if (s) {
        std::erase_if(queue_, [&](const Queued& q) { return q.state == s; });
        StopState(*s);
    } else {
        states_.push_back(std::make_unique<AnimationState>());
        s = states_.back().get();
        s->name_ = name;
    }
    s->clip_ = std::move(c);
    s->wrapMode = s->clip_->wrapMode;
    s->bound_ = false;
    // Room for binding it on its first play (a curve binds at most one channel), made now, while
    // the clips are set up, rather than in the frame that first plays it.
    const size_t curves = s->clip_->curves().size();
    s->channelOf_.reserve(curves);
    s->lastRotation_.reserve(curves);
    curvesAdded_ += curves;
    channels_.reserve(curvesAdded_);
    return s;
}

AnimationState* Animation::State(const std::string& name) {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

const AnimationState* Animation::State(const std::string& name) const {
    for (const auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

AnimationState* Animation::Find(const std::string& name, const char* action) {
    if (AnimationState* s = State(name)) return s;
    auto& missing = Singleton<MissingClipNames>::Instance().names;
    if (missing.insert(name).second)
        Log::Warning("Animation: no clip \"", name, "\" on ", gameObject()->FullName(), " (", action,
                     " ignored)");
    return nullptr;
}

// Channels are bound on first play rather than when the clip is added, so a hierarchy built in
// code after AddClip still binds. The rest pose is what the transform held when first bound.
void Animation::Bind(AnimationState& s) {
    if (s.bound_) return;
    s.bound_ = true;
    const auto& curves = s.clip_->curves();
    s.channelOf_.assign(curves.size(), -1);
    s.lastRotation_.assign(curves.size(), AnimationState::LastRotation{});
    for (size_t i = 0; i < curves.size(); ++i) {
        const auto& b = curves[i];
        Transform* t = b.path.empty() ? &transform() : transform().Find(b.path);
        if (!t) {
            Log::Warning("Animation: clip \"", s.name_, "\" animates \"", b.path, "\", which is not below ",
                         gameObject()->FullName());
            continue;
        }
        GameObject* go = t->gameObject();
        int found = -1;
        for (size_t c = 0; c < channels_.size(); ++c)
            if (channels_[c].target.Get() == go && channels_[c].property == b.property)
                found = static_cast<int>(c);
        if (found < 0) {
            Channel ch;
            ch.target = Handle<GameObject>(go);
            ch.property = b.property;
            if (b.property == AnimProperty::localPosition)
                ch.rest = t->localPosition();
            else if (b.property == AnimProperty::localScale)
                ch.rest = t->localScale();
            else
                ch.restRotation = t->localRotation();
            channels_.push_back(ch);
            found = static_cast<int>(channels_.size()) - 1;
        }
        s.channelOf_[i] = found;
    }
}

// ---- Playing ----

void Animation::StartState(AnimationState& s) {
    Bind(s);
    s.enabled = true;
}

void Animation::StopState(AnimationState& s) {
    s.enabled = false;
    s.SetClock(0.0);
    s.weight = 0.0f;
    s.fresh_ = false;
    s.fade_ = {};
    if (current_ == &s) current_ = nullptr;
}

void Animation::StartFade(AnimationState& s, float to, float length, bool stopAtEnd) {
    s.fade_ = {true, true, stopAtEnd, s.weight, to, 0.0f, length};
}

void Animation::PlayNow(AnimationState& s, float startTime, bool fresh) {
    for (auto& o : states_)
        if (o.get() != &s && o->enabled) StopState(*o);
    if (!s.enabled) {
        s.SetClock(startTime);
        s.fresh_ = fresh;
    }
    StartState(s);
    s.weight = 1.0f;
    s.fade_ = {};
    current_ = &s;
    queueEndsAt_ = -1.0;
}

void Animation::CrossFadeNow(AnimationState& s, float fadeLength, float startTime, float fadeElapsed,
                             bool fresh) {
    if (!s.enabled) {
        s.SetClock(startTime);
        s.fresh_ = fresh;
        s.weight = 0.0f;
    }
    StartState(s);
    StartFade(s, 1.0f, fadeLength, false);
    for (auto& o : states_)
        if (o.get() != &s && o->enabled) StartFade(*o, 0.0f, fadeLength, true);
    if (!fresh) {
        // Started inside a step (from the queue): the fades have already run for fadeElapsed.
        for (auto& o : states_)
            if (o->fade_.active) o->fade_.fresh = false, o->fade_.elapsed = fadeElapsed;
    }
    current_ = &s;
    queueEndsAt_ = -1.0;
}

bool Animation::Play() {
    if (clip.empty()) {
        if (states_.empty()) return false;
        return Play(states_.front()->name_);
    }
    return Play(clip);
}

bool Animation::Play(const std::string& name) {
    EnsureSystem();
    AnimationState* s = Find(name, "Play");
    if (!s) return false;
    queue_.clear();
    PlayNow(*s, 0.0f, true);
    return true;
}

bool Animation::CrossFade(const std::string& name, float fadeLength) {
    if (fadeLength <= 0.0f) return Play(name);
    EnsureSystem();
    AnimationState* s = Find(name, "CrossFade");
    if (!s) return false;
    queue_.clear();
    CrossFadeNow(*s, fadeLength, 0.0f, 0.0f, true);
    return true;
}

bool Animation::CrossFadeQueued(const std::string& name, float fadeLength) {
    EnsureSystem();
    AnimationState* s = Find(name, "PlayQueued");
    if (!s) return false;
    if (!isPlaying() || !current_) {
        queue_.clear();
        PlayNow(*s, 0.0f, true);
        return true;
    }
    queue_.push_back({s, std::max(0.0f, fadeLength)});
    return true;
}

void Animation::Stop() {
    queue_.clear();
    for (auto& s : states_)
        StopState(*s);
    current_ = nullptr;
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = Find(name, "Stop")) {
        std::erase_if(queue_, [&](const Queued& q) { return q.state == s; });
        StopState(*s);
    }
}

void Animation::Rewind(const std::string& name) {
    if (AnimationState* s = Find(name, "Rewind")) s->SetClock(0.0);
}

bool Animation::IsPlaying(const std::string& name) const {
    const AnimationState* s = State(name);
    return s && s->enabled;
}

bool Animation::isPlaying() const {
    for (const auto& s : states_)
        if (s->enabled) return true;
    return false;
}

float Animation::PlayedFraction(const std::string& name) const {
    const AnimationState* s = State(name);
    if (!s || !s->enabled) return 1.0f;
    return s->normalizedTime();
}

void Animation::Sample() {
    for (auto& s : states_)
        if (s->enabled) Bind(*s);
    ApplyPose();
}

// ---- Queue ----

// The head of the queue starts when the current clip reaches its end: its length for a clip that
// stops or holds, the end of the current round for one that repeats. Time played past that end
// carries over into the queued clip and its fade, so the hand-over does not depend on frame rate.
void Animation::PromoteQueue() {
    while (!queue_.empty()) {
        float leftover = 0.0f;
        if (current_ && current_->enabled) {
            AnimationState& c = *current_;
            const double len = c.length();
            const double t = c.Clock();
            if (queueEndsAt_ < 0.0) {
                const bool repeats = c.wrapMode == WrapMode::Loop || c.wrapMode == WrapMode::PingPong;
                queueEndsAt_ = repeats && len > 0.0 ? (std::floor(t / len + kEndSlack) + 1.0) * len : len;
            }
            if (t < queueEndsAt_ - kEndSlack) return;
            leftover = c.speed > 0.0f ? static_cast<float>(std::max(0.0, t - queueEndsAt_) / c.speed) : 0.0f;
        }
        Queued q = queue_.front();
        queue_.pop_front();
        AnimationState& s = *q.state;
        if (s.enabled && &s != current_) StopState(s); // queued clips start from their beginning
        const float startTime = leftover * s.speed;
        if (&s == current_) {
            s.SetClock(startTime);
            queueEndsAt_ = -1.0;
        } else if (q.fadeLength <= 0.0f) {
            PlayNow(s, startTime, false);
        } else {
            CrossFadeNow(s, q.fadeLength, startTime, leftover, false);
            for (auto& o : states_)
                if (o->fade_.active)
                    o->weight = Mathf::Lerp(o->fade_.from, o->fade_.to, o->fade_.elapsed / o->fade_.length);
        }
    }
}

// ---- Pose ----

void Animation::Step(float dt) {
    if (states_.empty()) return;
    bool any = false;
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled) continue;
        any = true;
        if (s.fresh_) {
            s.fresh_ = false;
            s.Clock();
        } else {
            s.SetClock(s.Clock() + static_cast<double>(dt) * s.speed);
        }
        if (s.fade_.active) {
            if (s.fade_.fresh)
                s.fade_.fresh = false;
            else
                s.fade_.elapsed += dt;
            const float f = s.fade_.length > 0.0f ? s.fade_.elapsed / s.fade_.length : 1.0f;
            s.weight = Mathf::Lerp(s.fade_.from, s.fade_.to, f);
        }
    }
    if (!any && queue_.empty()) return;
    PromoteQueue();
    ApplyPose();
    // After the pose: a clip that ends this step still shows its last pose once.
    for (auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled) continue;
        if (s.fade_.active && s.fade_.elapsed >= s.fade_.length) {
            const bool stop = s.fade_.stopAtEnd;
            s.weight = s.fade_.to;
            s.fade_ = {};
            if (stop) {
                StopState(s);
                continue;
            }
        }
        // A clip that plays once stops at its end, unless it is fading out: then it holds its
        // last pose until its weight is gone, so a cross-fade out of it has something to leave.
        if (s.wrapMode == WrapMode::Once && s.clock_ >= s.length() - kEndSlack && !s.fade_.active)
            StopState(s);
    }
}

void Animation::ApplyPose() {
    for (Channel& ch : channels_) {
        ch.sum = Vector3(0.0f);
        ch.rotationSum = Vector4(0.0f);
        ch.weight = 0.0f;
    }
    for (const auto& sp : states_) {
        const AnimationState& s = *sp;
        if (!s.enabled || s.weight <= 0.0f || !s.bound_) continue;
        const float t = s.clip_->WrapTime(s.time, s.wrapMode);
        const auto& curves = s.clip_->curves();
        for (size_t i = 0; i < curves.size(); ++i) {
            const int c = s.channelOf_[i];
            if (c < 0) continue;
            Channel& ch = channels_[static_cast<size_t>(c)];
            const Vector3 v = curves[i].curve.Evaluate(t);
            if (ch.property == AnimProperty::localEulerAngles) {
                AnimationState::LastRotation& last = s.lastRotation_[i];
                if (!last.known || last.angles != v) {
                    const Quaternion q = Euler(v);
                    Vector4 qv(q.x, q.y, q.z, q.w);
                    // q and -q are one rotation: add each on the side of the rest pose so they blend.
                    const Vector4 ref(ch.restRotation.x, ch.restRotation.y, ch.restRotation.z,
                                      ch.restRotation.w);
                    if (glm::dot(qv, ref) < 0.0f) qv = -qv;
                    last = {v, qv, true};
                }
                ch.rotationSum += s.weight * last.rotation;
            } else {
                ch.sum += s.weight * v;
            }
            ch.weight += s.weight;
        }
    }
    for (Channel& ch : channels_) {
        if (ch.weight <= 0.0f) continue;
        GameObject* go = ch.target.Get();
        if (!go) continue;
        Transform& t = go->transform();
        // Weights short of 1 are made up with the rest pose; more than 1 are normalised.
        const float restShare = std::max(0.0f, 1.0f - ch.weight);
        const float total = ch.weight + restShare;
        if (ch.property == AnimProperty::localEulerAngles) {
            const Vector4 ref(ch.restRotation.x, ch.restRotation.y, ch.restRotation.z, ch.restRotation.w);
            Vector4 q = (ch.rotationSum + restShare * ref) / total;
            const float len = glm::length(q);
            if (len > 1e-6f)
                q /= len;
            else
                q = ref;
            // A bone that holds still is left alone: marking it dirty walks its whole subtree, and
            // every world pose in it is then worked out again. The transform keeps what it is given
            // normalised, so that is what is compared.
            const Quaternion next(q.w, q.x, q.y, q.z);
            if (glm::normalize(next) != t.localRotation()) t.SetLocalRotation(next);
        } else {
            const Vector3 v = (ch.sum + restShare * ch.rest) / total;
            if (ch.property == AnimProperty::localPosition) {
                if (v != t.localPosition()) t.SetLocalPosition(v);
            } else if (v != t.localScale()) {
                t.SetLocalScale(v);
            }
        }
    }
}

Sequence WaitForClip(Animation* anim, std::string name, float fraction) {
    Handle<Animation> h(anim);
    for (;;) {
        Animation* a = h.Get();
        if (!a || a->PlayedFraction(name) >= fraction) co_return;
        co_await NextFrame();
    }
}

static const bool kAnimationDeclared = ComponentRegistry::Declare<Animation>("Animation")
                                           .Field("clips", &Animation::clips)
                                           .Field("clip", &Animation::clip)
                                           .Field("playAutomatically", &Animation::playAutomatically);

} // namespace engine
