#pragma once
// The one pool of coin objects every coin layout borrows from. A coin is created only when none is
// free; surplus free coins are destroyed a few at a time by a slow clean-up, so a burst of demand
// leaves no large idle pool and trimming never costs much in one frame. Each frame the pool also
// stops the spinning of pickups left behind, spins the others when the frame is drawn, and switches
// approaching coins from their fade-out materials to the normal ones.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"
#include "game/common/IGameStats.h"
#include "game/common/Parking.h"
#include "game/track/CoinLinks.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

class Coin;
class CoinJumpCurve;
class MovingCoin;
class PickupRotate;
class Track;

class CoinPool : public engine::Behaviour {
public:
    const char* TypeName() const override { return "CoinPool"; }
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

    static CoinPool* Instance();

    // ---- Settings (scene data) ----
    /// Prefab resource of a coin (a Coin with a pivot child, a trigger collider and a PickupRotate).
    std::string coinTemplate = "Prefabs/Coin";
    int numDeletedPerCleanup = 4;
    float cleanupIntervalInSeconds = 5.0f;
    /// New coins are created at spawnPoint + spawnSpacing x (number of free coins).
    engine::Vector3 spawnPoint{0.0f, kParkedY, 0.0f};
    engine::Vector3 spawnSpacing{-20.0f, 0.0f, 0.0f};
    /// Spinning stops for pickups this far behind the runner.
    float stopRotateBehind = 50.0f;

    // ---- Wiring ----
    /// The run, set by the run controller (null to unhook it); without one the runner counts as
    /// standing at z = 0.
    void SetRun(CoinRunLink* link);
    CoinRunLink* run() const { return run_; }
    /// Gives a freshly built coin its look (meshes cannot be named in scene data), before it wakes.
    std::function<void(engine::GameObject&)> dressCoin;

    // ---- State ----
    std::vector<Coin*> coins;       ///< free coins, parked
    std::vector<Coin*> activeCoins; ///< lent coins
    std::vector<PickupRotate*> activeRotatePickups;
    /// Arcs laid now: told when the run's speed curve changes.
    std::vector<CoinJumpCurve*> laidArcs;
    /// Moving coins between their activation and deactivation (the crash autopilot asks them).
    std::vector<MovingCoin*> activeMovingCoins;
    int numberOfActiveCoins = 0;
    int numberOfActiveCoins_high = 0;
    /// Coins collected since the process started.
    int coinsPickedUp = 0;
    /// The run's scoreboard every taken coin is counted in (the composition root sets it).
    IGameStats* stats = nullptr;
    /// Raised for each coin collected, before it is hidden.
    engine::Event<Coin&> OnCoinPickedUp;

    /// A coin, active and lent; creates one when none is free (never fails).
    Coin* GetCoin();
    /// Takes a lent coin back: a child of the pool again, parked 1000 below where it was.
    void Put(Coin* coin);
    void Put(std::vector<Coin*>& list);
    int NumberOfActiveCoins() const { return numberOfActiveCoins; }
    const std::vector<PickupRotate*>& ActiveRotatingPickups() const { return activeRotatePickups; }

    /// One clean-up pass: destroys min(free, numDeletedPerCleanup + 1) free coins from the end.
    void CleanupOnce();

    // ---- Called by the coins and spinners themselves ----
    void CoinPickedUp(Coin& coin);
    void AddRotate(PickupRotate& p);
    void RemoveRotate(PickupRotate& p);

private:
    engine::Sequence Cleanup();
    Coin* CreateCoin();
    float aheadAlpha() const;

    CoinRunLink* run_ = nullptr;
    engine::ScopedConnection speedLink_;
    engine::Handle<Track> track_;
    bool warnedTemplate_ = false;
};

} // namespace game
