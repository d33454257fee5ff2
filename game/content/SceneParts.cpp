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
#include "game/powerups/SpringBonusBox.h"
#include "game/run/Flypack.h"
#include "game/run/Game.h"
#include "game/track/CoinPool.h"
#include "game/track/TrackActivators.h"
#include "game/track/TrackPiece.h"

#include <cmath>

namespace game {

void PieceCatalogue::Awake() {
    // Coins are lent from the pool as pieces are laid; their look comes from the same art.
    if (CoinPool* pool = CoinPool::Instance()) pool->dressCoin = &PieceArt::DressCoin;
    // The flight state may have started before this woke: it makes its bonus groups on receipt.
    if (auto* flypack = engine::Scene::Current().FindObjectOfType<Flypack>(true))
        flypack->SetPickupDresser(&PieceArt::DressPickupGroup);
    if (auto* box = engine::Scene::Current().FindObjectOfType<SpringBonusBox>(true))
        box->dressPickups = &PieceArt::DressPickupGroup;
    std::vector<std::string> errors;
    const std::vector<PieceDef> defs = PieceBuilder::LoadCatalogue(errors);
    for (const std::string& e : errors)
        engine::Log::Warning(e);
    piecesBuilt = static_cast<int>(PieceBuilder::Instantiate(defs, &transform()).size());
    if (piecesBuilt == 0) engine::Log::Error("The piece catalogue built no pieces; the track cannot be laid");
}

namespace {
// A stretch of dressed forest track under `parent`, starting `z` units along it; never laid, so it
// is shown and hidden by the stage itself.
engine::Component* StageStretch(engine::GameObject& parent, const char* name, float z, float length) {
    if (length <= 0.0f) return nullptr;
    engine::GameObject* go = parent.scene().CreateGameObject(name, &parent.transform());
    go->transform().SetLocalPosition({0.0f, 0.0f, z});
    PieceDef def;
    def.name = name;
    def.envType = EnvType::Forest;
    def.zSize = length;
    engine::MeshRenderer* merged = PieceArt::Dress(*go, def);
    if (!merged) return nullptr;
    if (auto* activator = merged->GetComponent<RendererActivator>()) go->scene().Destroy(activator);
    return merged;
}

// A length read from scene data: out-of-range values would dress millions of sleepers.
float CheckedLength(const char* field, float value, float fallback) {
    if (std::isfinite(value) && value >= 0.0f && value <= MenuStage::kMaxLength) return value;
    engine::Log::Warning("MenuStage: \"", field, "\" ", value, " is outside 0..", MenuStage::kMaxLength,
                         "; using ", fallback);
    return fallback;
}
} // namespace

void MenuStage::Awake() {
    length = CheckedLength("length", length, 400.0f);
    behind = CheckedLength("behind", behind, 200.0f);
    ahead_ = StageStretch(*gameObject(), "Ahead", 0.0f, length);
    behind_ = StageStretch(*gameObject(), "Behind", -behind, behind);
}

void MenuStage::LateUpdate() {
    Game* game = Game::Instance();
    const bool menu = !game || game->IsInTopMenu.Get();
    // The hand-over: the stage stays until the run's first piece is laid and on.
    bool courseOn = false;
    if (Track* track = Track::Instance())
        courseOn = !track->activeTrackPieces.empty() && track->activeTrackPieces.front()->enabled();
    if (ahead_) ahead_->SetEnabled(menu || !courseOn);
    // Past this the camera no longer sees the start of the course.
    const Character* c = game ? game->character() : nullptr;
    const bool nearStart = !c || c->z < behind + 200.0f;
    if (behind_) behind_->SetEnabled(menu || nearStart);
}

void CharacterLook::Awake() {
    // The runner wears the profile's current character; the start-up sequence has read the profile.
    if (PlayerInfo::Exists()) {
        const int current = PlayerInfo::Instance().currentCharacter();
        if (engine::EnumIsDefined<CharacterType>(current) && current != static_cast<int>(CharacterType::none))
            character = static_cast<CharacterType>(current);
        themeIndex = PlayerInfo::Instance().currentThemeIndex();
    }
    const std::optional<OutfitColors> outfit = OutfitColorsFor(character, themeIndex);
    BuildCharacterModel(*gameObject(), character, outfit ? &*outfit : nullptr);
}

namespace {
const bool kScenePartsRegistered = [] {
    engine::ComponentRegistry::Declare<PieceCatalogue>("PieceCatalogue");
    engine::ComponentRegistry::Declare<MenuStage>("MenuStage")
        .Field("length", &MenuStage::length)
        .Field("behind", &MenuStage::behind);
    engine::ComponentRegistry::Declare<CharacterLook>("CharacterLook")
        .Field("character", &CharacterLook::character)
        .Field("themeIndex", &CharacterLook::themeIndex);
    engine::ComponentRegistry::Declare<CharacterAnimator>("CharacterAnimator");
    return true;
}();
} // namespace

} // namespace game
