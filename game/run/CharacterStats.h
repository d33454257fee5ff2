#pragma once
// Sits on the character and turns its moves (lane changes, jumps, rolls, obstacles passed, crashes,
// stumbles) into the scoreboard's counters, which report the missions' progress.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <vector>

namespace game {

class Character;
class IGameStats;

class CharacterStats final : public engine::Behaviour {
public:
    const char* TypeName() const override { return "CharacterStats"; }
    /// Subscribes to the character on the same object, counting into the run's scoreboard, as
    /// soon as the run controller is in (the main scene may bring it after the character); then
    /// it has nothing more to do each frame.
    void Update() override;
    void OnDestroy() override;

    /// Subscribes to `character`'s events, counting into `stats` (tests; Update uses the
    /// run's contracts).
    void Connect(Character& character, IGameStats& stats);

private:
    std::vector<engine::ScopedConnection> links_;
    bool connected_ = false;
    /// A train's pass trigger counted a jump since the last landing.
    bool trainPassedInAir_ = false;
};

} // namespace game
