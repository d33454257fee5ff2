#pragma once
// A straight line of coins on a piece, lent from the pool while the piece is laid. A line hung
// above `topLevelHight` is a top-level line: it is registered with the CoinLineManager and its
// coins stay hidden unless the runner is up there too (a spring jump shows them, a flight clears
// them).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/track/TrackObject.h"

#include <vector>

namespace game {

class Coin;

class CoinLine : public engine::Component {
public:
    const char* TypeName() const override { return "CoinLine"; }
    void Awake() override;
    /// Makes room for the line's coins while the piece is built (Awake waits for the first laying).
    void Preload();

    float length = 100.0f;
    float coinSpacing = 15.0f;
    float topLevelHight = 70.0f;
    std::vector<Coin*> activeCoins;

    /// Switches every renderer and collider below each of its coins.
    void ToggleCoinVisibility(bool active);
    /// Deactivates its coins and gives them back to the pool.
    void RemoveCoins();
    bool IsTopLevel() const;

private:
    void OnActivate();
    void OnDeactivate();
    TrackObjectListener listener_;
};

class CoinLineManager : public engine::Component {
public:
    const char* TypeName() const override { return "CoinLineManager"; }
    static CoinLineManager* Instance();

    std::vector<CoinLine*> topLevelPlaced;

    /// Hides the line's coins and registers it.
    void AddLine(CoinLine& line);
    /// Shows the line's coins again and forgets it.
    void RemoveLine(CoinLine& line);
    void ToggleLines(bool active);
    /// Every registered line shown and emptied back into the pool; then the list is cleared.
    void ClearTopLevelLines();
    void Reset() { topLevelPlaced.clear(); }
};

/// Switches every renderer and collider in the subtree of `root` (no allocation).
void SetRenderersAndColliders(engine::GameObject& root, bool on);

} // namespace game
