/*
 * Stores a new drawable size and raises the resize event, and registers a return to the default
 * size with the singleton resets.
 */
#include "engine/core/Screen.h"

#include "engine/core/Singletons.h"

namespace engine {

Event<int, int>& Screen::onResize() {
    static Event<int, int> ev;
    return ev;
}

void Screen::SetSize(int w, int h) {
    if (w < 1 || h < 1 || (w == width_ && h == height_)) return;
    width_ = w;
    height_ = h;
    // Comes last, so listeners already read the new size.
    onResize().Invoke(w, h);
}

void Screen::Reset() {
    width_ = kDefaultWidth;
    height_ = kDefaultHeight;
    fullScreen_ = false;
}

namespace {
const bool kResetRegistered = [] {
    RegisterSingletonReset([] { Screen::Reset(); });
    return true;
}();
} // namespace

} // namespace engine
