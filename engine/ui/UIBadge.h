#pragma once
// A small round marker with a count on a menu entry ("3 new"); hidden at 0.

#include "engine/ui/UIWidget.h"

namespace engine {

class UIBadge : public UIWidget {
public:
    UIBadge() {
        color = Color(0.9f, 0.2f, 0.2f, 1.0f);
        size = Vector2(26.0f, 26.0f);
    }
    int count = 0;
    /// Shows only the dot, no number.
    bool dotOnly = false;
    void Draw(const UIDrawContext& ctx) override;
    const char* TypeName() const override { return "UIBadge"; }
};

} // namespace engine
