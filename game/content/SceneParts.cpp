#include "game/content/SceneParts.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/Input.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Font.h"
#include "game/content/CharacterAnimator.h"
#include "game/content/CharacterModel.h"
#include "game/content/PieceArt.h"
#include "game/content/PieceBuilder.h"
#include "game/meta/PlayerInfo.h"
#include "game/run/Game.h"
#include "game/track/CoinPool.h"
#include "game/track/TrackActivators.h"

namespace game {

void PieceCatalogue::Awake() {
    // Coins are lent from the pool as pieces are laid; their look comes from the same art.
    if (CoinPool* pool = CoinPool::Instance()) pool->dressCoin = &PieceArt::DressCoin;
    std::vector<std::string> errors;
    const std::vector<PieceDef> defs = PieceBuilder::LoadCatalogue(errors);
    for (const std::string& e : errors)
        engine::Log::Warning(e);
    piecesBuilt = static_cast<int>(PieceBuilder::Instantiate(defs, &transform()).size());
    if (piecesBuilt == 0) engine::Log::Error("The piece catalogue built no pieces; the track cannot be laid");
}

void MenuStage::Awake() {
    PieceDef def;
    def.name = "MenuStage";
    def.envType = EnvType::Forest;
    def.zSize = length;
    engine::MeshRenderer* merged = PieceArt::Dress(*gameObject(), def);
    if (!merged) return;
    // The art parks itself until a piece is laid; the stage is never laid, so it shows on its own.
    if (auto* activator = merged->GetComponent<RendererActivator>()) gameObject()->scene().Destroy(activator);
    renderer_ = merged;
}

void MenuStage::Update() {
    if (!renderer_) return;
    Game* game = Game::Instance();
    renderer_->SetEnabled(game && game->IsInTopMenu.Get());
}

void CharacterLook::Awake() {
    // The runner wears the profile's current character; the start-up sequence has read the profile.
    if (PlayerInfo::Exists()) {
        const int current = PlayerInfo::Instance().currentCharacter();
        if (engine::EnumIsDefined<CharacterType>(current) && current != static_cast<int>(CharacterType::none))
            character = static_cast<CharacterType>(current);
    }
    BuildCharacterModel(*gameObject(), character);
}

namespace {
const bool kRegistered = [] {
    engine::ComponentRegistry::Declare<PieceCatalogue>("PieceCatalogue");
    engine::ComponentRegistry::Declare<MenuStage>("MenuStage").Field("length", &MenuStage::length);
    engine::ComponentRegistry::Declare<CharacterLook>("CharacterLook")
        .Field("character", &CharacterLook::character);
    engine::ComponentRegistry::Declare<CharacterAnimator>("CharacterAnimator");
    return true;
}();
} // namespace

} // namespace game
