/*
 * Each tween hands myTween::To a lambda that blends from one value to the other by the progress t,
 * passed through Ease() first when eased is set. The lambda copies the end values but refers to
 * the widget, which must therefore outlive the tween.
 */
#include "engine/ui/UITween.h"

#include "engine/sequence/myTween.h"

namespace engine {

// The slope is zero at both ends: 0.25 gives 0.15625, 0.5 gives 0.5.
float UITween::Ease(float t) {
    return t * t * (3.0f - 2.0f * t);
}

SequenceId UITween::Position(UIWidget& w, const Vector2& from, const Vector2& to, float s, bool eased) {
    return myTween::To(w, s, [&w, from, to, eased](float t) {
        const float k = eased ? Ease(t) : t;
        w.position = from + (to - from) * k;
    });
}

SequenceId UITween::Scale(UIWidget& w, float from, float to, float s, bool eased) {
    return myTween::To(
        w, s, [&w, from, to, eased](float t) { w.scale = from + (to - from) * (eased ? Ease(t) : t); });
}

SequenceId UITween::Alpha(UIWidget& w, float from, float to, float s, bool eased) {
    return myTween::To(
        w, s, [&w, from, to, eased](float t) { w.alpha = from + (to - from) * (eased ? Ease(t) : t); });
}

SequenceId UITween::Tint(UIWidget& w, const Color& from, const Color& to, float s, bool eased) {
    return myTween::To(
        w, s, [&w, from, to, eased](float t) { w.color = from + (to - from) * (eased ? Ease(t) : t); });
}

} // namespace engine
