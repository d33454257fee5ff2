/*
 * Turns the registered widgets into a flat list of entries in drawing order, which both drawing
 * and touch routing read. Layout() finds the root widgets and Visit() walks down from each,
 * handing rectangle, scale, alpha and clip to the children. Draw() plays the list forwards, and
 * HitTest() searches it backwards so the topmost widget wins. ProcessInput() keeps one Press per
 * finger that landed on a widget and sends that finger's later events there, or to the enclosing
 * scroller once a drag has begun.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/display/Display.h"
#include "engine/platform/Input.h"
#include "engine/ui/UICanvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

UISystem& UISystem::Get() {
    return Singleton<UISystem>::Instance();
}

void UISystem::Install() {
    if (!Engine::HasSystem("ui.input"))
        Engine::SetSystem(FramePhase::PlatformEvents, "ui.input", [] { Get().ProcessInput(); });
    if (!Engine::HasSystem("ui.draw"))
        Engine::SetSystemBefore(FramePhase::Render, "ui.draw", "render", [] {
            UISystem& ui = Get();
            if (Display::isOpen() || ui.drawHeadless) ui.Draw(Canvas2D::Main());
        });
}

void UISystem::Register(UIWidget* w) {
    Install();
    // Zero means not yet numbered. The number is kept when a widget is disabled and enabled again,
    // so its place among roots of equal depth doesn't change.
    if (w->order_ == 0) w->order_ = nextOrder_++;
    if (std::find(widgets_.begin(), widgets_.end(), w) == widgets_.end()) widgets_.push_back(w);
}

// Clears every pointer the system holds to the widget. Presses are blanked rather than erased, so
// the iterator in ProcessInput() stays valid when a widget is disabled inside its own pointer
// handler.
void UISystem::Unregister(UIWidget* w) {
    std::erase(widgets_, w);
    std::erase_if(entries_, [w](const Entry& e) { return e.widget == w; });
    for (auto& p : presses_) {
        if (p.widget == w) p.widget = nullptr;
        if (p.scroller == w) p.scroller = nullptr;
    }
}

namespace {
UIWidget* ParentWidget(const UIWidget& w) {
    // Skips over ancestors that carry no widget, so plain grouping objects don't break the chain.
    for (Transform* t = w.transform().parent(); t; t = t->parent())
        if (UIWidget* p = t->gameObject()->GetComponent<UIWidget>()) return p;
    return nullptr;
}
bool DrawsBefore(const UIWidget* a, const UIWidget* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->order() < b->order();
}
} // namespace

void UISystem::Layout() {
    entries_.clear();
    scratchRoots_.clear();
    for (UIWidget* w : widgets_)
        if (w->gameObject()->activeInHierarchy() && !ParentWidget(*w)) scratchRoots_.push_back(w);
    std::sort(scratchRoots_.begin(), scratchRoots_.end(), DrawsBefore);
    const float ppp = UICanvas::scale();
    for (UIWidget* root : scratchRoots_) {
        // The root's parent (an anchor object without a widget) gives no rectangle: the canvas does.
        const Rect parent = root->useSafeArea ? UICanvas::safeRect() : UICanvas::screenRect();
        Visit(root->transform(), parent, ppp, 1.0f, false, Rect{});
    }
}

void UISystem::Visit(Transform& t, const Rect& parent, float ppp, float alpha, bool clipped,
                     const Rect& clip) {
    GameObject* go = t.gameObject();
    if (!go->activeInHierarchy()) return;
    Rect childRect = parent;
    bool childClipped = clipped;
    Rect childClip = clip;
    UIWidget* w = go->GetComponent<UIWidget>();
    // A disabled widget adds no entry and passes its parent's rectangle, alpha and scale on to its
    // children.
    if (w && w->enabled()) {
        // Layout() applies the widget's own scale itself, so it gets the parent's pixels per
        // point; the scaled value is for drawing and for the children.
        const Rect rect = w->Layout(parent, ppp);
        alpha *= w->alpha;
        ppp *= w->scale;
        w->screenRect_ = rect;
        w->ppp_ = ppp;
        // The entry carries the clip inherited from ancestors. The widget's own clip, worked out
        // below, applies to its children only.
        entries_.push_back({w, rect, clipped, clip, alpha, ppp});
        if (w->ClipsChildren()) {
            Rect c = rect;
            if (clipped) {
                const float x0 = std::max(c.x, clip.x), y0 = std::max(c.y, clip.y);
                const float x1 = std::min(c.xMax(), clip.xMax()), y1 = std::min(c.yMax(), clip.yMax());
                // Nested clips intersect. An outer clip over x 0 to 100 and a rectangle over 150
                // to 200 give x0 = 150 and x1 = 100, and the clamp turns the width of -50 into 0.
                c = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            childClipped = true;
            childClip = c;
        }
        childRect = rect;
        // The offset is applied after the clip was taken, so scrolled children move while the
        // window they show through stays put.
        const Vector2 o = w->ChildOffset();
        childRect.x += o.x;
        childRect.y += o.y;
    }
    if (t.childCount() == 0) return;
    // Children in depth order; objects without a widget pass their parent's rectangle on.
    std::vector<Transform*> kids(t.children().begin(), t.children().end());
    // Sorts a copy, leaving the hierarchy's own order alone. Children of equal depth keep that
    // order, and an object without a widget counts as depth 0.
    std::stable_sort(kids.begin(), kids.end(), [](Transform* a, Transform* b) {
        const UIWidget* wa = a->gameObject()->GetComponent<UIWidget>();
        const UIWidget* wb = b->gameObject()->GetComponent<UIWidget>();
        return (wa ? wa->depth : 0) < (wb ? wb->depth : 0);
    });
    for (Transform* k : kids)
        Visit(*k, childRect, ppp, alpha, childClipped, childClip);
}

void UISystem::Draw(Canvas2D& canvas) {
    Layout();
    bool clipOn = false;
    Rect current{};
    for (const Entry& e : entries_) {
        // Entry clips are already intersected with their ancestors', so one pushed clip at a time
        // is enough, and it is swapped only when the next entry's differs.
        const bool same = clipOn == e.clipped &&
                          (!clipOn || (current.x == e.clip.x && current.y == e.clip.y &&
                                       current.width == e.clip.width && current.height == e.clip.height));
        if (!same) {
            if (clipOn) canvas.PopClip();
            clipOn = e.clipped;
            current = e.clip;
            if (clipOn) canvas.PushClip(current);
        }
        if (e.alpha <= 0.0f) continue;
        UIDrawContext ctx{&canvas, e.rect, e.alpha, e.pixelsPerPoint, e.clipped, e.clip};
        e.widget->Draw(ctx);
    }
    if (clipOn) canvas.PopClip();
}

UIWidget* UISystem::HitTest(const Vector2& p) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const Entry& e = *it;
        // Widgets faded to 0.01 or less let touches through, although they are still drawn while
        // alpha is above 0.
        if (!e.widget->raycastTarget || e.alpha <= 0.01f) continue;
        if (e.clipped && !e.clip.Contains(p)) continue;
        if (e.widget->HitRect().Contains(p)) return e.widget;
    }
    return nullptr;
}

namespace {
// Starts at the widget itself, so a touch on a scroll list's own background can drag it too.
UIWidget* EnclosingScroller(UIWidget* w) {
    for (UIWidget* p = w; p; p = ParentWidget(*p))
        if (p->Scrolls()) return p;
    return nullptr;
}
} // namespace

void UISystem::ProcessInput() {
    const int n = Input::rawTouchCount();
    // With no touches left, open presses still need the pass, because the clean-up at the end
    // cancels them.
    if (n == 0 && presses_.empty()) return;
    bool laidOut = false;
    for (int i = 0; i < n; ++i) {
        const Touch& t = Input::GetRawTouch(i);
        auto press = std::find_if(presses_.begin(), presses_.end(),
                                  [&](const Press& p) { return p.fingerId == t.fingerId; });
        if (t.phase == TouchPhase::Began) {
            // Lays out at most once per pass, and only when a finger lands, so the hit test never
            // uses rectangles from an earlier frame.
            if (!laidOut) Layout();
            laidOut = true;
            UIWidget* hit = HitTest(t.position);
            // A finger that misses every widget gets no Press, and its later phases are skipped.
            if (!hit) continue;
            Input::ClaimTouch(t.fingerId);
            // Stored before the handler runs, so that Unregister() can blank it if OnPointerDown()
            // disables the widget.
            presses_.push_back({t.fingerId, hit, EnclosingScroller(hit), t.position, false});
            hit->OnPointerDown(t.position);
            continue;
        }
        if (press == presses_.end()) continue;
        if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
            if (press->scroller && !press->dragging) {
                const Vector2 d = t.position - press->start;
                // Measured from the landing point in pixels. With 10 points and a scale of 2 the
                // limit is 20, so a move of (12, 16), exactly 20 long, is still a press.
                if (std::sqrt(d.x * d.x + d.y * d.y) > dragThresholdPoints * UICanvas::scale()) {
                    press->dragging = true;
                    // From here on the finger belongs to the scroller, and clearing the widget
                    // ensures that lifting it is no click. A scroller that was hit directly gets
                    // no cancel, as it goes on receiving the drag.
                    if (press->widget && press->widget != press->scroller) press->widget->OnPointerCancel();
                    press->widget = nullptr;
                }
            }
            if (press->dragging && press->scroller)
                press->scroller->OnDrag(t.deltaPosition);
            else if (press->widget)
                press->widget->OnPointerMove(t.position, press->widget->HitRect().Contains(t.position));
        } else {
            const bool canceled = t.phase == TouchPhase::Canceled;
            if (press->widget) {
                if (canceled)
                    press->widget->OnPointerCancel();
                else
                    press->widget->OnPointerUp(t.position, press->widget->HitRect().Contains(t.position));
            }
            // Erased after the callbacks, since this invalidates the iterator they were reached
            // through.
            presses_.erase(press);
        }
    }
    // A finger that vanished without an end (input reset) must not keep a button pressed.
    std::erase_if(presses_, [&](const Press& p) {
        for (int i = 0; i < n; ++i)
            if (Input::GetRawTouch(i).fingerId == p.fingerId) return false;
        if (p.widget) p.widget->OnPointerCancel();
        return true;
    });
}

} // namespace engine
