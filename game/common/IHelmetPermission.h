#pragma once
// Whether the helmet ride may be started now. The tutorial allows or forbids it step by step; the
// helmet's own cool-down sets it too. The helmet attachment fills it.

namespace game {

class IHelmetPermission {
public:
    virtual ~IHelmetPermission() = default;
    virtual void SetHelmetAllowed(bool allowed) = 0;
};

class NullHelmetPermission final : public IHelmetPermission {
public:
    void SetHelmetAllowed(bool) override {}
};

} // namespace game
