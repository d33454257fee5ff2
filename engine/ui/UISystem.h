#pragma once
// Runs the UI once per frame: after the platform's input step it routes touches to widgets
// (claiming each finger that lands on one, so the run never reads it as a swipe), and in the
// render phase, just before the renderer, it lays out every visible widget tree and draws it into
// Canvas2D::Main(). Headless runs lay out on demand (for touches and tests) and draw nothing unless
// asked to, so the simulation keeps its speed.

#include "engine/render/Canvas2D.h"
#include "engine/ui/UIWidget.h"

#include <vector>

namespace engine {

class UISystem {
public:
    struct Entry {
        UIWidget* widget = nullptr;
        Rect rect; ///< pixels
        bool clipped = false;
        Rect clip;          ///< pixels, when clipped
        float alpha = 1.0f; ///< including the parents'
        float pixelsPerPoint = 1.0f;
    };

    static UISystem& Get();
    /// Registers the frame steps (idempotent; the first enabled widget calls it).
    static void Install();

    /// Lays out every visible tree into entries(), in drawing order (back to front).
    void Layout();
    /// Lays out and draws into `canvas`.
    void Draw(Canvas2D& canvas);
    /// Routes this frame's touches (the input step calls it).
    void ProcessInput();
    const std::vector<Entry>& entries() const { return entries_; }
    /// The topmost widget that catches a touch at `pixels` (after Layout), or null.
    UIWidget* HitTest(const Vector2& pixels) const;

    /// Draw even without a display (tests that inspect the canvas).
    bool drawHeadless = false;
    /// A scroll drag starts after the finger moved this far from where it went down.
    float dragThresholdPoints = 10.0f;

    // Widgets register while enabled.
    void Register(UIWidget* w);
    void Unregister(UIWidget* w);

private:
    void Visit(Transform& t, const Rect& parent, float ppp, float alpha, bool clipped, const Rect& clip);
    struct Press {
        int fingerId = 0;
        UIWidget* widget = nullptr;
        UIWidget* scroller = nullptr;
        Vector2 start{0.0f};
        bool dragging = false;
    };
    std::vector<UIWidget*> widgets_;
    std::vector<Entry> entries_;
    std::vector<Press> presses_;
    std::vector<UIWidget*> scratchRoots_;
    uint64_t nextOrder_ = 1;
};

} // namespace engine
