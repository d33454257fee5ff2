#pragma once
// The 3D model shown behind the shop screens: the runner on the menu stage dressed as the
// character or outfit being looked at, turned to face the player. UIModelController fills it.

#include "game/common/CatalogueTypes.h"

namespace game {

class IModelPresenter {
public:
    virtual ~IModelPresenter() = default;
    /// Dresses the menu runner as `character` in outfit `themeIndex` (0: the default) and turns it
    /// to the camera.
    virtual void ShowCharacter(CharacterType character, int themeIndex) = 0;
    /// Back to the profile's own character and outfit, facing down the track again.
    virtual void DeactivateModels() = 0;
};

class NullModelPresenter final : public IModelPresenter {
public:
    void ShowCharacter(CharacterType, int) override {}
    void DeactivateModels() override {}
};

} // namespace game
