#pragma once
// The F3 overlay: frames per second, frame time and what the renderer drew, in the top-left corner.

#include "engine/render/Canvas2D.h"
#include "engine/render/DrawList.h"

namespace engine {

class DebugOverlay {
public:
    /// Feeds one frame's real duration (seconds) into the smoothed readings.
    void AddFrame(double seconds);
    void Draw(Canvas2D& canvas, const RenderStats& stats, int screenWidth, int screenHeight) const;
    float fps() const { return fps_; }
    float frameMs() const { return frameMs_; }

private:
    float fps_ = 0.0f;
    float frameMs_ = 0.0f;
    bool primed_ = false;
};

} // namespace engine
