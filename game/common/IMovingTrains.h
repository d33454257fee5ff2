#pragma once
// The moving trains as the run core drives them. MovingTrain fills it.

namespace game {

class IMovingTrains {
public:
    virtual ~IMovingTrains() = default;
    /// Trains close ahead of the character drive on by themselves (a crash or stumble death).
    virtual void ActivateAutoPilot() = 0;
};

class NullMovingTrains final : public IMovingTrains {
public:
    void ActivateAutoPilot() override {}
};

} // namespace game
