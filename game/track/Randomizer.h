#pragma once
// Variant choosers of a piece's contents. Each one starts with its candidates switched off; when
// the piece is laid, the contents traversal asks it to choose: it switches off what it rejects and
// appends what it keeps to the traversal's list, which turns those on and visits them in turn.

#include "engine/core/Component.h"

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
/// decision, handed over through SpawnUpgradeSelection.
class SpawnUpgrade : public Randomizer {
public:
    const char* TypeName() const override { return "SpawnUpgrade"; }
    void PerformRandomizer(std::vector<engine::GameObject*>& objects) override;

    /// Set by the power-up spawning: appends the chosen pickup of `point` to `objects` and
    /// deactivates the others. Until it is set, a spawn point shows nothing.
    using Selection = void (*)(SpawnUpgrade& point, std::vector<engine::GameObject*>& objects);
    static inline Selection SpawnUpgradeSelection = nullptr;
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
