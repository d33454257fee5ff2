#pragma once
// The character's idle animations on the menu stage.

namespace game {

class IMenuAnimation {
public:
    virtual ~IMenuAnimation() = default;
    virtual void StartMenuIdle() = 0;
    virtual void StopMenuIdle() = 0;
};

/// The default of a run without the composition root's wiring (tests, tools).
class NullMenuAnimation final : public IMenuAnimation {
public:
    void StartMenuIdle() override {}
    void StopMenuIdle() override {}
};

} // namespace game
