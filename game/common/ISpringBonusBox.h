#pragma once
// The box at the end of a spring jump's arc: one pickup per power-up kind, one of them shown at a
// time. The spring places it and clears it; the powerups room builds and fills it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class ISpringBonusBox : public engine::Behaviour {
public:
    /// Shows the box at `position` with one pickup drawn by weight active and every other inactive
    /// (none at all when no kind has weight).
    virtual void Place(const engine::Vector3& position) = 0;
    /// Hides the box and makes every pickup in it active again, for the next spring.
    virtual void Clear() = 0;
};

} // namespace game
