#include "game/run/Swipe.h"

namespace game {

SwipeDir SwipeDetector::Analyze(const Swipe& s, const ScreenToWorld& toWorld, float distanceMin) {
    // The threshold is a world distance at depth 2, so it scales with the field of view and screen.
    const engine::Vector3 a = toWorld(engine::Vector3(s.start.x, s.start.y, 2.0f));
    const engine::Vector3 b = toWorld(engine::Vector3(s.end.x, s.end.y, 2.0f));
    if (glm::length(b - a) < distanceMin) return SwipeDir::None;

    const engine::Vector3 v = s.end - s.start;
    const float u = v.y, d = -v.y, l = -v.x, r = v.x;
    float best = std::max(u, 0.0f);
    SwipeDir answer = u > 0.0f ? SwipeDir::Up : SwipeDir::None;
    if (d > best) {
        best = d;
        answer = SwipeDir::Down;
    }
    if (l > best) {
        best = l;
        answer = SwipeDir::Left;
    }
    if (r > best) {
        best = r;
        answer = SwipeDir::Right;
    }
    return answer;
}

SwipeDir SwipeDetector::Update(const engine::Touch& t, float now, const ScreenToWorld& toWorld,
                               float distanceMin) {
    using engine::TouchPhase;
    const engine::Vector3 pos(t.position.x, t.position.y, 0.0f);
    if (t.phase == TouchPhase::Began) {
        currentSwipe = Swipe{pos, pos, now, now};
        return SwipeDir::None;
    }
    const bool evaluates =
        t.phase == TouchPhase::Moved || t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (!evaluates || !currentSwipe) return SwipeDir::None;
    currentSwipe->endTime = now;
    currentSwipe->end = pos;
    const SwipeDir dir = Analyze(*currentSwipe, toWorld, distanceMin);
    if (dir != SwipeDir::None) currentSwipe.reset();
    // A gesture that ends below the threshold is a tap: it stays recorded until the next touch
    // begins and replaces it.
    return dir;
}

} // namespace game
