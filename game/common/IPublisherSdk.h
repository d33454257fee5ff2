#pragma once
// The publisher's native SDK as the run core uses it (the ads bridge fills it).

namespace game {

class IPublisherSdk {
public:
    virtual ~IPublisherSdk() = default;
    /// The native exit prompt (Escape, the Android back button).
    virtual void OnExit() = 0;
};

class NullPublisherSdk final : public IPublisherSdk {
public:
    void OnExit() override {}
};

} // namespace game
