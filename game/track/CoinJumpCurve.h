#pragma once
// Coins along the arc of a normal jump, lent while the piece is laid. The arc is the jump the
// runner makes at the current level speed; when a ride changes the speed curve the arc stretches
// and the coins are spread evenly over it again.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/track/TrackObject.h"

#include <vector>

namespace game {

class Coin;

class CoinJumpCurve : public engine::Component {
public:
    const char* TypeName() const override { return "CoinJumpCurve"; }
    void Awake() override;
    void OnDestroy() override;
    /// Makes room for the arc's coins while the piece is built (Awake waits for the first laying).
    void Preload() { coins.reserve(16); }

    /// Shifts the arc back by this ratio of its length (0.5 puts the top over the object).
    float curveOffset = 0.0f;
    float coinSpacing = 15.0f;
    float beginRatio = 0.0f;
    float endRatio = 1.0f;
    int activation = 0; ///< how often it is activated now (1 while laid)
    std::vector<Coin*> coins;

    /// The point of the arc at ratio r (0 take-off, 1 landing) for a jump at `speed`.
    engine::Vector3 CurvePoint(float r, float speed) const;
    /// The same at the current level speed.
    engine::Vector3 CalcJumpCurve(float r) const;
    /// Spreads the coins evenly from take-off to landing of the arc for `forSpeed`.
    void PositionCoins(float forSpeed);

private:
    void OnActivate();
    void OnDeactivate();
    float LevelSpeed() const;
    TrackObjectListener listener_;
};

/// One coin at a spot.
class CoinPlaceholder : public engine::Component {
public:
    const char* TypeName() const override { return "CoinPlaceholder"; }
    void Awake() override;
    Coin* coin = nullptr;

private:
    void OnActivate();
    void OnDeactivate();
    TrackObjectListener listener_;
};

} // namespace game
