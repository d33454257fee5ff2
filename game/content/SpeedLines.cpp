#include "game/content/SpeedLines.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "game/run/Game.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kNear = 7.0f, kFar = 45.0f; // camera-local depth the streaks travel through
constexpr float kLength = 7.0f;
} // namespace

float SpeedLines::IntensityAt(float speed) const {
    if (fullSpeed <= startSpeed) return speed >= startSpeed ? 1.0f : 0.0f;
    return std::clamp((speed - startSpeed) / (fullSpeed - startSpeed), 0.0f, 1.0f);
}

void SpeedLines::Awake() {
    static const engine::MeshPtr mesh =
        engine::Primitives::Box({0.09f, 0.09f, kLength}, engine::Colors::white);
    material_ = engine::MakeMaterial("SpeedLines", engine::Shaders::Transparent,
                                     engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    count = std::clamp(count, 0, 64);
    lines_.clear();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = gameObject()->scene().CreateGameObject("SpeedLine", &transform());
        auto* r = go->AddComponent<engine::MeshRenderer>();
        r->mesh = mesh;
        r->SetSharedMaterial(material_);
        // Spread round the edge of the view, at staggered depths so they never pass in step.
        Line l;
        l.go = engine::Handle<engine::GameObject>(go);
        l.angle = (static_cast<float>(i) + 0.37f * static_cast<float>(i % 3)) * 6.2831853f /
                  static_cast<float>(count);
        l.z = kNear + std::fmod(static_cast<float>(i) * 11.3f, kFar - kNear);
        lines_.push_back(l);
        go->SetActive(false);
    }
}

void SpeedLines::LateUpdate() {
    const Game* game = Game::Instance();
    const float intensity = game && game->IsInGame.Get() ? IntensityAt(game->currentSpeed) : 0.0f;
    const bool show = intensity > 0.0f;
    if (show != shown_) {
        shown_ = show;
        for (const Line& l : lines_)
            if (engine::GameObject* go = l.go.Get()) go->SetActive(show);
    }
    if (!show) return;
    material_->SetColor(engine::Color(1.0f, 1.0f, 1.0f, opacity * intensity));
    const float dz = game->currentSpeed * 0.35f * engine::Time::deltaTime();
    for (Line& l : lines_) {
        l.z -= dz;
        if (l.z < kNear) l.z += kFar - kNear;
        // Just inside the edge of a portrait view (half of it spans about 0.44 x depth across and
        // 0.78 x depth up): an ellipse in the outer ring, so the runner and the track ahead stay clear.
        const float rx = 0.36f * l.z, ry = 0.6f * l.z;
        if (engine::GameObject* go = l.go.Get())
            go->transform().SetLocalPosition({std::cos(l.angle) * rx, std::sin(l.angle) * ry, l.z});
    }
}

namespace {
const bool kSpeedLinesRegistered = engine::ComponentRegistry::Declare<SpeedLines>("SpeedLines")
                                       .Field("startSpeed", &SpeedLines::startSpeed)
                                       .Field("fullSpeed", &SpeedLines::fullSpeed)
                                       .Field("opacity", &SpeedLines::opacity)
                                       .Field("count", &SpeedLines::count);
}

} // namespace game
