/*
 * Stacks child widgets from the top and scrolls them by one shared offset. Arrange sets anchors,
 * positions and content_ in every LateUpdate; ScrollTo runs it again before clamping, so the limit
 * reflects the current children. offset_ and content_ are in points, so drags are divided by the
 * canvas scale and ChildOffset multiplies by it.
 */
#include "engine/ui/UIScrollList.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UICanvas.h"

#include <algorithm>

namespace engine {

void UIScrollList::Arrange() {
    // Items hang from the top edge in order; the layout pass then adds the scroll offset.
    float y = padding;
    for (Transform* t : transform().children()) {
        GameObject* go = t->gameObject();
        // Inactive children take no room, so the items after them move up.
        if (!go->activeSelf()) continue;
        UIWidget* w = go->GetComponent<UIWidget>();
        if (!w) continue;
        w->anchorMin = Vector2(0.0f, 1.0f);
        w->anchorMax = Vector2(1.0f, 1.0f);
        w->pivot = Vector2(0.5f, 1.0f);
        w->position = Vector2(0.0f, -y);
        // Only a positive width is replaced; zero or a negative one stays as set.
        if (w->size.x > 0.0f) w->size.x = -2.0f * padding;
        y += w->size.y + spacing;
    }
    // The loop adds one spacing too many: two items of 50 with padding 10 and spacing 8 end at y =
    // 126, and 126 - 8 + 10 = 128 is the full height.
    content_ = std::max(0.0f, y - spacing + padding);
}

void UIScrollList::ScrollTo(float points) {
    Arrange();
    const float visible = screenRect().height / std::max(0.01f, UICanvas::scale());
    // Content shorter than the view makes the upper limit 0, so a short list stays at the top.
    offset_ = std::clamp(points, 0.0f, std::max(0.0f, content_ - visible));
}

void UIScrollList::OnDrag(const Vector2& d) {
    // Dragging up (positive y) shows items further down.
    ScrollTo(offset_ + d.y / std::max(0.01f, UICanvas::scale()));
}

Vector2 UIScrollList::ChildOffset() const {
    return Vector2(0.0f, offset_ * UICanvas::scale());
}

void UIScrollList::LateUpdate() {
    Arrange();
}

namespace {
const bool kUIScrollListRegistered = [] {
    auto d = ComponentRegistry::Declare<UIScrollList>("UIScrollList");
    DeclareWidgetFields<UIScrollList>(d)
        .Field("radius", &UIScrollList::radius)
        .Field("shadow", &UIScrollList::shadow)
        .Field("drawBackground", &UIScrollList::drawBackground)
        .Field("spacing", &UIScrollList::spacing)
        .Field("padding", &UIScrollList::padding);
    return true;
}();
} // namespace

} // namespace engine
