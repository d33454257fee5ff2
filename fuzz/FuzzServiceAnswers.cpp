// The client's readers of the companion service's answers, all fed the same bytes: the ranking
// list, the medal update's list, the user-name answer's cut and the user info it carries, status
// objects, the server time and the daily word. The seeds under fuzz/corpus/FuzzServiceAnswers are
// real answers of railwild-service (the daily-word ones made for the key and secret below, so
// mutations start from answers that pass the digest check).
#include "engine/assets/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/meta/DailyWord.h"
#include "game/meta/DateManager.h"
#include "game/meta/NimboCloud.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankList.h"
#include "game/meta/TopRunManager.h"

#include <cstdlib>

namespace {
constexpr const char* kKey = "FUZZ17AB";
constexpr const char* kSecret = "fuzzsecret0123456789abcdefghijklmnopqrstuv";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    static const bool setup = [] {
        // The readers save the profile after they change it; a directory that cannot exist makes
        // each save fail at once instead of writing files for every input.
        engine::Resources::SetSaveDir("/proc/railwild-fuzz-no-saves");
        return true;
    }();
    (void)setup;
    const std::string text = fuzz::Text(data, size);
    game::PlayerInfo profile{game::PlayerInfo::NoLoad{}};

    std::string message;
    const auto result = game::ReadRankList(&text, profile, message);
    // A list the screen took always leaves its rows (the player's own first) in the profile.
    if (result == game::PullListResult::Success && profile.topRunData()._pendingTopRun.empty()) std::abort();

    if (auto info = game::TopRunManager::CutUserInfo(text)) profile.topRunData().PopulateFromJson(*info);
    (void)game::TopRunManager::StatusOf(&text);

    // Offline, so the medal update's follow-up request is not sent.
    game::NimboCloud offline(game::NimboCloud::Config{});
    game::TopRunManager manager(offline, profile);
    manager.UpdateUserInfoListener(&text);

    game::DateManager::GetServerTimeListener(&text);
    game::DailyWord::ApplyAnswer(text, kKey, kSecret, profile);
    return 0;
}
