/*
 * Builds the surroundings' visuals in code as the scene wakes and paints the weather over the view
 * each frame. SkyLook makes the backdrop and passes its two pictures to a Sky on the same object,
 * while WeatherLook registers itself as that Sky's effects. From then on the sky drives
 * WeatherLook through two switches, and LateUpdate draws whatever they leave on, timed by one
 * running clock. HintArrowLook builds a hidden child that other code has to show. The block at the
 * end declares the three types to the component registry during static initialisation.
 */
#include "game/content/EnvironmentLooks.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

#include <cmath>

namespace game {

// ---- Sky ----

void SkyLook::Awake() {
    auto* r = GetComponent<engine::MeshRenderer>();
    if (!r) r = gameObject()->AddComponent<engine::MeshRenderer>();
    // The mesh is built from `size` once, so changing `size` after waking leaves the quad as it
    // is.
    r->mesh = engine::Primitives::Quad(size);
    auto m = engine::MakeMaterial("Sky", engine::Shaders::Sky);
    m->renderQueue = engine::RenderQueue::Background;
    m->SetFloat("_TintValue", 0.0f);
    // The bright day fades to a pale horizon; the rainy picture is a low grey lid.
    auto day = engine::Texture::VerticalGradient(4, 128, engine::Color(0.30f, 0.55f, 0.90f, 1.0f),
                                                 engine::Color(0.80f, 0.90f, 0.98f, 1.0f), "SkyDay");
    auto rain = engine::Texture::VerticalGradient(4, 128, engine::Color(0.30f, 0.33f, 0.38f, 1.0f),
                                                  engine::Color(0.62f, 0.65f, 0.70f, 1.0f), "SkyRain");
    m->SetMainTexture(day);
    r->SetSharedMaterial(m);
    // Both textures go to the Sky so it can swap them later. Without a Sky the backdrop simply
    // stays on the day picture set above.
    if (Sky* sky = GetComponent<Sky>()) {
        sky->normalTexture = day;
        sky->rainTexture = rain;
    }
}

// ---- Weather ----

void WeatherLook::Awake() {
    Sky* sky = GetComponent<Sky>();
    // A Sky on this very object wins; the scene is searched only when there is none. If that finds
    // nothing too, nobody switches the effects and they stay off.
    if (!sky) sky = engine::Scene::Current().FindObjectOfType<Sky>(true);
    if (sky) sky->effects = this;
}

void WeatherLook::LateUpdate() {
    // The clock advances before the early return, so it also runs in dry weather. Rain therefore
    // starts with its streaks already spread over the height.
    clock_ += engine::Time::deltaTime();
    if (!rain_ && !lightning_) return;
    engine::Canvas2D& canvas = engine::Canvas2D::Main();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (w <= 0.0f || h <= 0.0f) return;
    const engine::TexturePtr& white = engine::Texture::White();
    if (rain_) {
        // Fixed columns, each falling at its own pace: no random numbers, so runs stay repeatable.
        const float len = h * 0.06f;
        for (int i = 0; i < streaks; ++i) {
            // Multiples of the golden ratio's fraction spread the columns evenly for whatever
            // count is set: 0, 0.618, 0.236, 0.854 and so on.
            const float fx = std::fmod(static_cast<float>(i) * 0.6180339f, 1.0f);
            const float speed = 0.9f + std::fmod(static_cast<float>(i) * 0.37f, 0.6f);
            // fy runs from 1 down towards 0. With h = 1000 and len = 60 a streak goes from y =
            // 1000 to y = -60, so it enters and leaves wholly outside the view and never pops.
            const float fy = 1.0f - std::fmod(clock_ * speed * 1.6f + static_cast<float>(i) * 0.1373f, 1.0f);
            canvas.DrawQuad({fx * w, fy * (h + len) - len, 2.0f, len}, white,
                            engine::Color(0.8f, 0.85f, 0.95f, 0.35f));
        }
    }
    if (lightning_) {
        // A lightning is a few short flickers, not a steady white screen.
        const float flicker = std::fmod(clock_, 1.3f);
        // Each 1.3 s cycle has two flashes, 0 to 0.08 s and 0.16 to 0.22 s. The clock isn't
        // restarted by the switch, so the first flash can come up to 1.08 s after lightning is
        // turned on.
        if (flicker < 0.08f || (flicker > 0.16f && flicker < 0.22f))
            canvas.DrawQuad({0.0f, 0.0f, w, h}, white, engine::Color(1.0f, 1.0f, 1.0f, 0.45f));
    }
}

// ---- Hint arrow ----

void HintArrowLook::Awake() {
    // An "Arrow" child that already exists is kept, so a second one is never stacked on it.
    if (transform().Find("Arrow")) return;
    engine::GameObject* arrow = engine::Scene::Current().CreateGameObject("Arrow", &transform());
    // Points along its own up: a shaft under a head of two slanted bars.
    const engine::Color yellow(1.0f, 0.85f, 0.2f, 1.0f);
    auto shaft = engine::Primitives::Box({0.9f, 3.6f, 0.2f}, yellow);
    auto bar = engine::Primitives::Box({0.9f, 2.6f, 0.2f}, yellow);
    std::vector<engine::MergePart> parts;
    parts.push_back({shaft.get(), glm::translate(engine::Matrix4(1.0f), engine::Vector3(0.0f, -0.8f, 0.0f))});
    // Each bar leans inwards by 40 degrees. The right one is centred at (0.8, 0.6) and is 2.6
    // long, so its top ends near x = 0, y = 1.6, where it meets the left one above the shaft's end
    // at y = 1.0.
    for (float side : {-1.0f, 1.0f}) {
        engine::Matrix4 t = glm::translate(engine::Matrix4(1.0f), engine::Vector3(side * 0.8f, 0.6f, 0.0f));
        t = t * glm::mat4_cast(engine::Euler(0.0f, 0.0f, side * 40.0f));
        parts.push_back({bar.get(), t});
    }
    auto* r = arrow->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::MergeMeshes(parts, "HintArrow");
    auto m = engine::MakeMaterial("HintArrow", engine::Shaders::Unlit);
    m->renderQueue = engine::RenderQueue::Overlay;
    r->SetSharedMaterial(m);
    // The position is local to the camera, so the arrow keeps its place in the view as the camera
    // moves.
    arrow->transform().SetLocalPosition({0.0f, 0.0f, 20.0f});
    arrow->SetActive(false);
}

namespace {
const bool kEnvironmentLooksRegistered = [] {
    engine::ComponentRegistry::Declare<SkyLook>("SkyLook").Field("size", &SkyLook::size);
    engine::ComponentRegistry::Declare<WeatherLook>("WeatherLook").Field("streaks", &WeatherLook::streaks);
    engine::ComponentRegistry::Declare<HintArrowLook>("HintArrowLook");
    return true;
}();
} // namespace

} // namespace game
