/*
 * Drives a callback from 0 to 1 across frames; To hands the coroutine made by Run to the owner.
 */
#include "engine/sequence/myTween.h"

#include "engine/core/Time.h"

namespace engine {

Sequence myTween::Run(float duration, std::function<void(float)> callback) {
    float elapsed = 0.0f;
    // A zero or negative duration skips the loop, which avoids a division by zero, and only the
    // final 1 is sent.
    while (duration > 0.0f && elapsed / duration < 1.0f) {
        callback(elapsed / duration);
        co_await NextFrame();
        elapsed += Time::deltaTime();
    }
    callback(1.0f);
}

SequenceId myTween::To(Behaviour& owner, float duration, std::function<void(float)> callback) {
    return owner.StartCoroutine(Run(duration, std::move(callback)));
}

} // namespace engine
