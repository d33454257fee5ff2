#pragma once
// The run's scoreboard as the run core and the screens see it: the counters the run writes, the
// power-up timers it steps, and the few totals a screen shows. GameStats fills it.

#include <string_view>

namespace game {

/// The kind of surface under the character for the per-surface distances.
enum class RunSurface { ground, station, stone, air };

/// The kinds of crash the character counters tell apart.
enum class StatsCrash { None, Piece, Stone, Train, Barrier, MovingTrain, FallCliff };

class IGameStats {
public:
    virtual ~IGameStats() = default;

    /// Zeroes the run's counters (a run's intro calls it at its start and again when it ends).
    virtual void Reset() = 0;
    /// Forgets every running power-up timer.
    virtual void ClearPowerups() = 0;
    /// Counts the running power-up timers down by dt seconds (once per frame, unless paused).
    virtual void UpdatePowerupTimes(float dt) = 0;
    virtual void RemoveHoverHelmPowerup() = 0;
    virtual void RemoveShieldPowerup() = 0;

    /// Whole metres of the run (character z / distancePerMeter, rounded).
    virtual void SetMeters(float meters) = 0;
    /// Seconds the run lasted, set when the character dies.
    virtual void SetDuration(float seconds) = 0;
    /// While set the power-up timers do not run (from a death until the revive or the menu).
    virtual void SetPausePowerups(bool paused) = 0;
    virtual void SetCharacterDayEventActivated(bool active) = 0;
    virtual void AddGrindedTrains(int n) = 0;
    virtual void AddFlypackPickups(int n) = 0;
    /// World units covered on lane 0, 1 or 2 while not in the air.
    virtual void AddMetersRunOnLane(int lane, float units) = 0;
    /// World units covered over a kind of surface.
    virtual void AddMetersRunOn(RunSurface surface, float units) = 0;
    /// One scoring step: the whole metres gained since the last step, times the multiplier.
    virtual void CalculateScore() = 0;
    /// A coin was taken: the coins (two with double coins) and the coin counters.
    virtual void PickedUpCoin() = 0;

    // The character's moves (CharacterStats turns its events into these).
    virtual void CountTrackChange() = 0;
    virtual void CountJump() = 0;
    /// A roll on lane 0, 1 or 2.
    virtual void CountRoll(int lane) = 0;
    virtual void CountJumpOverTrain() = 0;
    virtual void CountJumpOverStone() = 0;
    virtual void CountDodgeBarrier() = 0;
    virtual void CountJumpBarrier() = 0;
    virtual void CountCrash(StatsCrash kind) = 0;
    /// A stumble, by the name of the collider that was hit.
    virtual void CountStumble(std::string_view colliderName) = 0;

    virtual int GetScore() const = 0;
    virtual int GetCoins() const = 0;
    virtual int GetScoreMultiplier() const = 0;
    virtual float GetMeters() const = 0;
};

/// No scoreboard: nothing is counted and every total reads 0.
class NullGameStats final : public IGameStats {
public:
    void Reset() override {}
    void ClearPowerups() override {}
    void UpdatePowerupTimes(float) override {}
    void RemoveHoverHelmPowerup() override {}
    void RemoveShieldPowerup() override {}
    void SetMeters(float) override {}
    void SetDuration(float) override {}
    void SetPausePowerups(bool) override {}
    void SetCharacterDayEventActivated(bool) override {}
    void AddGrindedTrains(int) override {}
    void AddFlypackPickups(int) override {}
    void AddMetersRunOnLane(int, float) override {}
    void AddMetersRunOn(RunSurface, float) override {}
    void CalculateScore() override {}
    void PickedUpCoin() override {}
    void CountTrackChange() override {}
    void CountJump() override {}
    void CountRoll(int) override {}
    void CountJumpOverTrain() override {}
    void CountJumpOverStone() override {}
    void CountDodgeBarrier() override {}
    void CountJumpBarrier() override {}
    void CountCrash(StatsCrash) override {}
    void CountStumble(std::string_view) override {}
    int GetScore() const override { return 0; }
    int GetCoins() const override { return 0; }
    int GetScoreMultiplier() const override { return 0; }
    float GetMeters() const override { return 0.0f; }
};

} // namespace game
