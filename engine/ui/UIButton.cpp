/*
 * Turns pointer events into clicks and draws the button in its normal, pressed or disabled look.
 * The pointer handlers maintain pressed_ and over_; isPressed needs both, so sliding off restores
 * the normal look without ending the press. Draw has UIPanel::Draw paint the body, then lays icon
 * and caption over it inside the same, possibly shrunk, rectangle.
 */
#include "engine/ui/UIButton.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIStyle.h"

#include <algorithm>

namespace engine {

std::string UIButton::caption() const {
    // A text set by code wins over the key; setting an empty one brings the key back.
    if (!text_.empty()) return text_;
    return key.empty() ? std::string() : Strings::Get(key);
}

void UIButton::Click() {
    if (interactable) onClick.Invoke();
}

Rect UIButton::HitRect() const {
    Rect r = screenRect();
    const float minPx = UICanvas::kMinTouchTarget * UICanvas::scale();
    if (r.width < minPx) {
        // Grows evenly on both sides so the centre stays put: at scale 2 the minimum is 88 pixels,
        // so a width of 60 gains 14 left and right.
        r.x -= (minPx - r.width) * 0.5f;
        r.width = minPx;
    }
    if (r.height < minPx) {
        r.y -= (minPx - r.height) * 0.5f;
        r.height = minPx;
    }
    return r;
}

void UIButton::OnPointerDown(const Vector2&) {
    pressed_ = over_ = true;
}

void UIButton::OnPointerUp(const Vector2&, bool inside) {
    // Decided before the flags are cleared, and they are cleared before Click, so a handler
    // already sees the button released.
    const bool click = pressed_ && inside;
    pressed_ = over_ = false;
    if (click) Click();
}

void UIButton::OnDisable() {
    // Without this, a button disabled in mid-press would come back looking pressed; a later
    // pointer-up now finds pressed_ false and does not click.
    pressed_ = over_ = false;
    UIPanel::OnDisable();
}

void UIButton::Draw(const UIDrawContext& ctx) {
    UIDrawContext c = ctx;
    Color body = color;
    Color text = textColor;
    if (!interactable) {
        // Grey of the same brightness, faded: plainly not for pressing.
        const float g = 0.3f * body.x + 0.59f * body.y + 0.11f * body.z;
        body = Color(g * 0.7f, g * 0.7f, g * 0.7f, body.w);
        text = Color(0.8f, 0.8f, 0.8f, text.w);
        c.alpha *= 0.6f;
    } else if (isPressed()) {
        body = Color(body.x * 0.78f, body.y * 0.78f, body.z * 0.78f, body.w);
        const float k = 0.95f;
        // Shrinks about the centre: 200 x 100 becomes 190 x 95, shifted by 5 and 2.5.
        c.rect = Rect{ctx.rect.x + ctx.rect.width * (1 - k) * 0.5f,
                      ctx.rect.y + ctx.rect.height * (1 - k) * 0.5f, ctx.rect.width * k, ctx.rect.height * k};
    }
    // UIPanel::Draw reads the color and shadow members, so they are swapped for the call and put
    // back; otherwise each pressed frame would darken the previous result again.
    const Color saved = color;
    color = body;
    // No shadow under a pressed button: it reads as pushed in.
    const bool savedShadow = shadow;
    shadow = shadow && !isPressed();
    UIPanel::Draw(c);
    shadow = savedShadow;
    color = saved;

    // Cleared first so that the early return for an empty caption leaves empty bounds.
    captionBounds_ = Rect{};
    const float ppp = c.pixelsPerPoint;
    const float pad = 10.0f * ppp;
    Rect inner{c.rect.x + pad, c.rect.y + pad * 0.5f, std::max(0.0f, c.rect.width - 2 * pad),
               std::max(0.0f, c.rect.height - pad)};
    const std::string cap = caption();
    if (!icon.empty() && UIStyle::atlas()) {
        // Beside a caption the icon is a square of the inner height at the left; alone it is also
        // limited by the width and centred.
        const float side = std::min(inner.height, cap.empty() ? inner.width : inner.height);
        Rect ir{cap.empty() ? inner.x + (inner.width - side) * 0.5f : inner.x,
                inner.y + (inner.height - side) * 0.5f, side, side};
        if (const Sprite* s = UIStyle::atlas()->Find(icon)) {
            Color ic = Colors::white;
            ic.w *= c.alpha;
            c.canvas->DrawSprite(*UIStyle::atlas(), *s, ir, ic);
        } else {
            c.canvas->DrawSprite(*UIStyle::atlas(), icon, ir);
        }
        if (!cap.empty()) {
            inner.x += side + 6.0f * ppp;
            inner.width = std::max(0.0f, inner.width - side - 6.0f * ppp);
        }
    }
    if (cap.empty()) return;
    UITextParams p;
    p.size = textSize;
    p.color = text;
    p.shadow = true;
    captionBounds_ = DrawUIText(*c.canvas, cap, inner, p, c.alpha, ppp);
}

namespace {
const bool kUIButtonRegistered = [] {
    auto d = ComponentRegistry::Declare<UIButton>("UIButton");
    DeclareWidgetFields<UIButton>(d)
        .Field("radius", &UIButton::radius)
        .Field("shadow", &UIButton::shadow)
        .Field("key", &UIButton::key)
        .Field("icon", &UIButton::icon)
        .Field("textSize", &UIButton::textSize)
        .Field("interactable", &UIButton::interactable)
        .Field("target", &UIButton::target);
    d.Setter<std::string>("textColor",
                          [](UIButton& b, const std::string& c) { ReadUIColor(c, b.textColor, "UIButton"); });
    return true;
}();
} // namespace

} // namespace engine
