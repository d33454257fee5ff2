#include "game/run/Tutorial.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/sequence/myTween.h"
#include "game/run/Character.h"
#include "game/run/Game.h"
#include "game/track/Track.h"

namespace game {

namespace {
const bool kTutorialRegistered = engine::ComponentRegistry::Declare<Tutorial>("Tutorial")
                                     .Field("displayText", &Tutorial::displayText)
                                     .Field("text", &Tutorial::text)
                                     .Field("displayMesh", &Tutorial::displayMesh)
                                     .Field("meshDir", &Tutorial::meshDir)
                                     .Field("time", &Tutorial::time)
                                     .Field("allowHelmet", &Tutorial::allowHelmet)
                                     .Field("endTutorial", &Tutorial::endTutorial);
} // namespace

void Tutorial::Start() {
    Find();
}

void Tutorial::Find() {
    // The pieces are built before the run objects of the scene, so the lookups are repeated until
    // they answer.
    if (!game_) game_ = engine::Handle<Game>(Game::Instance());
    if (Game* g = game_.Get(); g && !character_) character_ = engine::Handle<Character>(g->character());
    if (!track_) track_ = engine::Handle<Track>(Track::Instance());
}

bool Tutorial::TutorialDone() const {
    const Game* g = game_.Get();
    const std::optional<bool> done = g ? g->contracts.profile->TutorialCompleted() : std::nullopt;
    return done.value_or(false);
}

void Tutorial::Update() {
    if (TutorialDone()) SetEnabled(false);
}

void Tutorial::OnTriggerExit(engine::Collider& other) {
    Find();
    Game* g = game_.Get();
    Character* c = character_.Get();
    // Only the runner's own capsule counts: the coin magnet's reach is a trigger under it too.
    if (!enabled() || !g || !c || &other != c->characterColliderTrigger || c->stopColliding) return;
    if (TutorialDone()) return;
    if (displayText) g->contracts.slideIn->QueueMessage(text);
    // On the controller's runner: the last point disables itself the next frame, which would stop
    // its own sequences with the arrow still on screen.
    if (displayMesh && Arrow()) g->StartCoroutine(ArrowAnimation());
    g->contracts.helmet->SetHelmetAllowed(allowHelmet);
    if (endTutorial) {
        if (Track* t = track_.Get()) {
            t->IsRunningOnTutorialTrack = false;
            t->tutorial = false;
        }
        g->contracts.profile->CompleteTutorial();
    }
}

engine::GameObject* Tutorial::Arrow() {
    if (engine::GameObject* m = mesh_.Get()) return m;
    engine::Camera* cam = engine::Camera::main();
    engine::Transform* arrow = cam ? cam->transform().Find("Arrow") : nullptr;
    if (!arrow) {
        engine::Log::Warning("Tutorial: the main camera has no \"Arrow\" child; no swipe hint is shown");
        return nullptr;
    }
    mesh_ = engine::Handle<engine::GameObject>(arrow->gameObject());
    return arrow->gameObject();
}

engine::Sequence Tutorial::ArrowAnimation() {
    // Everything the slide needs is copied before the first wait: the sequence may outlive this
    // point's object.
    engine::GameObject* arrow = Arrow();
    if (!arrow) co_return;
    const float duration = time;
    const engine::Quaternion turn =
        glm::angleAxis(meshDir * engine::Mathf::Deg2Rad, engine::Vector3(0, 0, 1)) *
        glm::angleAxis(180.0f * engine::Mathf::Deg2Rad, engine::Vector3(0, 1, 0));
    arrow->transform().SetLocalRotation(turn);
    arrow->SetActive(true);
    const engine::Vector3 pos(0.0f, 0.0f, kArrowDistance);
    const engine::Vector3 up = turn * engine::Vector3(0, 1, 0);
    engine::Handle<engine::GameObject> handle(arrow);
    engine::Handle<Game> game = game_;
    co_await engine::myTween::Run(duration, [handle, game, pos, up](float t) {
        engine::GameObject* a = handle.Get();
        if (!a) return;
        a->transform().SetLocalPosition(engine::Lerp(pos - up * 5.0f, pos + up * 5.0f, t));
        if (engine::Renderer* r = a->GetComponentInChildren<engine::Renderer>(true))
            if (engine::Material* m = r->material())
                m->SetMainTextureOffset(
                    engine::Lerp(engine::Vector2(0.0f), engine::Vector2(0.0f, -0.035f), t));
        // Leaving the run mid-slide must not leave the hint hanging in the menu's view.
        const Game* g = game.Get();
        if (!g || !g->IsInGame.Get()) a->transform().SetLocalPosition({1000.0f, 1000.0f, 0.0f});
    });
    if (engine::GameObject* a = handle.Get()) a->SetActive(false);
}

} // namespace game
