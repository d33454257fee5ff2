// Kills a child process at random moments while it saves the profile over and over, then checks
// that a profile can always be read and that at most the save in progress was lost. CI runs a
// short version; RAILWILD_SAVE_STRESS_SAVES=1000 gives the full figure.

#include "SaveTestSupport.h"
#include "engine/core/Random.h"
#include "game/meta/FileUtil.h"
#include "game/meta/PlayerInfo.h"
#include "support/SceneFixture.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using game::PlayerInfo;

class PlayerInfoStress : public testing_support::SceneFixture {
protected:
    savetest::TempSaveDir dir;
};

TEST_F(PlayerInfoStress, KilledWhileSavingNeverLeavesAnUnreadableProfile) {
    const char* env = std::getenv("RAILWILD_SAVE_STRESS_SAVES");
    const int target = env ? std::max(1, std::atoi(env)) : 60;
    engine::RandomStream rng(7);

    {
        PlayerInfo first;
        first.SetAmountOfCoins(0);
        ASSERT_TRUE(first.Save());
    }
    int attempted = 0, rounds = 0, lostBeyondInProgress = 0, unreadable = 0, torn = 0;
    int32_t confirmed = 0; // the highest coin count a finished save reported
    while (attempted < target) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            PlayerInfo p;
            for (int32_t coins = p.amountOfCoins() + 1;; ++coins) {
                p.SetAmountOfCoins(coins);
                if (!p.Save()) _exit(3);
                if (write(fds[1], &coins, sizeof coins) != sizeof coins) _exit(4);
            }
        }
        close(fds[1]);
        // Let a random number of saves through, then kill at a random moment of the next one.
        const int saves = rng.Range(1, 25);
        int32_t reported = confirmed;
        for (int i = 0; i < saves; ++i) {
            if (read(fds[0], &reported, sizeof reported) != sizeof reported) break;
        }
        usleep(static_cast<useconds_t>(rng.Range(0, 400)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int32_t extra;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (read(fds[0], &extra, sizeof extra) == sizeof extra)
            reported = extra;
        close(fds[0]);

        std::string error;
        const auto payload = game::FileUtil::Load(PlayerInfo::GetSavePath(), PlayerInfo::SaveSalt(), &error);
        unreadable += !payload;
        for (const auto& c : game::FileUtil::ListCandidates(PlayerInfo::GetSavePath()))
            torn += !game::FileUtil::DecodeCopy(PlayerInfo::SaveSalt(), savetest::ReadFile(c.file.string()));
        PlayerInfo loaded;
        // The newest finished save is there, or the one that was in progress finished too.
        const int32_t coins = loaded.amountOfCoins();
        lostBeyondInProgress += !(coins == reported || coins == reported + 1);
        attempted += (coins - confirmed) + 1;
        confirmed = coins;
        ++rounds;
    }
    std::printf(
        "[ stress ] %d saves in %d killed children: %d torn copies seen, %d unreadable, %d lost beyond "
        "the save in progress\n",
        attempted, rounds, torn, unreadable, lostBeyondInProgress);
    EXPECT_EQ(unreadable, 0);
    EXPECT_EQ(lostBeyondInProgress, 0);
}

} // namespace
