/*
 * Flips a widget's horizontal layout values in place, then optionally recurses through the
 * children.
 */
#include "engine/ui/UIMirror.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UILabel.h"

namespace engine {

void MirrorHorizontally(GameObject& go, bool children) {
    if (auto* w = go.GetComponent<UIWidget>()) {
        // The old minimum is saved because it is overwritten before the maximum needs it: anchors
        // 0 to 0.25 become 0.75 to 1.
        const float lo = w->anchorMin.x;
        w->anchorMin.x = 1.0f - w->anchorMax.x;
        w->anchorMax.x = 1.0f - lo;
        w->pivot.x = 1.0f - w->pivot.x;
        w->position.x = -w->position.x;
        if (auto* l = dynamic_cast<UILabel*>(w)) {
            if (l->align == TextAlign::Left)
                l->align = TextAlign::Right;
            else if (l->align == TextAlign::Right)
                l->align = TextAlign::Left;
        }
    }
    // Reached without a widget too, so a plain grouping object still has its children mirrored.
    if (!children) return;
    for (int i = 0; i < go.transform().childCount(); ++i)
        MirrorHorizontally(*go.transform().GetChild(i)->gameObject(), true);
}

} // namespace engine
