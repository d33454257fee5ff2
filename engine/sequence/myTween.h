#pragma once
// Linear tween run as a background sequence: the callback gets t = elapsed / duration every frame
// while t < 1, then exactly 1 once.

#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"

#include <functional>

namespace engine {

class myTween {
public:
    /// Starts on `owner`'s runner; the first call (t = 0) happens at once.
    static SequenceId To(Behaviour& owner, float duration, std::function<void(float)> callback);
    /// The same as a sequence, to co_await inside another one.
    static Sequence Run(float duration, std::function<void(float)> callback);
};

} // namespace engine
