/*
 * Plays back a recorded path as a translucent character model. Awake subscribes to the
 * game-started event, whose handler stamps runStart_ and sets inRun_; LateUpdate then turns the
 * time since that stamp into a place on the path and decides whether the model shows. The model is
 * built on the first frame it has to show, so a ghost that stays hidden costs no model.
 */
#include "game/content/Ghost.h"

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/content/CharacterModel.h"
#include "game/meta/PlayerInfo.h"
#include "game/run/Game.h"

#include <algorithm>

namespace game {

engine::Vector3 Ghost::PositionAt(const std::vector<GhostSample>& path, float t) {
    if (path.empty()) return engine::Vector3(0.0f);
    if (t <= path.front().time) return path.front().position;
    if (t >= path.back().time) return path.back().position;
    // The returns above leave front.time < t < back.time, so next is neither begin nor end and
    // next - 1 is valid. With samples at 1.0 and 1.5 and t = 1.2, f is 0.2 / 0.5 = 0.4.
    const auto next = std::upper_bound(path.begin(), path.end(), t,
                                       [](float v, const GhostSample& s) { return v < s.time; });
    const GhostSample& b = *next;
    const GhostSample& a = *(next - 1);
    const float span = b.time - a.time;
    const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
    return a.position + (b.position - a.position) * f;
}

void Ghost::Awake() {
    runLink_ = Game::OnGameStarted().Connect([this] {
        inRun_ = true;
        runStart_ = engine::Time::timeAsDouble();
    });
}

void Ghost::OnDestroy() {
    runLink_.Disconnect();
}

void Ghost::BuildModel() {
    model_ = engine::Scene::Current().CreateGameObject("GhostModel");
    model_->transform().SetParent(&transform(), false);
    // Stays the fallback when there is no PlayerInfo, or when its number is no defined character
    // or is none.
    CharacterType type = CharacterType::zeno;
    if (PlayerInfo::Exists()) {
        const int current = PlayerInfo::Instance().currentCharacter();
        if (engine::EnumIsDefined<CharacterType>(current) && current != static_cast<int>(CharacterType::none))
            type = static_cast<CharacterType>(current);
    }
    animation_ = BuildCharacterModel(*model_, type);
    // One see-through material for every part: the vertex colours still carry the look.
    auto glass = std::make_shared<engine::Material>("GhostMaterial", engine::Shaders::Fade);
    glass->SetColor(engine::Color(0.75f, 0.9f, 1.0f, kAlpha));
    glass->renderQueue = engine::RenderQueue::Transparent;
    for (engine::Renderer* r : model_->GetComponentsInChildren<engine::Renderer>(true))
        r->SetSharedMaterial(glass);
    if (animation_) {
        if (engine::AnimationState* run = animation_->State("run")) run->wrapMode = engine::WrapMode::Loop;
        animation_->Play("run");
    }
}

void Ghost::LateUpdate() {
    Game* game = Game::Instance();
    // Leaving the game ends the ghost's run until the next start event, even if IsInGame turns
    // true again before it.
    if (inRun_ && (!game || !game->IsInGame.Get())) inRun_ = false;
    const float t = static_cast<float>(engine::Time::timeAsDouble() - runStart_);
    // Past the end of the best run it lingers a moment where that run ended, then goes.
    const bool show = inRun_ && !path.empty() && t <= path.back().time + kLinger && (!wanted || wanted()) &&
                      game && game->character();
    if (show && !model_) BuildModel();
    if (model_ && show != shown_) model_->SetActive(show);
    shown_ = show;
    if (show) transform().SetPosition(PositionAt(path, t));
}

} // namespace game
