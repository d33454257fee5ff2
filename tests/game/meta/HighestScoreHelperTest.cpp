/*
 * Follows the label that shows how far the player is from the best score as it slides in, counts
 * down and slides out. NewGame decides whether it appears at all; after that each frame reads the
 * score through a callback and moves the animation state along.
 */
#include "game/meta/HighestScoreHelper.h"

#include "engine/assets/Resources.h"
#include "game/meta/PlayerInfo.h"
#include "support/SceneFixture.h"

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using State = game::HighestScoreHelper::AnimatingState;

class HighestScoreFixture : public testing_support::SceneFixture {
protected:
    HighestScoreFixture() {
        dir_ = fs::temp_directory_path() / ("rw-best-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        engine::Resources::SetSaveDir(dir_.string());
        // A best score above zero and a finished tutorial are both needed for NewGame to bring the
        // label in.
        game::PlayerInfo::Instance().ResetHighestScoreTo(1000);
        game::PlayerInfo::Instance().SetTutorialCompleted(true);
        engine::GameObject* go = Create("HighScore");
        go->AddComponent<engine::UIWidget>();
        // The helper is handed no labels; it finds them among the children, so they are made
        // before it.
        points = Create("Points", go)->AddComponent<engine::UILabel>();
        Create("Type", go)->AddComponent<engine::UILabel>();
        helper = go->AddComponent<game::HighestScoreHelper>();
        // Reads the member at each call, so a test changes the score by plain assignment.
        helper->score = [this] { return score; };
    }
    ~HighestScoreFixture() override { fs::remove_all(dir_); }
    engine::Vector2 Position() const { return helper->GetComponent<engine::UIWidget>()->position; }

    int score = 0;
    engine::UILabel* points = nullptr;
    game::HighestScoreHelper* helper = nullptr;

private:
    fs::path dir_;
};

TEST_F(HighestScoreFixture, SlidesInWithTheGapAndOutOnceTheBestIsPassed) {
    helper->NewGame();
    EXPECT_EQ(helper->currentAnimationState, State::AnimatingIn);
    StepSeconds(0.6);
    EXPECT_EQ(helper->currentAnimationState, State::OnScreen);
    EXPECT_EQ(Position(), helper->showPosition);
    score = 400;
    Step();
    // The label shows the gap, 1000 - 400 = 600, not the score.
    EXPECT_EQ(points->shownText(), "600");
    score = 1000; // equal to the best is passed
    Step();
    EXPECT_EQ(points->shownText(), "0");
    EXPECT_EQ(helper->currentAnimationState, State::AnimatingOut);
    StepSeconds(0.6);
    EXPECT_EQ(helper->currentAnimationState, State::OffScreen);
    EXPECT_EQ(Position(), helper->resetPosition);
}

TEST_F(HighestScoreFixture, StaysOutWithNoBestToBeatOrDuringTheTutorial) {
    game::PlayerInfo::Instance().ResetHighestScoreTo(0);
    helper->NewGame();
    EXPECT_EQ(helper->currentAnimationState, State::OffScreen);
    // The best score is put back so that only the unfinished tutorial can keep the label out.
    game::PlayerInfo::Instance().ResetHighestScoreTo(1000);
    game::PlayerInfo::Instance().SetTutorialCompleted(false);
    helper->NewGame();
    EXPECT_EQ(helper->currentAnimationState, State::OffScreen);
}

} // namespace
