#pragma once
// The slide-in banner queue as the run and the pickups feed it: plain messages (the tutorial's
// hints). UISliderInController fills it.

#include <string>

namespace game {

class ISlideInMessages {
public:
    virtual ~ISlideInMessages() = default;
    /// Shows `text` after whatever is already queued.
    virtual void QueueMessage(const std::string& text) = 0;
};

class NullSlideInMessages final : public ISlideInMessages {
public:
    void QueueMessage(const std::string&) override {}
};

} // namespace game
