#pragma once
// Coins that belong to no piece: the flypack's trail in the air (one coin per frame along a path
// that holds a lane, then drifts to a neighbour) and the rows of a spring jump. Both give their
// coins back when their power-up ends or the game returns to the menu.

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/sequence/Sequence.h"

#include <vector>

namespace game {

class Coin;

class InAirCoinsManager : public engine::Behaviour {
public:
    const char* TypeName() const override { return "InAirCoinsManager"; }
    void Awake() override;

    float stayInTrackDistance = 60.0f;
    float coinDistance = 30.0f;
    /// Length of the drift to the next lane (the flypack's own setting when it exists).
    float characterChangeTrackLength = 60.0f;
    std::vector<Coin*> coins;
    engine::KeyframeCurve curve; ///< lane x as a function of z, rebuilt per flight

    /// Lays a trail from startZ over `length` at `height`, one coin a frame.
    void Spawn(float startZ, float length, float height);
    /// Every coin of the trail back to the pool (a trail still being laid stops).
    void ReleaseCoins();

private:
    engine::Sequence SpawnCoins(float startZ, float length, float height);
};

class SpringJumpCoinsManager : public engine::Component {
public:
    const char* TypeName() const override { return "SpringJumpCoinsManager"; }
    void Awake() override;
    std::vector<Coin*> coins;

    /// Three coins across the lanes at z, `height` above the track.
    void placeRow(float z, float height);
    void ReleaseCoins();
};

/// Hides a lent coin and gives it back.
void ReturnCoins(std::vector<Coin*>& coins);

} // namespace game
