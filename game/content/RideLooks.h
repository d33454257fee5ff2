#pragma once
// What the worn rides look like on the runner, built in code like the body: a helmet on the head
// and a board under the feet for a helmet ride, a bubble round the body for the shield, glowing
// shoes, and the tramcar under the runner. Each is a hidden child of the character model until
// its ride shows it.

#include "game/powerups/RideRun.h"

#include <memory>

namespace engine {
class GameObject;
class Mesh;
} // namespace engine

namespace game {

/// The tramcar's body, wheels and trim, standing on y = 0 and long along z (shared).
std::shared_ptr<engine::Mesh> TramcarMesh();
/// Builds the ride models under the character model `root` (once; a second call keeps them).
void BuildRideLooks(engine::GameObject& root);
/// Shows or hides one ride's model; false when the model has no such part.
bool ShowRideLook(engine::GameObject& root, RideLook look, bool shown);
/// Whether a ride's model is showing.
bool IsRideLookShown(const engine::GameObject& root, RideLook look);

} // namespace game
