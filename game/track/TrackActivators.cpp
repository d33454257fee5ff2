/*
 * Makes parts of a track piece react when the piece is laid or recycled. Each component connects
 * callbacks in Awake to the TrackObject on its own game object, whose activate and deactivate
 * events drive the rest. Two of them switch renderers on and off; the other two change the piece
 * on activation and do nothing on deactivation.
 */
#include "game/track/TrackActivators.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "game/track/TrackPiece.h"

namespace game {

// ---- RendererActivator ----

void RendererActivator::Awake() {
    listener_.Connect(
        *gameObject(), [this] { Set(true); }, [this] { Set(false); });
    Set(false);
}

void RendererActivator::Set(bool on) {
    if (engine::Renderer* r = GetComponent<engine::Renderer>()) r->SetEnabled(on);
}

// ---- TrainRendererActivator ----

void TrainRendererActivator::Awake() {
    renderers_.clear();
    // Must run before the Set(false) below, which would leave no enabled renderer to find. One
    // that is disabled now is not listed, so laying the piece does not switch it on.
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(false))
        if (r->enabled()) renderers_.emplace_back(r);
    listener_.Connect(
        *gameObject(), [this] { Set(true); }, [this] { Set(false); });
    Set(false);
}

void TrainRendererActivator::Set(bool on) {
    for (const auto& h : renderers_)
        if (engine::Renderer* r = h.Get()) r->SetEnabled(on);
}

// ---- Mirror ----

void Mirror::Awake() {
    children.clear();
    for (engine::Transform* child : transform().children())
        children.emplace_back(child->gameObject());
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [] {});
}

void Mirror::OnActivate() {
    // One sign is drawn for the whole group, so the children stay arranged relative to each other:
    // x values 20 and -5 become -20 and 5 together.
    const float sign = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
    for (const auto& h : children) {
        engine::GameObject* go = h.Get();
        if (!go) continue;
        engine::Vector3 p = go->transform().localPosition();
        p.x *= sign;
        go->transform().SetLocalPosition(p);
    }
}

// ---- TunnelActivator ----

void TunnelActivator::Awake() {
    piece_ = engine::Handle<TrackPiece>(gameObject()->GetComponentInParent<TrackPiece>());
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [] {});
}

void TunnelActivator::OnActivate() {
    TrackPiece* piece = piece_.Get();
    if (!piece || piece->CheckPoints.empty()) return;
    int lane = -1;
    // Id 1 gives lane 2, which GetTrackX puts at x = 40 with a spacing of 20. An id outside 0 to 3
    // leaves the lane as it was.
    switch (id) {
    case 0:
    case 3:
        lane = 0;
        break;
    case 1:
        lane = 2;
        break;
    case 2:
        lane = 1;
        break;
    default:
        return;
    }
    piece->CheckPoints.front().TrackNumber = lane;
}

static const bool kRegRenderer = engine::ComponentRegistry::Declare<RendererActivator>("RendererActivator");
static const bool kRegTrain =
    engine::ComponentRegistry::Declare<TrainRendererActivator>("TrainRendererActivator");
static const bool kRegMirror = engine::ComponentRegistry::Declare<Mirror>("Mirror");
static const bool kRegTunnel =
    engine::ComponentRegistry::Declare<TunnelActivator>("TunnelActivator").Field("id", &TunnelActivator::id);

} // namespace game
