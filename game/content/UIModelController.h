#pragma once
// The shops' model presenter: the runner standing on the menu stage is the model. Looking at a
// character in the shop dresses the runner as that character and outfit and turns it round to
// face the player; leaving the shop puts the profile's own character back, facing down the track.

#include "engine/core/Math.h"
#include "game/common/IModelPresenter.h"

namespace engine {
class GameObject;
}

namespace game {

class UIModelController final : public IModelPresenter {
public:
    void ShowCharacter(CharacterType character, int themeIndex) override;
    void DeactivateModels() override;

    /// Where the shown model stands relative to its place on the stage: further down the track and
    /// larger, so the menu camera, looking down, sees the whole figure above the shop's panel.
    engine::Vector3 showOffset{0.0f, 0.0f, 30.0f};
    float showScale = 2.2f;

    /// What is shown (the harness report and the tests).
    CharacterType shownCharacter() const { return shown_; }
    int shownTheme() const { return shownTheme_; }
    bool showing() const { return showing_; }

private:
    /// The runner's model root in the loaded scene (the object with its CharacterLook), or null.
    static engine::GameObject* Model();
    CharacterType shown_ = CharacterType::zeno;
    int shownTheme_ = 0;
    bool showing_ = false;
    engine::Quaternion rest_{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 restPosition_{0.0f}, restScale_{1.0f};
};

} // namespace game
