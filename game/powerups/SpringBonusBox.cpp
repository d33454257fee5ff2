/*
 * Makes one box from a prefab and reuses it, drawing anew which of its pickups is live each time
 * it is placed. Start calls CreateBox, which gathers the pickups into list and turns weightList
 * into weightedList, a table of positions in list. Place draws from that table and counts the
 * result in laid; Clear parks and hides the box again. Because the table holds positions, list
 * must keep its order once the table is built. Place and Clear do nothing while boxHandle_ is not
 * valid.
 */
#include "game/powerups/SpringBonusBox.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/powerups/Pickups.h"
#include "game/powerups/Upgrades.h"

namespace game {

namespace {
const engine::Vector3 kBoxRestPosition{0.0f, -200.0f, 0.0f};

// CreateBox reads weightList once to build the draw table, so the scene data has to be set before
// Start.
const bool kSpringBonusBoxRegistered =
    engine::ComponentRegistry::Declare<SpringBonusBox>("SpringBonusBox")
        .Field("bonusBoxTemplate", &SpringBonusBox::bonusBoxTemplate)
        .Setter<std::vector<std::vector<std::string>>>(
            "weightList", [](SpringBonusBox& b, const std::vector<std::vector<std::string>>& pairs) {
                // [pickupName, PropType name] pairs; a bad pair is named and left out.
                b.weightList.clear();
                for (const auto& pair : pairs) {
                    // A pair of the wrong size gives nullopt before pair[1] is touched, so the one
                    // test below catches both a bad length and an unknown kind.
                    const auto type = pair.size() == 2 ? engine::EnumParse<PropType>(pair[1]) : std::nullopt;
                    if (!type) {
                        engine::Log::Warning("SpringBonusBox: weightList entry needs [pickupName, kind]; ",
                                             pair.empty() ? std::string("(empty)") : pair[0], " left out");
                        continue;
                    }
                    b.weightList.push_back({pair[0], *type});
                }
            });
} // namespace

// Repeating an index turns an even draw into a weighted one: weights 3 and 1 for pickups 0 and 1
// give {0, 0, 0, 1}, so pickup 0 comes up three times in four. A weight of zero or less adds no
// copies.
std::vector<int> SpringBonusBox::BuildWeightedList(const std::vector<WeightEntry>& weights,
                                                   const std::vector<std::string>& pickupNames,
                                                   const std::function<int(PropType)>& probability) {
    std::vector<int> out;
    for (const WeightEntry& w : weights) {
        int index = -1;
        // The search runs on after a match, so of two pickups with the same name the last gets the
        // weight.
        for (size_t i = 0; i < pickupNames.size(); ++i)
            if (pickupNames[i] == w.pickupName) index = static_cast<int>(i);
        if (index < 0) continue;
        for (int n = probability(w.type); n > 0; --n)
            out.push_back(index);
    }
    return out;
}

void SpringBonusBox::Start() {
    // After every Awake: the art room hands over its dresser while the scene wakes.
    CreateBox();
}

void SpringBonusBox::CreateBox() {
    if (box || bonusBoxTemplate.empty()) return;
    engine::Scene& scene = gameObject()->scene();
    // The scene loads over several frames: the art room may not have handed its dresser over by
    // now, but the composition root's wiring is there before the scene.
    if (!dressPickups)
        if (const auto* wiring = scene.FindObjectOfType<PickupWiring>(true))
            dressPickups = wiring->contracts.dressPickups;
    // Built under construction so the look is on before the pickups collect their renderers.
    scene.BeginConstruction();
    engine::GameObject* made = engine::Instantiate(bonusBoxTemplate, &transform());
    if (made && dressPickups) dressPickups(*made);
    // Called even when made is null, so the construction begun above is closed before the early
    // return.
    scene.FinishConstruction(made);
    if (!made) {
        engine::Log::Warning("SpringBonusBox: no box template \"", bonusBoxTemplate, "\"");
        return;
    }
    // Set only on success: after a missing template CreateBox may try again, while a made box
    // blocks a second one.
    box = made;
    boxHandle_ = engine::Handle<engine::GameObject>(made);
    box->transform().SetPosition(kBoxRestPosition);
    list = box->GetComponentsInChildren<PowerupPickup>(true);
    std::vector<std::string> names;
    for (const PowerupPickup* p : list)
        names.push_back(p->gameObject()->name);
    // With the default weights, a kind that has no upgrade row counts as 0 and adds nothing to the
    // table.
    const std::function<int(PropType)> weight = probability ? probability : [](PropType t) {
        const Upgrade* row = Upgrades::Find(t);
        return row ? row->spawnProbability : 0;
    };
    weightedList = BuildWeightedList(weightList, names, weight);
    if (weightedList.empty())
        engine::Log::Warning("SpringBonusBox: no kind of the box has a weight; the box stays empty");
    box->SetActive(false);
}

void SpringBonusBox::Place(const engine::Vector3& position) {
    if (!boxHandle_.IsValid()) return;
    // Shown before it moves, so its colliders follow the move.
    box->SetActive(true);
    box->transform().SetPosition(position);
    // -1 matches no position in the loop below, so an empty table switches every pickup off and
    // counts nothing.
    const int chosen = weightedList.empty() ? -1
                                            : weightedList[static_cast<size_t>(engine::Random::Range(
                                                  0, static_cast<int>(weightedList.size())))];
    for (int k = 0; k < static_cast<int>(list.size()); ++k) {
        if (k == chosen)
            list[static_cast<size_t>(k)]->Activate();
        else
            list[static_cast<size_t>(k)]->Deactivate();
    }
    if (chosen >= 0) ++laid[list[static_cast<size_t>(chosen)]->gameObject()->name];
}

void SpringBonusBox::Clear() {
    if (!boxHandle_.IsValid()) return;
    // Place left the undrawn pickups switched off; they are turned back on before the box is
    // hidden.
    for (PowerupPickup* p : list)
        p->Activate();
    box->transform().SetPosition(kBoxRestPosition);
    box->SetActive(false);
}

std::map<std::string, int> SpringBonusBox::Taken() const {
    std::map<std::string, int> out;
    // Pickups that share an object name are added together, and a name with nothing taken gets no
    // entry.
    for (const PowerupPickup* p : list)
        if (p->applied > 0) out[p->gameObject()->name] += p->applied;
    return out;
}

} // namespace game
