// The leaderboard and daily-word clients against a real railwild-service on loopback, with a
// temporary database and save directory.

#include "SaveTestSupport.h"
#include "engine/platform/Http.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "game/meta/DailyWord.h"
#include "game/meta/DateManager.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankBadge.h"
#include "game/meta/TopRunManager.h"

#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to the child below so that the service starts with this process's environment.
extern char** environ;

#ifdef RAILWILD_SERVICE_EXE
namespace {
using engine::Preferences;
using game::DateManager;
using game::TopRunManager;

/// railwild-service on a free port; stopped (SIGTERM) when it goes.
class ServiceProcess {
public:
    // Starts the service on port 0, so the system picks a free port, and then waits for the first
    // line of its output to learn which one. On any failure url_ stays empty, and the fixture's
    // SetUp reports that.
    explicit ServiceProcess(const std::string& db) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child writes its standard output into the pipe; it has no use for the reading end,
        // which is closed on its side.
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // posix_spawn takes arguments as non-const char pointers, so the texts sit in local
        // strings that outlive the call.
        std::string exe = RAILWILD_SERVICE_EXE, dbArg = db;
        char* argv[] = {exe.data(),
                        const_cast<char*>("--db"),
                        dbArg.data(),
                        const_cast<char*>("--port"),
                        const_cast<char*>("0"),
                        nullptr};
        // posix_spawn returns an error number instead of setting errno. The id is put back to -1
        // so that the destructor has nothing to stop.
        if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // This copy of the writing end has to go before the read loop: while it is open, a child
        // that dies without a full line would never bring end of file, and the loop would hang.
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        // "railwild-service: listening on http://127.0.0.1:PORT (...)"
        const size_t at = line.find("http://");
        if (at != std::string::npos) url_ = line.substr(at, line.find(' ', at) - at);
    }
    ~ServiceProcess() {
        // The check matters: kill with -1 would signal every process this user may signal. Waiting
        // afterwards reaps the child and makes sure it has ended before its database directory is
        // removed.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

class LeaderboardClient : public ::testing::Test {
protected:
    void SetUp() override {
        // Read again so that the preferences come from this test's save directory and not from
        // what an earlier test left in memory.
        Preferences::Reload();
        DateManager::ResetForTests();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // empty address.
        ASSERT_FALSE(service.url().empty()) << "railwild-service did not start";
        cloud.SetConfig({service.url(), engine::Settings::GetString("appId"), "", ""});
    }
    void TearDown() override {
        // Requests still under way hold callbacks into objects that are about to be destroyed, so
        // they go first.
        engine::Http::Reset();
        DateManager::ResetForTests();
        Preferences::Reload();
    }
    /// Runs frames' worth of polling and manager steps until nothing is running or parked.
    void Pump(TopRunManager& m) {
        // Polling lets answers arrive and Update lets the manager send what it held back; one
        // answer may release another request, hence the loop. The cap turns a request that never
        // ends into a failure, not a hang.
        for (int i = 0; i < 500; ++i) {
            engine::Http::PollUntilIdle(0.02);
            m.Update();
            bool parked = false;
            for (int c = 0; c < 7; ++c)
                parked |= m.record(static_cast<game::RequestCommand>(c)).waiting;
            // Both conditions are needed: a parked request is not counted as running, yet Update
            // will still send it.
            if (engine::Http::RunningCount() == 0 && !parked) return;
        }
        FAIL() << "requests still running";
    }
    /// The service's answer to one request, through the same transport.
    std::optional<std::string> Ask(const std::string& url, const engine::HttpForm& form) {
        std::optional<std::string> got;
        engine::Http::Post(url, form, [&](const engine::HttpResult& r) { got = r.body; });
        // The callback writes into a local by reference, so the request must be over before this
        // returns.
        EXPECT_TRUE(engine::Http::PollUntilIdle(5));
        return got;
    }

    // Declared before the service, whose database lies in it: members are built in this order and
    // destroyed in reverse, so the service stops before its directory goes.
    savetest::TempSaveDir save;
    ServiceProcess service{save.file("service.db")};
    game::NimboCloud cloud;
    game::PlayerInfo profile{game::PlayerInfo::NoLoad{}};
};

TEST_F(LeaderboardClient, RegisterPushPullAndMedalsAcrossAWeekChange) {
    // Quotes, a comma, a semicolon, an apostrophe and UTF-8 letters are the characters that
    // careless escaping on the way to the database and back would break.
    const std::string nick = "Zo\xC3\xAB \"Quick\", \xC3\x98rn; O'Neil";
    profile.topRunData().playerName = nick;
    TopRunManager m(cloud, profile);
    m.Start(); // server time -> the medal update for the new profile's week -> registration
    Pump(m);
    ASSERT_TRUE(m.hasRegister);
    EXPECT_EQ(Preferences::GetInt("NetRegister"), 1);
    const std::string week = DateManager::RankWeekString;
    ASSERT_FALSE(week.empty());
    EXPECT_EQ(profile.topRunData().weekstring, week); // the new profile's week "201738" gave no medal
    EXPECT_EQ(profile.topRunData().hasGoldMedal, 0);

    // Starts empty, so a callback that never ran is told apart from one that brought a status.
    std::optional<int> status;
    profile.SetHighestScore(4321);
    m.PushScore(4321, "", week, "", [&](const std::string* t) { status = TopRunManager::StatusOf(t); });
    Pump(m);
    EXPECT_EQ(status, 1);
    // The score waits under these two keys until the service confirms it; their absence shows the
    // answer was taken.
    EXPECT_FALSE(Preferences::HasKey("Week"));
    EXPECT_FALSE(Preferences::HasKey("Score"));
    EXPECT_EQ(profile.weeklyHighestScore(), 4321);

    std::string list;
    m.PullList(TopRunManager::kTag, 0, 9, "", week, "",
               [&](const std::string* t) { list = t ? *t : "null"; });
    Pump(m);
    // Parsing without exceptions gives a discarded value for bad text, which fails the array check
    // and prints the raw answer.
    const auto rows = nlohmann::json::parse(list, nullptr, false);
    ASSERT_TRUE(rows.is_array() && rows.size() >= 2) << list;
    EXPECT_EQ(rows[0]["r"], 1);
    EXPECT_EQ(rows[0]["s"], 4321);
    // The nick with quotes, commas and non-ASCII letters comes back as it went.
    game::TopRunData back;
    // The row's "i" field is itself JSON held in a string, so it is parsed a second time.
    ASSERT_TRUE(back.PopulateFromJson(rows[0]["i"].get<std::string>()));
    EXPECT_EQ(back.playerName, nick);

    // A week later: last week's rank 1 is a gold medal, and the weekly best (and its badge on the
    // menu) starts again.
    game::RankBadge::Set(true);
    // Seven days are 604800 seconds; handing the listener this text stands in for a server answer
    // without waiting a week.
    const std::string nextWeek = std::to_string(DateManager::serverTime + 7 * 86400);
    DateManager::GetServerTimeListener(&nextWeek);
    Pump(m);
    EXPECT_FALSE(game::RankBadge::IsOn());
    EXPECT_NE(DateManager::RankWeekString, week);
    EXPECT_EQ(profile.topRunData().hasGoldMedal, 1);
    EXPECT_EQ(profile.topRunData().weekstring, DateManager::RankWeekString);
    EXPECT_EQ(profile.weeklyHighestScore(), 0);
    // Only once per week.
    DateManager::GetServerTimeListener(&nextWeek);
    Pump(m);
    EXPECT_EQ(profile.topRunData().hasGoldMedal, 1);
}

TEST_F(LeaderboardClient, UnconfirmedScoreOfZeroIsResentAtStart) {
    {
        // The first manager only registers the player, so that the second starts with the
        // registration done and just the pending score to send.
        TopRunManager first(cloud, profile);
        first.Start();
        Pump(first);
        ASSERT_TRUE(first.hasRegister);
    }
    Preferences::SetString("Week", DateManager::RankWeekString);
    // A score of 0 is a real pending score, so whether one is waiting has to be told by the key
    // and not by a value above zero.
    Preferences::SetInt("Score", TopRunManager::MaskScore(0));
    TopRunManager m(cloud, profile);
    m.Start();
    Pump(m);
    EXPECT_FALSE(Preferences::HasKey("Week")) << "the pending score was not confirmed";
    EXPECT_FALSE(Preferences::HasKey("Score"));
}

TEST_F(LeaderboardClient, WithoutAServiceEveryListenerHearsNothing) {
    cloud.SetConfig({"http://127.0.0.1:1", "x", "", ""}); // nothing listens on port 1
    TopRunManager m(cloud, profile);
    m.Start();
    bool called = false;
    // A pointer that is not null and is never followed: only the callback can turn it into the
    // null checked below.
    const std::string* got = reinterpret_cast<const std::string*>(1);
    m.PullList(TopRunManager::kTag, 0, 9, "", "20211", "", [&](const std::string* t) {
        called = true;
        got = t;
    });
    Pump(m);
    EXPECT_TRUE(called);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(m.hasRegister);
}

TEST_F(LeaderboardClient, DailyWordTakenWithTheRightDigestOnly) {
    const std::string secret = engine::Settings::GetString("dailyWordSecret");
    const auto answer = Ask(cloud.DailyWordUrl(), {{"key", "ABCD12EF"}});
    ASSERT_TRUE(answer);
    // The digest covers both the secret and the key of the request, so changing either one rejects
    // the answer and leaves the profile as it was.
    EXPECT_FALSE(game::DailyWord::ApplyAnswer(*answer, "ABCD12EF", secret + "x", profile));
    EXPECT_FALSE(game::DailyWord::ApplyAnswer(*answer, "ABCD13EF", secret, profile));
    EXPECT_TRUE(profile.dailyWord().empty());

    // Puts the last request far in the past, so the first download goes out; the second, made at
    // once, is held back.
    game::DailyWord::_lastRequestTime = game::DateTime::MinValue();
    ASSERT_TRUE(game::DailyWord::DownloadDaily(cloud.DailyWordUrl(), &profile));
    EXPECT_FALSE(game::DailyWord::DownloadDaily(cloud.DailyWordUrl(), &profile)) << "not held back";
    EXPECT_TRUE(engine::Http::PollUntilIdle(5));
    EXPECT_FALSE(profile.dailyWord().empty());
    // The answer begins with a one-character field and a semicolon, so the word starts at index 2:
    // in "1;TRAIN;..." the next semicolon is at 7, giving 5 characters.
    EXPECT_EQ(profile.dailyWord(), answer->substr(2, answer->find(';', 2) - 2));
    EXPECT_GT(profile.dailyWordExpireTime(), game::DateTime::UtcNow());
}

} // namespace
#endif
