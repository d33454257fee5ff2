#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/common/Parking.h"
#include "game/content/PieceArt.h"
#include "game/content/PieceBuilder.h"
#include "game/track/Track.h"

#include <nlohmann/json.hpp>

// Building pieces into the scene, apart from the text reader and the prefab layout so the fuzz
// build links those without the scene loader and the track.
namespace game {

std::vector<engine::GameObject*> PieceBuilder::Instantiate(const std::vector<PieceDef>& defs,
                                                           engine::Transform* parent) {
    // The track swaps the art's materials; give it them before any piece is awoken.
    if (Track* track = Track::Instance()) PieceArt::InstallOn(*track);
    std::vector<engine::GameObject*> out;
    out.reserve(defs.size());
    engine::Scene& scene = engine::Scene::Current();
    for (const PieceDef& def : defs) {
        // Dressed while still under construction, so the piece collects its renderers when awoken.
        scene.BeginConstruction();
        engine::GameObject* go = engine::InstantiateJson(ToPrefab(def), def.file, parent);
        if (go) {
            PieceArt::Dress(*go, def);
            go->transform().SetPosition({0.0f, kParkedY, 0.0f});
            out.push_back(go);
        }
        scene.FinishConstruction(go);
    }
    return out;
}

} // namespace game
