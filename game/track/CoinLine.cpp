/*
 * Lays a row of pooled coins along the object's forward axis on activation and returns them on
 * deactivation. Lines placed high enough also register with CoinLineManager, which hides their
 * coins and can later show, hide or empty all registered lines together. Visibility is switched on
 * the renderers and colliders themselves, so hidden coins stay lent and in place. The manager
 * holds plain pointers, which a line's deactivation removes.
 */
#include "game/track/CoinLine.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/track/Coin.h"
#include "game/track/CoinPool.h"

#include <algorithm>

namespace game {

// Walks the hierarchy depth first, so parts on child objects, such as a coin's pivot and glow, are
// switched along with those on the root.
void SetRenderersAndColliders(engine::GameObject& root, bool on) {
    for (const auto& c : root.components()) {
        if (auto* r = dynamic_cast<engine::Renderer*>(c.get()))
            r->SetEnabled(on);
        else if (auto* col = dynamic_cast<engine::Collider*>(c.get()))
            col->SetEnabled(on);
    }
    for (engine::Transform* child : root.transform().children())
        SetRenderersAndColliders(*child->gameObject(), on);
}

// ---- CoinLine ----

void CoinLine::Preload() {
    // The extra one counts the coin at distance 0: length 100 with spacing 15 gives 7.67, cut to
    // 7, for coins at 0 to 90. The check avoids dividing by zero.
    activeCoins.reserve(static_cast<size_t>(coinSpacing > 0.0f ? length / coinSpacing + 1.0f : 1.0f));
}

void CoinLine::Awake() {
    Preload();
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
}

bool CoinLine::IsTopLevel() const {
    return transform().position().y > topLevelHight;
}

void CoinLine::OnActivate() {
    CoinPool* pool = CoinPool::Instance();
    if (!pool) return;
    // A spacing of 0 or less would never reach the end of the line.
    if (length > 0.0f && coinSpacing > 0.0f) {
        const engine::Vector3 origin = transform().position();
        const engine::Vector3 forward = transform().forward();
        for (float d = 0.0f; d < length; d += coinSpacing) {
            Coin* coin = pool->GetCoin();
            coin->transform().SetParent(&transform(), true);
            coin->transform().SetPosition(origin + forward * d);
            if (TrackObject* t = coin->trackObject()) t->Activate();
            activeCoins.push_back(coin);
        }
    }
    if (IsTopLevel()) {
        if (CoinLineManager* manager = CoinLineManager::Instance()) {
            // Must follow the laying loop: activating a coin shows it, and AddLine can hide only
            // coins already in activeCoins.
            manager->AddLine(*this);
            const CoinRunLink* run = pool->run();
            // Undoes the hiding just done by AddLine when the runner is already above this height
            // and not flying.
            if (run && run->CharacterY() > topLevelHight && !run->IsInFlypackMode())
                ToggleCoinVisibility(true);
        }
    }
}

void CoinLine::OnDeactivate() {
    RemoveCoins();
    if (IsTopLevel())
        if (CoinLineManager* manager = CoinLineManager::Instance()) manager->RemoveLine(*this);
}

void CoinLine::RemoveCoins() {
    for (Coin* c : activeCoins)
        if (TrackObject* t = c->trackObject()) t->Deactivate();
    if (CoinPool* pool = CoinPool::Instance()) pool->Put(activeCoins);
    // Emptied so that a later call has nothing to return; a line cleared by the manager still runs
    // this again when its piece is deactivated.
    activeCoins.clear();
}

void CoinLine::ToggleCoinVisibility(bool active) {
    for (Coin* c : activeCoins)
        SetRenderersAndColliders(*c->gameObject(), active);
}

// ---- CoinLineManager ----

CoinLineManager* CoinLineManager::Instance() {
    static engine::Handle<CoinLineManager> cache;
    return engine::FindSceneInstance(cache);
}

void CoinLineManager::AddLine(CoinLine& line) {
    line.ToggleCoinVisibility(false);
    topLevelPlaced.push_back(&line);
}

void CoinLineManager::RemoveLine(CoinLine& line) {
    line.ToggleCoinVisibility(true);
    std::erase(topLevelPlaced, &line);
}

void CoinLineManager::ToggleLines(bool active) {
    for (CoinLine* line : topLevelPlaced)
        line->ToggleCoinVisibility(active);
}

void CoinLineManager::ClearTopLevelLines() {
    for (CoinLine* line : topLevelPlaced) {
        // Switches everything back on while the line still holds its coins, since RemoveCoins
        // empties the list.
        line->ToggleCoinVisibility(true);
        line->RemoveCoins();
    }
    // The list is cleared only after the loop, because erasing lines one by one inside it would
    // invalidate the iteration.
    Reset();
}

static const bool kCoinLineRegistered = [] {
    engine::ComponentRegistry::Declare<CoinLine>("CoinLine")
        .Field("length", &CoinLine::length)
        .Field("coinSpacing", &CoinLine::coinSpacing)
        .Field("topLevelHight", &CoinLine::topLevelHight);
    engine::ComponentRegistry::Declare<CoinLineManager>("CoinLineManager");
    return true;
}();

} // namespace game
