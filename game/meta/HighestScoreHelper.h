#pragma once
// The HUD's "points to beat your best": slides in at the start of a run when there is a best to
// beat, counts the gap down as the score rises, and slides out (fading) once the best is passed.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Math.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidget.h"

#include <functional>

namespace game {

class HighestScoreHelper : public engine::Behaviour {
public:
    RW_ENUM_NESTED(AnimatingState, _notset = 0, OnScreen = 1, OffScreen = 2, AnimatingIn = 3,
                   AnimatingOut = 4)

    AnimatingState currentAnimationState = AnimatingState::_notset;
    int HighestScore = 0; ///< the best when the run started
    bool passedHighScore = false;
    bool gameRunning = false;
    bool inited = false;
    engine::Vector2 resetPosition{0.0f, -151.0f};
    engine::Vector2 showPosition{90.0f, -151.0f};
    float duration = 0.5f;

    /// The run's score so far (set by the HUD; unset reads 0).
    std::function<int()> score;

    static int CalculateGapToFriendsScore(int scoreTo, int currentScore) { return scoreTo - currentScore; }

    /// A new run: off screen, then in if the tutorial is done and there is a best to beat.
    void NewGame();
    void GameOver();
    void SetNewHighScore();
    bool CheckNewHighScore();
    void AnimateIn();
    void AnimateOut();
    void UpdateScoreText();

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "HighestScoreHelper"; }

private:
    int Score() const { return score ? score() : 0; }
    void SetAlphas(float f);
    engine::UIWidget* widget_ = nullptr;
    engine::UILabel* points_ = nullptr;
    engine::UILabel* scoreType_ = nullptr;
    float backgroundAlphaDefault = 1.0f, pointsAlphaDefault = 1.0f, scoreTypeAlphaDefault = 1.0f;
    float f_ = 0.0f;
};

} // namespace game
