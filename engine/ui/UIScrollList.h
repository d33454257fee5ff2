#pragma once
// A vertical list cut to its rectangle: its child widgets are stacked top to bottom with
// `spacing` points between them (each keeps its own height), and a finger drag scrolls them, even
// one that began on a button inside (the button then does not click).

#include "engine/ui/UIPanel.h"

namespace engine {

class UIScrollList : public UIPanel {
public:
    UIScrollList() {
        raycastTarget = true;
        clip = true;
    }
    float spacing = 8.0f; ///< points
    float padding = 8.0f; ///< points above the first item and below the last

    /// Scrolled distance in points, 0 at the top, at most contentHeight - visible height.
    float scrollOffset() const { return offset_; }
    void ScrollTo(float points);
    /// Height of the stacked items in points (after the last layout).
    float contentHeight() const { return content_; }

    bool Scrolls() const override { return true; }
    void OnDrag(const Vector2& deltaPixels) override;
    Vector2 ChildOffset() const override;
    void LateUpdate() override;
    const char* TypeName() const override { return "UIScrollList"; }

private:
    void Arrange();
    float offset_ = 0.0f;
    float content_ = 0.0f;
};

} // namespace engine
