#pragma once
// The sky controller as the run core uses it. Sky fills it.

namespace game {

class ISky {
public:
    virtual ~ISky() = default;
    /// Back to the clear sky: no rain, no tint, no distortion (each run start and the menu).
    virtual void Init() = 0;
};

class NullSky final : public ISky {
public:
    void Init() override {}
};

} // namespace game
