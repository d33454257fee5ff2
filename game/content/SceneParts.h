#pragma once
// Scene components that put the game's procedural content into the main scene, where scene data
// alone cannot (meshes are built in code): the track's piece catalogue, the runner's look, and the
// character's look.

#include "engine/core/Component.h"
#include "game/common/CatalogueTypes.h"

#include <memory>
#include <string>

namespace engine {
class Font;
}

namespace game {

/// Builds every piece of the catalogue ("Pieces/Catalogue") under this object when it wakes, parked
/// out of sight; the track draws its pieces from them.
class PieceCatalogue : public engine::Behaviour {
public:
    int piecesBuilt = 0;
    void Awake() override;
    const char* TypeName() const override { return "PieceCatalogue"; }
};

/// The ground the menu shows under the runner: a stretch of forest track from the object's z on,
/// drawn while the game is on its menu and until a run's laid course is on (the hand-over), and a
/// run-up of `behind` units before it, drawn in the menu and while a run is near its start (the
/// course starts at z 0, and the camera sees behind the runner).
class MenuStage : public engine::Behaviour {
public:
    static constexpr float kMaxLength = 4000.0f;
    float length = 400.0f;
    float behind = 200.0f;
    void Awake() override;
    /// After every update, so the stage is right for the frame that is drawn whatever ran first.
    void LateUpdate() override;
    const char* TypeName() const override { return "MenuStage"; }

private:
    engine::Component* ahead_ = nullptr;
    engine::Component* behind_ = nullptr;
};

/// Builds the runner's model on this object when it wakes (the character's "Model" child).
class CharacterLook : public engine::Behaviour {
public:
    CharacterType character = CharacterType::zeno;
    int themeIndex = 0; ///< outfit (0: the character's own colours)
    void Awake() override;
    const char* TypeName() const override { return "CharacterLook"; }
};

} // namespace game
