/*
 * Keeps a pooled coin's state in step with each lending. Awake caches the coin's parts and
 * subscribes to its TrackObject, whose activation makes the coin visible and collectable and whose
 * deactivation hides it and puts the fade materials back on. In between, CoinPool::Update calls
 * ChangeMats, and NotifyPickup reports a collection to the pool before hiding the coin.
 */
#include "game/track/Coin.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/track/CoinPool.h"
#include "game/track/Track.h"

namespace game {

void Coin::Awake() {
    engine::Transform& t = transform();
    if (t.childCount() > 0) {
        pivot = t.GetChild(0);
        initialPivotPosition = pivot->localPosition();
        meshRender = pivot->gameObject()->GetComponent<engine::Renderer>();
    }
    if (engine::Transform* g = t.Find("Glow")) {
        glow_ = g;
        initialGlowPosition = g->localPosition();
        glowRender = g->gameObject()->GetComponent<engine::Renderer>();
    }
    pickupCollider = GetComponent<engine::Collider>();
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
}

void Coin::SetVisible(bool visible) {
    if (meshRender) meshRender->SetEnabled(visible);
    if (glowRender) glowRender->SetEnabled(visible);
}

void Coin::OnActivate() {
    // CoinPool::Update turns this collider off once the coin falls behind the runner, so without
    // this line a reused coin could not be touched.
    if (pickupCollider) pickupCollider->SetEnabled(true);
    SetVisible(true);
    canPickup = true;
    if (pivot) pivot->SetLocalPosition(initialPivotPosition);
    if (glow_) glow_->SetLocalPosition(initialGlowPosition);
}

void Coin::OnDeactivate() {
    SetVisible(false);
    canPickup = false;
    if (Track* track = Track::Instance()) {
        Track::SetMaterialsToRenders(track->TrackFadeMaterials, meshRender);
        Track::SetMaterialsToRenders(track->TrackFadeMaterials, glowRender);
    }
    // Lets ChangeMats act again in the next lending; left true, the coin would keep its fade
    // materials then.
    hasChanged = false;
}

void Coin::ChangeMats() {
    if (hasChanged) return;
    if (Track* track = Track::Instance()) {
        Track::SetMaterialsToRenders(track->TrackMaterials, meshRender);
        Track::SetMaterialsToRenders(track->TrackMaterials, glowRender);
    }
    hasChanged = true;
}

void Coin::NotifyPickup(IPickupParticles& particles) {
    if (!canPickup) return;
    // Cleared before the pool raises its event, so a handler that leads back here cannot count the
    // coin twice.
    canPickup = false;
    ++taken;
    if (CoinPool* pool = CoinPool::Instance()) pool->CoinPickedUp(*this);
    particles.PickedupCoin(transform().position().y);
    SetVisible(false);
}

static const bool kCoinRegistered = engine::ComponentRegistry::Declare<Coin>("Coin");

} // namespace game
