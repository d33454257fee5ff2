#pragma once
// The car that waits at the next laid tramcar stop: one model for the whole session, made in the
// current scene when it is first needed (again after the scene it lived in was torn down) and
// moved from stop to stop. It shares the ride's mesh, so the car the runner boards is the car it saw.

#include "engine/core/Object.h"
#include "game/powerups/Tramcar.h"

namespace engine {
class GameObject;
}

namespace game {

class WaitingTramcar final : public TramcarModel {
public:
    void ShowAt(const engine::Vector3& position) override;
    void Hide() override;

    /// The model if it was made in the current scene and still exists.
    engine::GameObject* Model() const { return model_.Get(); }
    /// Where the car stands relative to its stop: just short of the sign, so the runner touching
    /// the sign is already over the car it boards.
    engine::Vector3 offset{0.0f, 0.0f, -5.0f};

private:
    engine::GameObject& Made();
    engine::Handle<engine::GameObject> model_;
};

} // namespace game
