#pragma once
// The revive's flash: a burst of golden sparks around the runner as it is put back on the course.

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace game {

/// Builds the effect under `character` (hidden; the revive shows and plays it) and returns its object.
engine::GameObject* BuildReviveEffect(engine::Transform& character);

} // namespace game
