#pragma once
// Tweens of a widget's position, scale, alpha and colour, run on the widget's own sequence runner
// (they stop when it is disabled) through myTween, so they end on exactly the target value.

#include "engine/sequence/Sequence.h"
#include "engine/ui/UIWidget.h"

#include <functional>

namespace engine {

class UITween {
public:
    /// Smooth in and out (0 at 0, 1 at 1); without easing the tweens keep myTween's straight line.
    static float Ease(float t);
    static SequenceId Position(UIWidget& w, const Vector2& from, const Vector2& to, float seconds,
                               bool eased = true);
    static SequenceId Scale(UIWidget& w, float from, float to, float seconds, bool eased = true);
    static SequenceId Alpha(UIWidget& w, float from, float to, float seconds, bool eased = false);
    static SequenceId Tint(UIWidget& w, const Color& from, const Color& to, float seconds,
                           bool eased = false);
};

} // namespace engine
