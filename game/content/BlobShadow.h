#pragma once
// A soft dark disc on the surface under the runner, so its height over the ground and its lane read
// at a glance: it stays on the ground or roof below while the runner jumps, and shrinks and fades
// as the runner rises. It sits on the object that moves with the runner (scene data), and draws
// from an object of its own at the scene's root.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class BlobShadow : public engine::Behaviour {
public:
    const char* TypeName() const override { return "BlobShadow"; }
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    float radius = 4.5f;
    /// Above this height over the surface below, the shadow is gone.
    float fadeHeight = 40.0f;
    float opacity = 0.45f;

    /// A hidden shadow draws nothing whatever the height (the spring's arc hides it).
    void SetHidden(bool hidden) { hidden_ = hidden; }
    bool hidden() const { return hidden_; }

private:
    engine::Handle<engine::GameObject> disc_;
    engine::MeshRenderer* renderer_ = nullptr;
    bool hidden_ = false;
};

} // namespace game
