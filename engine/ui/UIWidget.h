#pragma once
// Base of every widget: where it sits in its parent (anchors, pivot, offset and size in canvas
// points, as in docs/ui.md), its depth among its siblings, and the alpha, colour and scale that
// tweens animate. The UI system walks the widget trees each frame to lay them out, draw them into
// the 2D canvas and route touches; a widget only draws itself.
//
// Layout: the anchors pick a point (or, when they differ, a stretched area) of the parent's
// rectangle; `size` is added to that area's size; `position` moves the pivot from the anchored
// pivot point. With both anchors at (0.5, 0.5) a widget is `size` points large and centred on its
// parent, moved by `position`.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Color.h"

#include <string>

namespace engine {

class UIWidget;

/// What a widget gets when it draws: the canvas, its rectangle and clip in pixels, its alpha
/// including its parents', and the pixels per point including parents' scale.
struct UIDrawContext {
    Canvas2D* canvas = nullptr;
    Rect rect;
    float alpha = 1.0f;
    float pixelsPerPoint = 1.0f;
    bool clipped = false;
    Rect clip;
};

class UIWidget : public Behaviour {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position{0.0f, 0.0f}; ///< points from the anchored pivot
    Vector2 size{100.0f, 40.0f};  ///< points (added to the stretched area when the anchors differ)
    int depth = 0;                ///< siblings draw in increasing depth (creation order breaks ties)
    float alpha = 1.0f;           ///< multiplies down the tree
    float scale = 1.0f;           ///< about the pivot; children and text scale with it
    Color color = Colors::white;
    /// Catches touches (buttons, scroll lists, a popup's backdrop); other widgets let them through.
    bool raycastTarget = false;
    /// A root lays out inside the safe area; a backdrop that must cover the notch turns it off.
    bool useSafeArea = true;

    /// Last laid-out rectangle in pixels (valid after a UI pass; empty before).
    const Rect& screenRect() const { return screenRect_; }
    /// Where touches land: the rectangle, grown to the minimum touch target for buttons.
    virtual Rect HitRect() const { return screenRect_; }
    /// Draws this widget only (children are drawn by the system after it).
    virtual void Draw(const UIDrawContext& ctx) { (void)ctx; }
    /// Children are cut to this widget's rectangle.
    virtual bool ClipsChildren() const { return false; }
    /// Moves children (a scroll list's content offset), in pixels.
    virtual Vector2 ChildOffset() const { return Vector2(0.0f); }

    // ---- Pointer (the system calls these; positions in pixels) ----
    virtual void OnPointerDown(const Vector2&) {}
    virtual void OnPointerMove(const Vector2&, bool inside) { (void)inside; }
    virtual void OnPointerUp(const Vector2&, bool inside) { (void)inside; }
    /// The finger became a drag of an enclosing scroll list: forget the press without a click.
    virtual void OnPointerCancel() {}
    /// Drags the content (scroll lists only); returns true when this widget scrolls.
    virtual bool Scrolls() const { return false; }
    virtual void OnDrag(const Vector2& deltaPixels) { (void)deltaPixels; }

    /// Sets both anchors to one point of the parent.
    void SetAnchor(const Vector2& a) { anchorMin = anchorMax = a; }
    /// Fills the parent, inset by `margin` points on every side.
    void Stretch(float margin = 0.0f) {
        anchorMin = Vector2(0.0f);
        anchorMax = Vector2(1.0f);
        size = Vector2(-2.0f * margin);
        position = Vector2(0.0f);
    }
    /// Lays `parent` (pixels) out to this widget's rectangle (pixels) at `pixelsPerPoint`.
    Rect Layout(const Rect& parent, float pixelsPerPoint) const;

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "UIWidget"; }

    /// Registration order, used to order roots and siblings of equal depth.
    uint64_t order() const { return order_; }

private:
    friend class UISystem;
    Rect screenRect_{};
    float ppp_ = 1.0f;
    uint64_t order_ = 0;
};

/// A colour field in data: a palette name or "#rrggbb[aa]"; a bad one is warned about and ignored.
bool ReadUIColor(const std::string& text, Color& out, const char* widgetType);

/// Declares the layout fields every widget type shares, then returns the declaration for more.
template <class T, class Decl> Decl& DeclareWidgetFields(Decl& d) {
    d.Field("anchorMin", &T::anchorMin)
        .Field("anchorMax", &T::anchorMax)
        .Field("pivot", &T::pivot)
        .Field("position", &T::position)
        .Field("size", &T::size)
        .Field("depth", &T::depth)
        .Field("alpha", &T::alpha)
        .Field("scale", &T::scale)
        .Field("raycastTarget", &T::raycastTarget)
        .Field("useSafeArea", &T::useSafeArea);
    // Applied in key order: "anchor" sorts before "anchorMax"/"anchorMin", which may refine it.
    d.template Setter<Vector2>("anchor", [](T& w, const Vector2& a) { w.SetAnchor(a); });
    d.template Setter<float>("stretch", [](T& w, const float& margin) { w.Stretch(margin); });
    d.template Setter<std::string>("color",
                                   [](T& w, const std::string& c) { ReadUIColor(c, w.color, w.TypeName()); });
    return d;
}

} // namespace engine
