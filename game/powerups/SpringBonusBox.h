#pragma once
// The spring jump's bonus box: made once from its template, parked at (0, -200, 0) and hidden
// until a spring places it at the end of its arc. Which pickup shows is a weighted draw by the
// upgrade table's spawnProbability of the kind each pickup stands for; the unchosen ones are
// switched off, trigger and all, so only the shown one can be taken.

#include "engine/core/Object.h"
#include "game/common/ISpringBonusBox.h"
#include "game/common/PropType.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class PowerupPickup;

class SpringBonusBox final : public ISpringBonusBox {
public:
    /// One kind the box may hold: the box pickup's object name and the kind it stands for.
    struct WeightEntry {
        std::string pickupName;
        PropType type = PropType::_notset;
    };

    const char* TypeName() const override { return "SpringBonusBox"; }
    void Start() override;
    void Place(const engine::Vector3& position) override;
    void Clear() override;

    /// The weighted draw table: for each entry in order, `probability(type)` copies of the index of
    /// the box pickup named `pickupName` in `pickupNames` (absent names add nothing).
    static std::vector<int> BuildWeightedList(const std::vector<WeightEntry>& weights,
                                              const std::vector<std::string>& pickupNames,
                                              const std::function<int(PropType)>& probability);
    /// Makes the box from `bonusBoxTemplate` and builds the draw table (once; nothing without a
    /// template).
    void CreateBox();

    /// Prefab of the box: each child with a pickup is one kind.
    std::string bonusBoxTemplate;
    /// Which box pickup stands for which kind (scene data; pairs of names).
    std::vector<WeightEntry> weightList;
    /// Gives the freshly made box its look (set by the art room; empty in bare scenes).
    std::function<void(engine::GameObject&)> dressPickups;
    /// The weight of a kind; the upgrade table's spawnProbability when not set.
    std::function<int(PropType)> probability;

    engine::GameObject* box = nullptr;
    std::vector<PowerupPickup*> list;
    std::vector<int> weightedList;
    /// Times each pickup (by object name) was the one shown, and was taken.
    std::map<std::string, int> laid;
    std::map<std::string, int> Taken() const;

private:
    engine::Handle<engine::GameObject> boxHandle_;
};

} // namespace game
