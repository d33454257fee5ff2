#pragma once
// The revive flow as the character listens to it. Revive fills it.

#include "engine/core/Event.h"

namespace game {

class IRevive {
public:
    virtual ~IRevive() = default;
    /// Raised when the character comes back after a revive.
    virtual engine::Event<>& OnRevive() = 0;
};

/// No revive flow: its event is never raised.
class NullRevive final : public IRevive {
public:
    engine::Event<>& OnRevive() override { return onRevive_; }

private:
    engine::Event<> onRevive_;
};

} // namespace game
