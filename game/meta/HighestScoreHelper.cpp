/*
 * Moves a small HUD panel through the states of a slide in, a stay and a slide out, and keeps its
 * label at the points still missing to the best score. NewGame parks the panel and may start the
 * slide in, Update advances the slide and refreshes the text, and reaching the best starts the
 * slide out. Both slides share the progress value f_, so each start has to set it back to 0.
 */
#include "game/meta/HighestScoreHelper.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/Time.h"
#include "game/meta/PlayerInfo.h"

namespace game {

void HighestScoreHelper::Awake() {
    widget_ = GetComponent<engine::UIWidget>();
    if (engine::Transform* t = transform().Find("Points"))
        points_ = t->gameObject()->GetComponent<engine::UILabel>();
    if (engine::Transform* t = transform().Find("Type"))
        scoreType_ = t->gameObject()->GetComponent<engine::UILabel>();
    // The alphas set up in the scene are remembered before GameOver runs below, because GameOver
    // writes these defaults back to the widgets.
    if (widget_) backgroundAlphaDefault = widget_->alpha;
    if (points_) pointsAlphaDefault = points_->alpha;
    if (scoreType_) scoreTypeAlphaDefault = scoreType_->alpha;
    inited = true;
    GameOver();
}

void HighestScoreHelper::NewGame() {
    GameOver();
    // Has to be set before SetNewHighScore, which does nothing while no game is running, and after
    // GameOver, which clears it.
    gameRunning = true;
    if (PlayerInfo::Instance().tutorialCompleted()) SetNewHighScore();
}

void HighestScoreHelper::GameOver() {
    gameRunning = false;
    if (widget_) widget_->position = resetPosition;
    SetAlphas(0.0f);
    currentAnimationState = AnimatingState::OffScreen;
}

void HighestScoreHelper::SetNewHighScore() {
    if (!gameRunning) return;
    // The best is copied once, so the target stays the same for the whole run even if the stored
    // value changes.
    HighestScore = PlayerInfo::Instance().highestScore();
    passedHighScore = false;
    if (CheckNewHighScore()) {
        currentAnimationState = AnimatingState::AnimatingIn;
        f_ = 0.0f;
    }
}

bool HighestScoreHelper::CheckNewHighScore() {
    // A best of 0 is no target: at the start 0 >= 0 holds, so the panel stays away on a first run.
    if (Score() >= HighestScore) return false;
    if (points_) points_->SetText(std::to_string(HighestScore));
    if (scoreType_) scoreType_->SetText(engine::Strings::Get("INGAME_UI_HIGHSCORE"));
    return true;
}

void HighestScoreHelper::AnimateIn() {
    if (passedHighScore) return;
    currentAnimationState = AnimatingState::AnimatingIn;
    f_ = 0.0f;
}

void HighestScoreHelper::AnimateOut() {
    if (!gameRunning) return;
    currentAnimationState = AnimatingState::AnimatingOut;
    f_ = 0.0f;
}

void HighestScoreHelper::UpdateScoreText() {
    if (!gameRunning || passedHighScore || !PlayerInfo::Instance().tutorialCompleted()) return;
    const int s = Score();
    // With a best of 1200 and a score of 950 the label reads 250. At exactly 1200 it reads 0 and
    // the best counts as passed; the flag then makes later calls return early, so the slide out
    // starts only once.
    if (s < HighestScore) {
        if (points_) points_->SetText(std::to_string(CalculateGapToFriendsScore(HighestScore, s)));
        return;
    }
    if (points_) points_->SetText("0");
    passedHighScore = true;
    AnimateOut();
}

void HighestScoreHelper::SetAlphas(float fade) {
    // fade 0: the defaults; 1: transparent.
    if (widget_) widget_->alpha = engine::Mathf::Lerp(backgroundAlphaDefault, 0.0f, fade);
    if (points_) points_->alpha = engine::Mathf::Lerp(pointsAlphaDefault, 0.0f, fade);
    if (scoreType_) scoreType_->alpha = engine::Mathf::Lerp(scoreTypeAlphaDefault, 0.0f, fade);
}

void HighestScoreHelper::Update() {
    // The text comes before the movement because it can switch the state to AnimatingOut, whose
    // first step is then made in this same frame.
    if (currentAnimationState == AnimatingState::OnScreen ||
        currentAnimationState == AnimatingState::AnimatingIn)
        UpdateScoreText();
    // A duration of zero or less finishes a slide in one frame and avoids the division. With 0.5
    // seconds, a frame of 0.1 seconds adds 0.2.
    const float step = duration > 0.0f ? engine::Time::deltaTime() / duration : 1.0f;
    if (currentAnimationState == AnimatingState::AnimatingIn) {
        f_ += step;
        if (widget_)
            widget_->position = {engine::Mathf::Lerp(resetPosition.x, showPosition.x, f_),
                                 engine::Mathf::Lerp(resetPosition.y, showPosition.y, f_)};
        // Progress can overshoot, for example from 0.9 to 1.1, so the end position is set exactly.
        if (f_ >= 1.0f) {
            if (widget_) widget_->position = showPosition;
            currentAnimationState = AnimatingState::OnScreen;
        }
    } else if (currentAnimationState == AnimatingState::AnimatingOut) {
        f_ += step;
        if (widget_)
            widget_->position = {engine::Mathf::Lerp(showPosition.x, resetPosition.x, f_),
                                 engine::Mathf::Lerp(showPosition.y, resetPosition.y, f_)};
        SetAlphas(f_);
        if (f_ >= 1.0f) {
            // The slide in doesn't touch the alphas, so they return to their defaults here;
            // otherwise the panel would come back transparent. From now on only resetPosition
            // keeps it out of view.
            SetAlphas(0.0f);
            if (widget_) widget_->position = resetPosition;
            currentAnimationState = AnimatingState::OffScreen;
        }
    }
}

namespace {
// Registers the component during static initialisation. A position list without exactly two
// numbers is ignored, and the value already in the component stays.
const bool kHighestScoreHelperRegistered = [] {
    engine::ComponentRegistry::Declare<HighestScoreHelper>("HighestScoreHelper")
        .Field("duration", &HighestScoreHelper::duration)
        .Setter<std::vector<float>>("resetPosition",
                                    [](HighestScoreHelper& h, const std::vector<float>& v) {
                                        if (v.size() == 2) h.resetPosition = {v[0], v[1]};
                                    })
        .Setter<std::vector<float>>("showPosition", [](HighestScoreHelper& h, const std::vector<float>& v) {
            if (v.size() == 2) h.showPosition = {v[0], v[1]};
        });
    return true;
}();
} // namespace

} // namespace game
