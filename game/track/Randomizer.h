#pragma once
// Variant choosers of a piece's contents. Each one starts with its candidates switched off; when
// the piece is laid, the contents traversal asks it to choose: it switches off what it rejects and
// appends what it keeps to the traversal's list, which turns those on and visits them in turn.

#include "engine/core/Component.h"
#include "game/common/ISpawnUpgradeManager.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class Randomizer : public engine::Component {
public:
    const char* TypeName() const override { return "Randomizer"; }
    /// Switches off every direct child (once, when the piece is created).
    virtual void InitializeRandomizer();
    /// Chooses: deactivates every rejected candidate, appends each chosen one to `objects`.
    virtual void PerformRandomizer(std::vector<engine::GameObject*>& objects) = 0;
};

/// Keeps one of its direct children, uniformly drawn.
class RandomizerOne : public Randomizer {
public:
    const char* TypeName() const override { return "RandomizerOne"; }
    void PerformRandomizer(std::vector<engine::GameObject*>& objects) override;
};

/// Keeps one entry of `Targets`, uniformly drawn.
class RandomizerTarget : public Randomizer {
public:
    const char* TypeName() const override { return "RandomizerTarget"; }
    void PerformRandomizer(std::vector<engine::GameObject*>& objects) override;

    std::vector<engine::GameObject*> Targets;
};

/// Keeps the entry of `children` named by the course's 3000-unit band: every holder in one band
/// shows the same variant index, and the index steps through `randomIndices` band by band.
class RandomizerHold : public Randomizer {
public:
    const char* TypeName() const override { return "RandomizerHold"; }
    void PerformRandomizer(std::vector<engine::GameObject*>& objects) override;
    /// The variant index for a holder at world z.
    static int IndexForZ(float z);

    std::vector<engine::GameObject*> children;

    static constexpr float distance = 3000.0f;
    static constexpr int randomIndices[21] = {0, 1, 2, 3, 0, 4, 5, 1, 0, 2, 4, 1, 3, 2, 0, 5, 1, 0, 3, 1, 3};
};

/// A power-up spawn point: one pickup object per kind below it, all off. The traversal sets these
/// aside and resolves them last, in z order; which pickup a point shows is the power-up spawning's
/// decision, asked through the track's ISpawnUpgradeManager.
class SpawnUpgrade : public Randomizer {
public:
    const char* TypeName() const override { return "SpawnUpgrade"; }
    /// Switches the pickups off and fills any unset kind from the child of the same name.
    void InitializeRandomizer() override;
    void PerformRandomizer(std::vector<engine::GameObject*>& objects) override;
    /// The pickups in the spawning's draw order.
    SpawnSpotObjects Objects() const;

    engine::GameObject* dailyLetter = nullptr;
    engine::GameObject* doubleScoreMultiplier = nullptr;
    engine::GameObject* flypackPickup = nullptr;
    engine::GameObject* shield = nullptr;
    engine::GameObject* magnetBooster = nullptr;
    engine::GameObject* gem = nullptr;
    engine::GameObject* mysteryBox = nullptr;
    /// False for spots inside a tunnel (no flypack there).
    bool outTunnel = true;
};

/// Lanes an object may be moved to when its piece is laid.
struct RandomOffsets {
    bool left = true;
    bool mid = true;
    bool right = true;
};

class SelectorOffset : public engine::Component {
public:
    const char* TypeName() const override { return "SelectorOffset"; }
    /// Moves the object to a uniformly drawn allowed lane (local x -20, 0 or 20).
    void ChooseRandomOffset();

    RandomOffsets randomOffsets;
};

} // namespace game
