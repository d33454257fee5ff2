#pragma once
// The profile's best run as the game-over screen offers it: whether one is kept, and a request
// to watch it. The harness owns the recording and plays it between frames.

namespace game {

class IBestRunReplay {
public:
    virtual ~IBestRunReplay() = default;
    virtual bool HasBestRun() const = 0;
    /// Asks for the best run to be shown; it starts after the current frame.
    virtual void WatchBestRun() = 0;
};

} // namespace game
