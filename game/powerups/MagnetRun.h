#pragma once
// What the magnets read of the run: flight (the long magnet takes nothing while flying), the
// run's speed (pulls get faster as the run does), the worn helmet and the run's start.

#include "engine/core/Variable.h"
#include "game/common/CatalogueTypes.h"

namespace game {

class MagnetRun {
public:
    virtual ~MagnetRun() = default;
    virtual bool IsInFlypackMode() const = 0;
    /// The run's forward speed over its minimum: 1 at the start of a run, more as it speeds up.
    virtual float NormalizedGameSpeed() const = 0;
    /// A helmet is being ridden.
    virtual bool IsHelmetActive() const = 0;
    /// The helmet the player has chosen in the catalogue.
    virtual HelmType EquippedHelmet() const = 0;
    /// The controller's in-a-run switch, or nullptr when there is no controller.
    virtual engine::Variable<bool>* IsInGame() const = 0;
};

/// No run: on foot, at the base speed, no helmet.
class NullMagnetRun final : public MagnetRun {
public:
    bool IsInFlypackMode() const override { return false; }
    float NormalizedGameSpeed() const override { return 1.0f; }
    bool IsHelmetActive() const override { return false; }
    HelmType EquippedHelmet() const override { return HelmType::normal; }
    engine::Variable<bool>* IsInGame() const override { return nullptr; }
};

} // namespace game
