#pragma once
// Marks the colliders of this object and its descendants as one body. There are no dynamics: a
// kinematic body's colliders are the ones whose overlaps are watched and reported each physics step
// (the character's trigger capsule, the tramcar collider, the magnets). A body that is not
// kinematic is only a grouping: its colliders report nothing, as there is nothing to simulate.

#include "engine/core/Component.h"

namespace engine {

class Rigidbody : public Component {
public:
    bool isKinematic = false;

    /// Colliders enabled before the body existed join it here.
    void OnEnable() override;
    const char* TypeName() const override { return "Rigidbody"; }
};

} // namespace engine
