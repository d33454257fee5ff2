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

/// The ground the menu shows under the runner: a stretch of forest track, drawn only while the game
/// is on its menu (the laid course takes over during runs).
class MenuStage : public engine::Behaviour {
public:
    float length = 400.0f;
    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "MenuStage"; }

private:
    engine::Component* renderer_ = nullptr;
};

/// Builds the runner's model on this object when it wakes (the character's "Model" child).
class CharacterLook : public engine::Behaviour {
public:
    CharacterType character = CharacterType::zeno;
    void Awake() override;
    const char* TypeName() const override { return "CharacterLook"; }
};

} // namespace game
