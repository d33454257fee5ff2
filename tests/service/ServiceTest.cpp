// The whole protocol over loopback HTTP, run once against each store: what the game sends, and
// what it must get back, including every refusal.

#include "service/LeaderboardServer.h"
#include "service/RedisStore.h"
#include "service/SqliteStore.h"
#include "service/testing/RedisProcess.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

using namespace service;
using Json = nlohmann::json;

namespace {

// Starts a real LeaderboardServer on a free loopback port and checks the status and body of its
// answers. The fixture owns the store, the server, its thread and the client. The server works on
// a reference to the store, so it has to be stopped before the store is closed or replaced.
// Register, Push and Pull send valid traffic, while malformed requests go through the client
// directly. The server's time comes from the fixture's clock, which makes periods and times
// predictable. The group-commit tests at the end leave HTTP out and write to SqliteStore directly.
constexpr const char* kAppId = "test-app";
// Pushes are checked against this time: week 20212 is accepted, while 20301 is refused as too far
// off.
constexpr int64_t kJan6th2021 = 1609934400; // Wednesday 2021-01-06 12:00 UTC, week text "20212"

enum class Backend { Sqlite, Redis };

// One process serves the whole test run. The tried flag keeps a failed start from being repeated;
// later callers get null and the same error text again.
testkit::RedisProcess* SharedRedis(std::string* error) {
    static testkit::RedisProcess redis;
    static bool started = false, tried = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        started = redis.Start(&failure);
    }
    *error = failure;
    return started ? &redis : nullptr;
}

std::string RegistrationInfo(const std::string& nick) {
    // The game writes this text itself; the nick goes in JSON-escaped.
    return "{\"c\":\"NOTSET\", \"w\":\"201738\", \"g\":0, \"s\":0, \"b\":0, \"nick\":" + Json(nick).dump() +
           "}";
}

// The parameter picks the store, so one test body holds both stores to the same answers. The
// fixture object is new for each test, and with it the clock, the port and the client.
class Service : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { Start(ServerOptions{}); }

    // May be called again inside a test, to change options or after the store was reopened. A
    // SQLite store that is already open is kept with its data, while the Redis store is emptied
    // and opened anew. A skip or fatal failure returns from this method only; when it was called
    // from SetUp, the test body does not run either.
    void Start(ServerOptions options) {
        StopServer();
        if (GetParam() == Backend::Redis) {
            if (!testkit::RedisProcess::Available())
                GTEST_SKIP() << "redis-server is not installed; the Redis backend is not tested";
            std::string error;
            testkit::RedisProcess* redis = SharedRedis(&error);
            ASSERT_TRUE(redis) << error;
            redisContext* c = redisConnect("127.0.0.1", redis->Port());
            // The process is shared between tests, so whatever an earlier one stored has to go
            // first.
            freeReplyObject(redisCommand(c, "FLUSHALL"));
            redisFree(c);
            store = RedisStore::Open(redis->Address(), &error);
            ASSERT_TRUE(store) << error;
        } else if (!store) {
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            // The name of a parameterised test contains a slash, as in
            // ServerTimeAndDailyWord/Sqlite, which would be read as a directory in the path.
            std::replace(name.begin(), name.end(), '/', '_');
            // The process id keeps test runs going on at the same time out of each other's files.
            dbPath = std::filesystem::temp_directory_path() /
                     ("rw-service-" + std::to_string(getpid()) + "-" + name + ".db");
            // Process ids are reused, so a file left by an aborted run could have this very name.
            RemoveDb();
            OpenSqlite();
        }
        // Set after the caller's options are taken over, so a test can change limits but not the
        // app id, the thread count or the clock.
        options.appId = kAppId;
        options.threads = 8;
        options.now = [this] { return clock.load(); };
        server = std::make_unique<LeaderboardServer>(*store, daily, options);
        // Port 0 lets the system choose a free port, and Bind returns the one it got. This happens
        // before the thread starts, so the client can be given the port right away.
        port = server->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server->Listen(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }

    void OpenSqlite() {
        std::string error;
        store = SqliteStore::Open(dbPath.string(), &error);
        ASSERT_TRUE(store) << error;
    }

    void RemoveDb() {
        // In write-ahead mode SQLite keeps a log and a shared-memory file next to the database. A
        // stale log must not meet a new database, so the three go together; removing a file that
        // does not exist is no error.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(dbPath.string() + suffix);
    }

    // The serving thread may not have entered Listen yet: it must end before the server goes.
    void StopServer() {
        // The order matters: joining first would wait for a Listen that nobody has told to end,
        // and destroying the server first would pull it away from its running thread.
        if (server) server->Stop();
        if (serving.joinable()) serving.join();
        server.reset();
    }

    void TearDown() override {
        StopServer();
        // Closes the database before its files are deleted.
        store.reset();
        if (!dbPath.empty()) RemoveDb();
    }

    // Params is a multimap, so a caller that brings its own appid has to pass false; otherwise the
    // field goes out twice, and repeated fields are refused.
    httplib::Result Post(const std::string& command, httplib::Params fields, bool withAppId = true) {
        if (withAppId) fields.emplace("appid", kAppId);
        return client->Post(("/v1/" + command).c_str(), fields);
    }
    void Register(const std::string& uid, const std::string& nick) {
        auto r = Post("Register", {{"uid", uid}, {"info", RegistrationInfo(nick)}});
        // A result is false when no answer came at all, so it has to be checked before the status
        // is read. A failed assertion ends this helper, not the test that called it.
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        ASSERT_EQ(Json::parse(r->body)["status"], 1);
    }
    // The default week is the one that belongs to the fixture's clock.
    void Push(const std::string& uid, int64_t score, const std::string& week = "20212") {
        auto r =
            Post("PushScore",
                 {{"uid", uid}, {"tag", "Highscores"}, {"score", std::to_string(score)}, {"week", week}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        ASSERT_EQ(Json::parse(r->body)["status"], 1);
    }
    // The first row of the answer is the asking player's own, and the board rows follow from index
    // 1. Assertions that return need a void function, so this one records the failure and gives
    // back a null value.
    Json Pull(const std::string& uid, int start, int end, const std::string& week = "20212") {
        auto r = Post("PullList", {{"uid", uid},
                                   {"tag", "Highscores"},
                                   {"start", std::to_string(start)},
                                   {"end", std::to_string(end)},
                                   {"week", week}});
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, 200) << r->body;
        return Json::parse(r->body, nullptr, false);
    }
    // The game's own cut of the user-name answer.
    Json UserInfoOf(const std::string& uid) {
        // The name commands call the field uuid, where the other commands use uid.
        auto r = Post("GetUserName", {{"uuid", uid}});
        EXPECT_TRUE(r && r->status == 200 && r->body.find("nick") != std::string::npos) << (r ? r->body : "");
        if (!r) return Json();
        const size_t k = r->body.find("=>");
        // Keeps what lies between the third character after the start of the arrow and the last
        // three characters of the body.
        return Json::parse(r->body.substr(k + 3, r->body.size() - k - 6), nullptr, false);
    }

    // Atomic because the server's threads read it while the test owns it.
    std::atomic<int64_t> clock{kJan6th2021};
    DailyWord daily{{"RAIL", "TRAIN"}, std::string(42, 'k')};
    std::filesystem::path dbPath;
    std::unique_ptr<ScoreStore> store;
    std::unique_ptr<LeaderboardServer> server;
    // StopServer has to join it before the fixture goes: destroying a thread that is still
    // joinable ends the program.
    std::thread serving;
    int port = 0;
    std::unique_ptr<httplib::Client> client;
};

} // namespace

TEST_P(Service, RegisterPushAndPullRankTheBestScores) {
    Register("100", "Ann");
    Register("200", "Bob");
    Register("300", "Cid");
    Register("400", "Dee"); // registered, never scores
    Push("100", 500);
    Push("200", 900);
    Push("300", 500);
    Push("200", 100); // lower: the best stays
    Push("100", 0);   // a zero is a valid score and answered like any other

    const Json list = Pull("100", 0, 9);
    ASSERT_TRUE(list.is_array()) << list;
    ASSERT_EQ(list.size(), 4u);
    // Own row first, then the board; equal scores rank the higher device id first.
    EXPECT_EQ(list[0]["r"], 3);
    EXPECT_EQ(list[0]["s"], 500);
    // Cid and Ann both have 500. Cid's id 300 is higher than Ann's 100, so Cid is second and Ann
    // third.
    const std::pair<int, const char*> expected[] = {{900, "Bob"}, {500, "Cid"}, {500, "Ann"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i + 1]["r"], i + 1);
        EXPECT_EQ(list[i + 1]["s"], expected[i].first);
        EXPECT_EQ(Json::parse(list[i + 1]["i"].get<std::string>())["nick"], expected[i].second);
    }

    // Start and end count from 0 and include both ends, so 1 to 1 is the single row with rank 2.
    // The own row comes on top, even for a player without a score.
    const Json none = Pull("400", 1, 1);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0]["r"], 0) << "no score on the board: rank 0";
    EXPECT_EQ(none[0]["s"], 0);
    EXPECT_EQ(Json::parse(none[0]["i"].get<std::string>())["nick"], "Dee");
    EXPECT_EQ(none[1]["r"], 2);

    EXPECT_EQ(Pull("100", 0, 9, "20213").size(), 1u) << "another week is another board";
    EXPECT_EQ(Pull("100", 5, 9).size(), 1u) << "a range past the board gives the own row alone";
}

TEST_P(Service, LongRangesAreCutAndMonthAndDayBoardsWork) {
    for (int i = 0; i < 120; ++i) {
        Register("u" + std::to_string(i), "P" + std::to_string(i));
        Push("u" + std::to_string(i), i);
    }
    // The range asks for 100001 rows and gets 100, plus the own row.
    const Json list = Pull("u0", 0, 100000);
    ASSERT_EQ(list.size(), 101u);
    EXPECT_EQ(list[1]["s"], 119);
    EXPECT_EQ(list[100]["r"], 100);
    // The own rank is worked out apart from the cut: u0 has the lowest of 120 scores, and its rank
    // 120 lies beyond the last row returned.
    EXPECT_EQ(list[0]["r"], 120);

    auto r = Post("PushScore", {{"uid", "u1"}, {"tag", "Highscores"}, {"score", "7"}, {"month", "20211"}});
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
    // On the week board u1 has 1 and on the month board 7, so the score tells which of the two
    // periods was used.
    r = Post("PullList", {{"uid", "u1"},
                          {"tag", "Highscores"},
                          {"start", "0"},
                          {"end", "0"},
                          {"month", "20211"},
                          {"week", "20212"}});
    ASSERT_TRUE(r && r->status == 200);
    EXPECT_EQ(Json::parse(r->body)[0]["s"], 7) << "month wins over week, as the game orders them";
}

// Requests answered from memory go through the same routes and store as those on the socket, and
// a kept-alive stream of them is answered in order, a garbled one with a refusal.
TEST_P(Service, RawRequestsFromMemoryAreAnsweredLikeTheSocketsOnes) {
    Register("u7", "Memo");
    // Content-Length tells the parser where one body ends and the next request begins, which
    // joined requests depend on.
    auto post = [](const std::string& path, const std::string& body) {
        return "POST " + path +
               " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // In order: a valid push, a push for a player nobody registered, a garbled line, and a push
    // without a tag. The fourth answer shows that reading goes on behind the garbled line.
    const std::string answers = server->ServeBytes(
        post("/v1/PushScore", std::string("appid=") + kAppId + "&uid=u7&tag=Highscores&score=55&week=20212") +
        post("/v1/PushScore",
             std::string("appid=") + kAppId + "&uid=nobody&tag=Highscores&score=1&week=20212") +
        "NOT A REQUEST\r\n" + post("/v1/PushScore", std::string("appid=") + kAppId + "&uid=u7"));
    std::vector<int> statuses;
    // The text searched for is nine characters long, so the status digits start at offset 9, and
    // atoi stops at the space after them.
    for (size_t at = answers.find("HTTP/1.1 "); at != std::string::npos;
         at = answers.find("HTTP/1.1 ", at + 1))
        statuses.push_back(std::atoi(answers.c_str() + at + 9));
    EXPECT_EQ(statuses, (std::vector<int>{200, 404, 400, 400})) << answers;
    EXPECT_NE(answers.find("unknown tag"), std::string::npos) << answers;
    // Read over the socket, so the push made from memory went into the same store.
    EXPECT_EQ(Pull("u7", 0, 0)[1]["s"], 55);
}

TEST_P(Service, NickWithQuotesCommasAndNonAsciiRoundTrips) {
    const std::string nick = "Zoë \"Rail\", 列车 O'Neil";
    Register("777", nick);
    EXPECT_EQ(UserInfoOf("777")["nick"], nick);
    Push("777", 42);
    // The list carries the info as a string inside JSON, so here the name passes through two
    // layers of escaping.
    EXPECT_EQ(Json::parse(Pull("777", 0, 0)[1]["i"].get<std::string>())["nick"], nick);

    // The name has to be kept as plain data: it comes back letter for letter, and the later
    // requests still find the player.
    const std::string renamed = "Robert'); DROP TABLE players;--";
    auto r = Post("UpdateUserName", {{"uuid", "777"}, {"nick", renamed}});
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
    EXPECT_EQ(UserInfoOf("777")["nick"], renamed);

    // Replaces the country text, the counters and the name in one request; the score sits on the
    // board under the id and is not touched.
    r = Post("UpdateUserInfo",
             {{"uid", "777"}, {"info", R"({"c":"FR","w":"20212","g":1,"s":2,"b":3,"nick":"Ann, \"A\""})"}});
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
    const Json info = UserInfoOf("777");
    EXPECT_EQ(info["nick"], "Ann, \"A\"");
    EXPECT_EQ(info["c"], "FR");
    EXPECT_EQ(info["b"], 3);
    EXPECT_EQ(Pull("777", 0, 0)[1]["s"], 42) << "the boards survive the name change";
}

TEST_P(Service, BadRequestsGetStatusObjectsAnd4xx) {
    Register("100", "Ann");
    const std::string info = RegistrationInfo("X");
    // The rows are posted without the fixture's helper, so each brings its own appid. That is what
    // allows a wrong or absent one to be tested.
    struct Case {
        const char* what;
        std::string command;
        httplib::Params fields;
        int status;
    } cases[] = {
        {"wrong appid", "Register", {{"uid", "1"}, {"info", info}, {"appid", "nope"}}, 403},
        {"no appid", "GetUserName", {{"uuid", "1"}}, 400},
        {"injection in uid", "GetUserName", {{"uuid", "1' OR '1'='1"}, {"appid", kAppId}}, 400},
        {"no info", "Register", {{"uid", "1"}, {"appid", kAppId}}, 400},
        {"info not JSON", "Register", {{"uid", "1"}, {"info", "{nick:1"}, {"appid", kAppId}}, 400},
        {"info with a control char",
         "Register",
         {{"uid", "1"}, {"info", RegistrationInfo("a\tb")}, {"appid", kAppId}},
         400},
        {"unknown player pushes",
         "PushScore",
         {{"uid", "5"}, {"tag", "Highscores"}, {"score", "1"}, {"week", "20212"}, {"appid", kAppId}},
         404},
        {"score above the weekly limit",
         "PushScore",
         {{"uid", "100"}, {"tag", "Highscores"}, {"score", "10000001"}, {"week", "20212"}, {"appid", kAppId}},
         400},
        {"negative score",
         "PushScore",
         {{"uid", "100"}, {"tag", "Highscores"}, {"score", "-1"}, {"week", "20212"}, {"appid", kAppId}},
         400},
        {"unknown tag",
         "PushScore",
         {{"uid", "100"}, {"tag", "x'); DROP"}, {"score", "1"}, {"week", "20212"}, {"appid", kAppId}},
         400},
        {"no period",
         "PushScore",
         {{"uid", "100"}, {"tag", "Highscores"}, {"score", "1"}, {"appid", kAppId}},
         400},
        {"bad week text",
         "PushScore",
         {{"uid", "100"}, {"tag", "Highscores"}, {"score", "1"}, {"week", "2021-2"}, {"appid", kAppId}},
         400},
        {"week far from the server's clock",
         "PushScore",
         {{"uid", "100"}, {"tag", "Highscores"}, {"score", "1"}, {"week", "20301"}, {"appid", kAppId}},
         400},
        {"start after end",
         "PullList",
         {{"uid", "100"},
          {"tag", "Highscores"},
          {"start", "5"},
          {"end", "1"},
          {"week", "20212"},
          {"appid", kAppId}},
         400},
        {"start not a number",
         "PullList",
         {{"uid", "100"},
          {"tag", "Highscores"},
          {"start", "0 OR 1"},
          {"end", "1"},
          {"week", "20212"},
          {"appid", kAppId}},
         400},
        {"unknown player pulls",
         "PullList",
         {{"uid", "9"},
          {"tag", "Highscores"},
          {"start", "0"},
          {"end", "1"},
          {"week", "20212"},
          {"appid", kAppId}},
         404},
        {"unknown player's name", "GetUserName", {{"uuid", "9"}, {"appid", kAppId}}, 404},
        {"unknown player renamed", "UpdateUserName", {{"uuid", "9"}, {"nick", "A"}, {"appid", kAppId}}, 404},
        {"empty nick", "UpdateUserName", {{"uuid", "100"}, {"nick", ""}, {"appid", kAppId}}, 400},
        {"info of an unknown player",
         "UpdateUserInfo",
         {{"uid", "9"}, {"info", info}, {"appid", kAppId}},
         404},
        {"no such command", "DropTables", {{"uid", "1"}, {"appid", kAppId}}, 404},
    };
    for (const Case& c : cases) {
        auto r = client->Post(("/v1/" + c.command).c_str(), c.fields);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        const Json body = Json::parse(r->body, nullptr, false);
        // A body without a status reads as 1 here and fails, so the refusal has to state its
        // status explicitly.
        EXPECT_TRUE(body.is_object() && body.value("status", 1) != 1 && body.contains("msg"))
            << c.what << ": " << r->body;
        EXPECT_EQ(r->body.find("nick"), std::string::npos) << c.what << ": the game would take it for a name";
    }

    // The info alone is 64 KiB, and the refusal must still carry a JSON status object.
    auto oversize = client->Post("/v1/Register", "uid=1&appid=test-app&info=" + std::string(64 * 1024, 'a'),
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(oversize);
    EXPECT_EQ(oversize->status, 413);
    EXPECT_EQ(Json::parse(oversize->body, nullptr, false).value("status", 1), 0) << oversize->body;

    auto notForm = client->Post("/v1/Register", R"({"uid":"1"})", "application/json");
    ASSERT_TRUE(notForm);
    EXPECT_EQ(notForm->status, 415);
    // Two different ids in one request: neither is picked, the request is refused.
    auto duplicate = client->Post("/v1/GetUserName", "uuid=100&uuid=200&appid=test-app",
                                  "application/x-www-form-urlencoded");
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate->status, 400);

    // Nothing refused above reached the store, and the store still answers.
    EXPECT_EQ(UserInfoOf("100")["nick"], "Ann");
    // Ann's own row alone: the refused pushes under her id left nothing on the board.
    EXPECT_EQ(Pull("100", 0, 9).size(), 1u);
}

TEST_P(Service, ServerTimeAndDailyWord) {
    auto time = client->Get("/v1/GetServerTime");
    ASSERT_TRUE(time && time->status == 200);
    // The clock stands still in the test, so the body can be compared exactly.
    EXPECT_EQ(time->body, std::to_string(kJan6th2021));

    // Sent without an appid, which this route does not ask for.
    auto word = client->Post("/qz_dailyquests2.php", httplib::Params{{"key", "QWER5TY"}});
    ASSERT_TRUE(word && word->status == 200);
    // The server was given this same object and the same time, so the signed text must match to
    // the last character.
    EXPECT_EQ(word->body, daily.Answer("QWER5TY", kJan6th2021));

    auto bad = client->Post("/qz_dailyquests2.php", httplib::Params{{"key", "x;DROP"}});
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST_P(Service, ADeviceThatFloodsIsRefusedWith429) {
    ServerOptions options;
    // At 0.001 per second a new request is earned after 1000 seconds, so nothing is refilled
    // during the test and the burst of 3 is all there is.
    options.ratePerSecond = 0.001;
    options.rateBurst = 3;
    Start(options);
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) {
        auto r = Post("GetUserName", {{"uuid", "flood"}});
        ASSERT_TRUE(r);
        statuses.push_back(r->status);
    }
    // The first three get through to the lookup and find no such player; the fourth and fifth are
    // stopped before it.
    EXPECT_EQ(statuses, (std::vector<int>{404, 404, 404, 429, 429}));
    auto other = Post("GetUserName", {{"uuid", "calm"}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404) << "another device keeps its own budget";
}

// The suffix makes the store readable in test names; such names may hold letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Backends, Service, ::testing::Values(Backend::Sqlite, Backend::Redis),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Redis"; });

// ---- The SQLite file is the record: everything answered comes back after a restart ----

class SqliteRestart : public Service {};

TEST_P(SqliteRestart, ScoresAndPlayersAreRebuiltFromTheFile) {
    Register("100", "Ann \"A\"");
    Register("200", "Bob");
    Push("100", 300);
    Push("200", 300);
    // The week before the clock's is still accepted, which gives the file a second board to
    // restore.
    Push("200", 50, "20211");

    // The server must be gone before the store it refers to is closed.
    StopServer();
    store.reset();
    // Opens the same path again without removing the files. As store is then set, Start skips its
    // own setup, which would have deleted them.
    OpenSqlite();
    Start(ServerOptions{});

    // Both players have 300, so the higher id 200 comes first and Ann is second. The tie order has
    // to survive the reload too.
    const Json list = Pull("100", 0, 9);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["r"], 2);
    EXPECT_EQ(Json::parse(list[1]["i"].get<std::string>())["nick"], "Bob");
    EXPECT_EQ(Json::parse(list[2]["i"].get<std::string>())["nick"], "Ann \"A\"");
    EXPECT_EQ(Pull("200", 0, 0, "20211")[0]["s"], 50);
}

INSTANTIATE_TEST_SUITE_P(File, SqliteRestart, ::testing::Values(Backend::Sqlite),
                         [](const auto&) { return std::string("Sqlite"); });

// Many request threads at once take turns leading the group commit; none may hang, get a wrong
// answer or see its write missing after a reopen.
TEST(SqliteGroupCommit, ConcurrentWritersAllCommitAndSurviveAReopen) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rw-group-" + std::to_string(::getpid()) + ".db"))
            .string();
    auto remove = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
    };
    remove();
    constexpr int kThreads = 32, kEach = 40;
    {
        std::string error;
        auto store = SqliteStore::Open(path, &error);
        ASSERT_TRUE(store) << error;
        // The workers only count failures; the count is checked once, after they have been joined.
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                const std::string uid = "u" + std::to_string(t);
                if (!store->PutPlayer(uid, "{}")) ++refused;
                // Scores rise within a thread, so every push beats the one before it and changes
                // the stored best.
                for (int i = 1; i <= kEach; ++i)
                    if (!store->PushScore("b", uid, t * 1000 + i)) ++refused;
            });
        for (auto& th : threads)
            th.join();
        EXPECT_EQ(refused, 0);
    }
    std::string error;
    auto store = SqliteStore::Open(path, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->PlayerCount(), size_t(kThreads));
    // Positions 0 to 32 ask for one more row than the 32 on the board. With u0's own row in front,
    // 33 rows come back.
    auto list = store->PullList("b", "u0", 0, kThreads);
    ASSERT_TRUE(list.ok && list.value);
    const Json rows = Json::parse(*list.value);
    ASSERT_EQ(rows.size(), size_t(kThreads + 1));
    EXPECT_EQ(rows[0]["s"], kEach); // u0's best
    // The best overall is the last push of the last thread: 31 * 1000 + 40 = 31040.
    EXPECT_EQ(rows[1]["s"], (kThreads - 1) * 1000 + kEach);
    EXPECT_EQ(rows[1]["r"], 1);
    // The store is closed before its files are deleted.
    store.reset();
    remove();
}

// Checkpoints keep the log short: a steady stream of commits must not grow it without end (each
// checkpoint lets the log start over once it is fully copied).
TEST(SqliteGroupCommit, TheLogStaysShortUnderSteadyWrites) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rw-wal-" + std::to_string(::getpid()) + ".db")).string();
    auto remove = [&] {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path + suffix);
    };
    remove();
    std::string error;
    auto store = SqliteStore::Open(path, &error);
    ASSERT_TRUE(store) << error;
    std::uintmax_t longest = 0;
    // One commit each, over many pages of the board: several times the checkpoint's 1000 pages.
    for (int i = 0; i < 12000; ++i) {
        // 7919 shares no factor with 12000, so the remainders run through all 12000 ids once in
        // scattered order: u0, u7919, u3838. That spreads the writes over the board instead of
        // appending at one end.
        ASSERT_TRUE(store->PushScore("b", "u" + std::to_string(i * 7919 % 12000), i + 1));
        // Measured while the store is open, because SQLite normally removes the log when the last
        // connection closes. One sample in 500 commits is enough to see steady growth.
        if (i % 500 == 0) longest = std::max(longest, std::filesystem::file_size(path + "-wal"));
    }
    store.reset();
    // The limit is 16 * 1048576 = 16777216 bytes.
    EXPECT_LT(longest, 16u << 20) << "the log reached " << longest << " bytes";
    remove();
}
