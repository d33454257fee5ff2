#pragma once
// The eight object layers the game refers to, resolved by name once at start-up. A name the
// engine does not know keeps -1 and is logged.

namespace game {

class Layers {
public:
    int Default = -1;
    int HitBounceOnly = -1;
    int KeepOnHelmet = -1;
    int _3DGUI = -1;
    int CELEBRATION = -1;
    int _2DGUI = -1;
    int _2DOVERLAY = -1;
    int HIT = -1;

    /// The singleton, created (and resolved) on first use.
    static Layers& Instance();
    /// Creates the singleton if it does not exist yet (the start-up sequence calls this).
    static void Init();

    Layers();
};

} // namespace game
