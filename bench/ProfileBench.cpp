// Save and load of a full profile (every map and list filled) through the real slot files.

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/meta/PlayerInfo.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdlib.h>

namespace {
using namespace game;

// Times saving and loading a PlayerInfo that Fill has populated, with the save directory pointed
// at a new temporary folder. Both benchmarks declare their BenchSaveDir first, so the folder
// exists before the profile is built and is removed only after the PlayerInfo objects are
// destroyed. The save loop writes the same profile again and again; the load benchmark saves once,
// then loads repeatedly into a second object.
struct BenchSaveDir {
    BenchSaveDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "railwild-bench-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a mutable buffer.
        path = mkdtemp(tmpl.data());
        engine::Resources::SetSaveDir(path);
        engine::Log::SetEcho(false);
    }
    ~BenchSaveDir() {
        std::error_code ec;
        // With the error_code overload a failed removal does not throw a filesystem error out of
        // the destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void Fill(PlayerInfo& p) {
    p.SetAmountOfCoins(123456);
    p.SetAmountOfKeys(42);
    p.SetHighestScore(987654);
    p.InitCurrentTaskSet(12, 3, true);
    for (CharacterType c : engine::EnumValues<CharacterType>()) {
        p.CollectSymbol(c, 20);
        for (int i = 1; i <= 4; ++i) {
            p.UnlockTheme(c, i);
            p.ThemeSeen(c, i);
        }
        p.SetLastSelectedTheme(c, 2);
        p.MarkCharacterAsSeen(c);
    }
    for (HelmType h : engine::EnumValues<HelmType>()) {
        p.UnlockHelmet(h);
        p.MarkHelmetAsSeen(h);
    }
    for (ThemeIdentifier t : engine::EnumValues<ThemeIdentifier>()) {
        // Pairs up neighbouring themes and wraps after 12 helmets: theme 1 and 2 both give 2 + 1 =
        // 3, theme 23 gives 2 + 0 = 2.
        const auto helm = static_cast<HelmType>(2 + (static_cast<int>(t) + 1) / 2 % 12);
        p.UnlockTheme(helm, t);
        p.helmetUserData().SetThemeSeen(helm, t);
    }
    for (int i = 0; i < 41; ++i)
        p.achievementProgress()[i] = i * 3;
    for (int i = 0; i < 10; ++i) {
        CelebrationReward r;
        r.origin = CelebrationRewardOrigin::Chest;
        r.rewardType = CelebrationRewardType::coins;
        r.amount = 250 + i;
        r.Uid = 638000000000000000 + i;
        p.AddPendingReward(r);
    }
    for (int i = 0; i < 20; ++i)
        p.topRunData()._pendingTopRun.push_back(
            {"Player" + std::to_string(100000 + i), i + 1, 50000 - i, "SE"});
    for (int s = 1; s < Statistics::kCount; ++s)
        p.stats().Set(static_cast<Stat>(s), s * 11);
}

void BM_ProfileSave(benchmark::State& state) {
    BenchSaveDir dir;
    PlayerInfo p{PlayerInfo::NoLoad{}};
    p.InitNew();
    Fill(p);
    for (auto _ : state) {
        // Nothing in the loop changes the profile, so it is marked dirty by hand before each save.
        p.MarkDirty();
        benchmark::DoNotOptimize(p.Save());
    }
    state.counters["payload_bytes"] = static_cast<double>(p.BuildPayload().size());
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ProfileLoad(benchmark::State& state) {
    BenchSaveDir dir;
    {
        PlayerInfo p{PlayerInfo::NoLoad{}};
        p.InitNew();
        Fill(p);
        p.Save();
    }
    PlayerInfo p{PlayerInfo::NoLoad{}};
    for (auto _ : state) {
        p.Load();
        benchmark::DoNotOptimize(p.amountOfCoins());
    }
    // The object was never filled in memory, so Fill's coin count can only have come from the slot
    // file.
    if (p.amountOfCoins() != 123456) state.SkipWithError("the full profile did not load");
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
