#pragma once
// An animated set piece on the track (a falling tree, a rolling boulder): when its piece is laid,
// each of its trigger volumes is moved ahead of it by the distance the runner covers while the
// clip plays, so the clip ends as the runner arrives; the runner entering a volume plays the clip
// at the run's pace, with its sound and particles.
//
// EvnetOrAnimationTriggerScene.cpp holds the render side (the scene data, which names particle
// systems, and starting them); this file's side needs only the physics and animation headers.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/common/AudioClipInfo.h"
#include "game/track/TrackObject.h"

#include <string>
#include <vector>

namespace engine {
class Animation;
class Collider;
class ParticleSystem;
} // namespace engine

namespace game {

struct TriggerPair {
    engine::GameObject* triggerObject = nullptr; ///< carries a trigger collider
    engine::Animation* anim = nullptr;           ///< when not set: the first one below the set piece
    std::string animClip;
    float delay = 0.0f;  ///< seconds at the current speed added to the lead of the volume
    AudioClipInfo sound; ///< played through the sound manager; no clip: silent
    std::vector<engine::ParticleSystem*> pses;
};

class EvnetOrAnimationTrigger : public engine::Component {
public:
    const char* TypeName() const override { return "EvnetOrAnimationTrigger"; }
    void Awake() override;
    void OnDestroy() override;
    /// Makes room for the pairs' live state while the piece is built, so waking it on its first
    /// laying (well into a run) takes nothing from the heap.
    void Preload();

    std::vector<TriggerPair> pairs;
    TrackObject* trackObject = nullptr;

    /// Shows frame 0 of every pair's clip and moves its volume ahead (the piece was laid).
    void Rewind();
    /// Stops every pair's animation (the piece was recycled).
    void StopAll();
    /// What the runner entering pair `index`'s volume does.
    void OnEnter(size_t index, engine::Collider& other);

private:
    struct Live {
        engine::Handle<engine::Animation> anim;
        engine::Handle<engine::GameObject> trigger;
        engine::Handle<engine::Collider> collider;
        std::vector<engine::Handle<engine::Object>> particles;
        uint32_t enterId = 0;
    };
    void RewindPair(const TriggerPair& pair, Live& live);
    static void CaptureParticles(const std::vector<engine::ParticleSystem*>& from,
                                 std::vector<engine::Handle<engine::Object>>& to);
    static void PlayParticles(const std::vector<engine::Handle<engine::Object>>& particles);

    std::vector<Live> live_;
    TrackObjectListener listener_;
};

} // namespace game
