#pragma once
// The weekly ranking ("RankScreen"): the list of this week's best runs and the player's medals,
// with the time left in the week. The list is pulled when the server time arrives, behind
// "RankLoadingPopup"; without a service it shows "NoNetworkPopup" and "Net Error".

#include "engine/sequence/Sequence.h"
#include "game/meta/RankList.h"
#include "game/meta/TopRun.h"
#include "game/meta/UIBaseScreen.h"

#include <string>
#include <vector>

namespace game {

class PlayerInfo;

enum class RankTab { HighScore = 0, Medal = 1, None = 2 };

class RankScreen : public UIBaseScreen {
public:
    static constexpr float kLoadingAutoCloseSeconds = 5.0f;
    static constexpr int kRows = 50;

    void Init() override;
    void Show() override;
    void Hide() override;
    void Update() override;
    void PullListListener(const std::string* data);
    void SetTab(RankTab tab);
    PullListResult lastResult() const { return result_; }
    const char* TypeName() const override { return "RankScreen"; }

private:
    void SetStatus(const std::string& text);
    void FillTable();
    void FillMedals();
    void CloseLoading();
    engine::Sequence AutoCloseLoading();

    RankTab tab_ = RankTab::HighScore;
    PullListResult result_ = PullListResult::None;
    bool loading_ = false;
    bool bannerClosed_ = false; ///< Show closed a banner that Hide puts back
    int lastSecondsLeft_ = -1;
};

} // namespace game
