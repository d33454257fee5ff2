#pragma once
// The revive offer as the advertisement answers reach it. SaveMeButton fills it.

namespace game {

class ISaveMeButton {
public:
    virtual ~ISaveMeButton() = default;
    /// The revive is granted (keys paid or the rewarded video watched).
    virtual void ReviveGameSuc() = 0;
    /// The offer ends as a game over.
    virtual void Gameover() = 0;
};

class NullSaveMeButton final : public ISaveMeButton {
public:
    void ReviveGameSuc() override {}
    void Gameover() override {}
};

} // namespace game
