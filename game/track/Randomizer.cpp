/*
 * Narrows a laid piece down to one variant at each choice point. InitializeRandomizer puts the
 * candidates into the off state, and a later PerformRandomizer draws an index, switches the losers
 * off and appends the winner to the caller's list. The winner is not switched on here: the caller
 * has to do that, and can first walk into it to settle choices nested below. SelectorOffset stands
 * apart from this and only shifts its own object sideways. The constants at the end make the
 * components and their fields known to the scene loader.
 */
#include "game/track/Randomizer.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/track/Track.h"

#include <cmath>

namespace engine {
// Reads the lane flags from scene data. A key that is absent, or has the wrong type, leaves its
// flag as it was, so {"left": false} on a default object allows mid and right. Only a value that
// is not an object at all makes the read fail.
template <> struct FieldCodec<game::RandomOffsets> {
    static bool Read(const nlohmann::json& j, game::RandomOffsets& v, FieldContext& ctx) {
        if (!j.is_object()) {
            ctx.Warn(std::string("expected an object with left, mid and right, got ") + detail::JsonKind(j));
            return false;
        }
        auto flag = [&](const char* key, bool& out) {
            if (!j.contains(key)) return;
            if (j[key].is_boolean())
                out = j[key].get<bool>();
            else
                ctx.Warn(std::string(key) + ": expected true or false");
        };
        flag("left", v.left);
        flag("mid", v.mid);
        flag("right", v.right);
        return true;
    }
};
} // namespace engine

namespace game {

void Randomizer::InitializeRandomizer() {
    for (engine::Transform* child : transform().children())
        child->gameObject()->SetActive(false);
}

void RandomizerOne::PerformRandomizer(std::vector<engine::GameObject*>& objects) {
    const auto& kids = transform().children();
    if (kids.empty()) return;
    // The pick is used directly as an index, so this relies on Range leaving out its upper bound:
    // four children give 0 to 3.
    const int pick = engine::Random::Range(0, static_cast<int>(kids.size()));
    for (int i = 0; i < static_cast<int>(kids.size()); ++i) {
        engine::GameObject* go = kids[static_cast<size_t>(i)]->gameObject();
        // Losers are switched off at each call, not just at creation, because a piece laid again
        // may still have its previous winner on.
        if (i == pick)
            objects.push_back(go);
        else
            go->SetActive(false);
    }
}

void RandomizerTarget::PerformRandomizer(std::vector<engine::GameObject*>& objects) {
    if (Targets.empty()) return;
    const int pick = engine::Random::Range(0, static_cast<int>(Targets.size()));
    for (int i = 0; i < static_cast<int>(Targets.size()); ++i) {
        engine::GameObject* go = Targets[static_cast<size_t>(i)];
        // A null entry still takes part in the draw. With four entries of which one is null, one
        // draw in four keeps nothing and the other three go off.
        if (!go) continue;
        if (i == pick)
            objects.push_back(go);
        else
            go->SetActive(false);
    }
}

// Wraps the band number into the table. At z 7000 the band is floor(2.33) = 2, which gives index
// 2. The double remainder serves negative z: at z -1 the band is -1, -1 % 21 is -1, and adding 21
// gives slot 20, which holds 3. The sequence repeats after 21 bands, or 63000 units.
int RandomizerHold::IndexForZ(float z) {
    const long long band = static_cast<long long>(std::floor(z / distance));
    const long long n = static_cast<long long>(std::size(randomIndices));
    return randomIndices[static_cast<size_t>(((band % n) + n) % n)];
}

// The choice depends on world z, so the piece must already stand at its laid position when this
// runs.
void RandomizerHold::PerformRandomizer(std::vector<engine::GameObject*>& objects) {
    // An index past the end of `children` keeps nothing: every entry goes off.
    const int pick = IndexForZ(transform().position().z);
    for (int i = 0; i < static_cast<int>(children.size()); ++i) {
        engine::GameObject* go = children[static_cast<size_t>(i)];
        if (!go) continue;
        if (i == pick)
            objects.push_back(go);
        else
            go->SetActive(false);
    }
}

void SpawnUpgrade::InitializeRandomizer() {
    Randomizer::InitializeRandomizer();
    // Pieces built from text name the pickups after the fields instead of linking them.
    auto fill = [this](engine::GameObject*& field, const char* name) {
        // A link from scene data wins over a child of the same name. A kind with neither stays
        // null, and Objects() passes that null on.
        if (field) return;
        if (engine::Transform* t = transform().Find(name)) field = t->gameObject();
    };
    fill(dailyLetter, "dailyLetter");
    fill(doubleScoreMultiplier, "doubleScoreMultiplier");
    fill(flypackPickup, "flypackPickup");
    fill(shield, "shield");
    fill(magnetBooster, "magnetBooster");
    fill(gem, "gem");
    fill(mysteryBox, "mysteryBox");
}

SpawnSpotObjects SpawnUpgrade::Objects() const {
    // The values are matched to the struct's members by position, so this order has to change
    // together with SpawnSpotObjects.
    return {dailyLetter, doubleScoreMultiplier, flypackPickup, shield, magnetBooster, gem, mysteryBox};
}

void SpawnUpgrade::PerformRandomizer(std::vector<engine::GameObject*>& objects) {
    // Stands in when there is no track or no spawning has been set on it. The choice is made again
    // at each call, so a manager set later takes effect at the next point.
    static NullSpawnUpgradeManager none;
    Track* track = Track::Instance();
    ISpawnUpgradeManager& spawning = track && track->spawning ? *track->spawning : none;
    spawning.PerformSelection(transform().position().z, outTunnel, Objects(), objects);
}

// Packs the allowed offsets at the front of the array so that one draw covers them evenly: with
// left off it holds 0 and 20, n is 2, and each has a one in two chance. With no lane allowed the
// object stays where it is.
void SelectorOffset::ChooseRandomOffset() {
    float offsets[3];
    int n = 0;
    if (randomOffsets.left) offsets[n++] = -20.0f;
    if (randomOffsets.mid) offsets[n++] = 0.0f;
    if (randomOffsets.right) offsets[n++] = 20.0f;
    if (n == 0) return;
    engine::Vector3 p = transform().localPosition();
    // The offset is assigned, not added, so laying the same piece repeatedly does not make the
    // object drift.
    p.x = offsets[engine::Random::Range(0, n)];
    transform().SetLocalPosition(p);
}

// Registration is a side effect of initialising these constants. The strings are the names scene
// data must use. Randomizer itself is not declared because it is abstract.
static const bool kRegOne = engine::ComponentRegistry::Declare<RandomizerOne>("RandomizerOne");
static const bool kRegTarget = engine::ComponentRegistry::Declare<RandomizerTarget>("RandomizerTarget")
                                   .Field("Targets", &RandomizerTarget::Targets);
static const bool kRegHold = engine::ComponentRegistry::Declare<RandomizerHold>("RandomizerHold")
                                 .Field("children", &RandomizerHold::children);
static const bool kRegSpawn = engine::ComponentRegistry::Declare<SpawnUpgrade>("SpawnUpgrade")
                                  .Field("dailyLetter", &SpawnUpgrade::dailyLetter)
                                  .Field("doubleScoreMultiplier", &SpawnUpgrade::doubleScoreMultiplier)
                                  .Field("flypackPickup", &SpawnUpgrade::flypackPickup)
                                  .Field("shield", &SpawnUpgrade::shield)
                                  .Field("magnetBooster", &SpawnUpgrade::magnetBooster)
                                  .Field("gem", &SpawnUpgrade::gem)
                                  .Field("mysteryBox", &SpawnUpgrade::mysteryBox)
                                  .Field("outTunnel", &SpawnUpgrade::outTunnel);
static const bool kRegOffset = engine::ComponentRegistry::Declare<SelectorOffset>("SelectorOffset")
                                   .Field("randomOffsets", &SelectorOffset::randomOffsets);

} // namespace game
