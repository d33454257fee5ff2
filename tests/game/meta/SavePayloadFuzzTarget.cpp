// libFuzzer entry for the profile's payload reader: the binary layout, the key map and every text
// decoder behind it. Linked into the test binary as well, where the robustness test feeds it.
// Building the fuzzer itself is described in docs/save-format.md.

#include "engine/core/Log.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/SaveBinary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Applies the bytes as a saved payload and checks what any load must leave behind. Returns whether
// the payload was accepted; a broken invariant aborts, which the fuzzer reports as a crash.
bool SaveFuzzOne(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    (void)game::DecodeSavePayload(bytes);
    game::PlayerInfo profile{game::PlayerInfo::NoLoad{}};
    const bool applied = profile.ApplyPayload(bytes);
    if (!applied) return false;
    if (profile.amountOfCoins() < 0 || profile.amountOfKeys() < 0 ||
        profile.collectedCharacterTokens().size() != 14 || profile.achievementProgress().size() != 41)
        std::abort();
    // What was accepted must save and load back to the same bytes.
    const auto saved = profile.BuildPayload();
    game::PlayerInfo again{game::PlayerInfo::NoLoad{}};
    if (!again.ApplyPayload(saved) || again.BuildPayload() != saved) std::abort();
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEcho(false);
        return true;
    }();
    (void)quiet;
    SaveFuzzOne(data, size);
    // The load's warnings are kept for the run report; dropping them here keeps each execution's
    // mallocs and frees even, or libFuzzer scans the whole heap for leaks after it.
    engine::Log::ClearRecorded();
    return 0;
}

#ifdef SAVE_FUZZ_WRITE_SEEDS
// Built on its own (see docs/save-format.md): saves a few real profiles through the game's own
// writer and keeps the payload of each as a seed for the fuzzer.
#include "engine/assets/Resources.h"
#include "game/meta/FileUtil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    using namespace game;
    const std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out);
    const auto saveDir = std::filesystem::temp_directory_path() / "railwild-seeds";
    std::filesystem::remove_all(saveDir);
    engine::Resources::SetSaveDir(saveDir.string());
    auto keep = [&](const char* name, PlayerInfo& p) {
        p.Save();
        const auto payload = FileUtil::Load(PlayerInfo::GetSavePath(), PlayerInfo::SaveSalt());
        std::ofstream(out / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(payload->data()),
                   static_cast<std::streamsize>(payload->size()));
    };
    PlayerInfo p;
    keep("fresh", p);
    p.SetAmountOfCoins(1520);
    p.SetHighestScore(48211);
    p.RunCompleted();
    p.InitCurrentTaskSet(3, 3, true);
    p.SetCurrentTaskProgress(0, 7);
    p.CollectSymbol(CharacterType::mirra, 12);
    p.UnlockTheme(CharacterType::zeno, 1);
    p.UnlockHelmet(HelmType::springo);
    p.UnlockTheme(HelmType::springo, ThemeIdentifier::springoCoil);
    p.stats().Set(Stat::TaskCompleted, 9);
    keep("played", p);
    CelebrationReward r;
    r.origin = CelebrationRewardOrigin::Chest;
    r.rewardType = CelebrationRewardType::coins;
    r.amount = 250;
    r.Uid = 638000000000000001;
    p.AddPendingReward(r);
    r.origin = CelebrationRewardOrigin::NewHighScore;
    r.rewardType = CelebrationRewardType::highscore;
    r.Uid = 638000000000000002;
    p.AddPendingReward(r);
    p.topRunData()._pendingTopRun = {{"Ann", 1, 90000, "DE"}, {"Bo", 2, 80000, "SE"}};
    p.SetDailyWordState("TRAIN", engine::IntMask(5), DateTime::FromCivil(2024, 3, 1, 12, 0, 0));
    keep("rewards", p);
    std::filesystem::remove_all(saveDir);
    return 0;
}
#endif
