// Loopback figures of the companion service, bounded in count and time:
//   1. PushScore requests per second with 50 keep-alive connections,
//   2. PullList latency (median, p99) at 100,000 and 1,000,000 stored scores,
// for SQLite and (when redis-server is installed) Redis, and
//   3. kill -9 of a real railwild-service under PushScore load: every score answered with
//      status 1 must be there after a restart.
// Usage: railwild_service_bench [--quick] [--seconds S] [--only push|pull|kill] [--store sqlite|redis]
//                               [--sizes N,N,...] [--requests N]   (--quick stops at 100,000 scores)

#include "service/LeaderboardServer.h"
#include "service/RedisStore.h"
#include "service/SqliteStore.h"
#include "service/testing/RedisProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <hiredis/hiredis.h>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

using namespace service;
using Clock = std::chrono::steady_clock;

namespace {

// Measures the leaderboard service over loopback HTTP. RunBackend handles one store at a time: it
// empties it, fills it directly through sqlite3 or hiredis, opens it behind a LocalServer in this
// process and drives that with PushLoad and PullLatency. KillCheck instead forks the real service
// program, kills it during PushLoad and compares a restarted process with the scores already
// confirmed. The filling code writes tables and keys itself, so its layout and board week must
// match what the store reads. KillCheck changes kWeek, so it has to run after the in-process runs.
constexpr const char* kAppId = "bench-app";
// The in-process servers run on a fixed clock in week "20212"; the real process of the kill check
// runs on the real clock, so it gets week 1 of the current year.
std::string kWeek = "20212";
// A board nobody filled, for pushes that must all be writes.
const std::string kFreshWeek = "20213";
// Also the stride that deals players out under RisingScores, and the number of maps a caller must
// put in PushLoad's answered.
constexpr int kConnections = 50;
constexpr int kPushPlayers = 20000;

std::string Info(int i) {
    return "{\"c\":\"NOTSET\", \"w\":\"201738\", \"g\":0, \"s\":0, \"b\":0, \"nick\":\"Player" +
           std::to_string(i) + "\"}";
}
// The fill functions and the load generators share this mapping, so an index below the filled
// count names a registered player: 7 gives dev1000007.
std::string Uid(int i) {
    return "dev" + std::to_string(1000000 + i);
}
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}
// A constant keeps the server's current week equal to the board the fill functions write, whatever
// day the bench runs.
int64_t BenchNow() {
    return 1609934400;
} // the week "20212"

// Values are joined without percent-encoding, which works because the ids, app id and weeks used
// here contain only letters, digits and a hyphen.
std::string PushBody(const std::string& uid, int score, const std::string& week) {
    return "uid=" + uid + "&appid=" + kAppId + "&tag=Highscores&score=" + std::to_string(score) +
           "&week=" + week;
}
// Both bounds are inclusive, so 0 and 49 ask for 50 rows. kWeek is read at each call, so lists
// follow the week that KillCheck sets.
std::string PullBody(const std::string& uid, int start, int end) {
    return "uid=" + uid + "&appid=" + kAppId + "&tag=Highscores&start=" + std::to_string(start) +
           "&end=" + std::to_string(end) + "&week=" + kWeek;
}

// A server of our own in this process, on a free loopback port.
struct LocalServer {
    LocalServer(ScoreStore& store, const DailyWord& daily) {
        ServerOptions options;
        options.appId = kAppId;
        options.ratePerSecond = 0; // the load comes from one address and few ids
        options.now = BenchNow;
        server = std::make_unique<LeaderboardServer>(store, daily, options);
        // Port 0 lets the system choose a free port, which Bind returns. Binding before the thread
        // starts means port is already set when the constructor ends.
        port = server->Bind("127.0.0.1", 0);
        thread = std::thread([this] { server->Listen(); });
    }
    // Listen occupies the thread until Stop, so Stop must come before join. RunBackend declares
    // the store before the server, so the thread has ended by the time the store is destroyed.
    ~LocalServer() {
        server->Stop();
        thread.join();
    }
    std::unique_ptr<LeaderboardServer> server;
    std::thread thread;
    int port = 0;
};

// TCP_NODELAY sends each small request at once; otherwise Nagle's algorithm could hold it back and
// add the wait to the measured latency.
std::unique_ptr<httplib::Client> Connect(int port) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_read_timeout(10);
    return c;
}

// What the 50 connections send.
enum class Load {
    ServerTime,   ///< a route that does no work: the HTTP layer alone
    RandomScores, ///< random scores of random players: most soon fall below the stored best
    RisingScores, ///< every push a new best of its player on a fresh board: every one is a write
};

// 50 connections pushing for `seconds`. When `answered` is given, every score answered with
// status 1 is recorded in it (per thread).
struct PushFigures {
    int64_t ok = 0, failed = 0;
    // Time until the last thread has joined. It can exceed the requested length, because a request
    // begun before the deadline is still waited for.
    double seconds = 0;
};
// Each connection is a thread with its own client, random generator and, if answered is given, its
// own map, so the threads write nothing in common but the two atomic counters. players must be at
// least 1, and at least kConnections for RisingScores, where connection t starts at player t.
PushFigures PushLoad(int port, double seconds, int players, Load load,
                     std::vector<std::unordered_map<std::string, int>>* answered = nullptr,
                     std::atomic<bool>* stop = nullptr) {
    std::atomic<int64_t> ok{0}, failed{0};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int t = 0; t < kConnections; ++t) {
        threads.emplace_back([&, t] {
            auto client = Connect(port);
            // A fixed seed per connection: the threads draw different sequences, and each draws
            // the same one in every run.
            std::mt19937 rng(static_cast<unsigned>(t) * 7919u + 1u);
            std::uniform_int_distribution<int> who(0, players - 1), score(0, 10'000'000);
            // Rising scores: this connection's own players in turn, each round one point higher.
            int next = t, round = 1;
            while (Clock::now() < end && !(stop && *stop)) {
                std::string uid;
                int s = 0;
                if (load == Load::RandomScores) {
                    uid = Uid(who(rng));
                    s = score(rng);
                } else if (load == Load::RisingScores) {
                    uid = Uid(next);
                    s = round;
                    // With 20,000 players, connection 3 pushes players 3, 53, 103 up to 19,953
                    // with score 1, then returns to 3 with score 2. No two connections share a
                    // player, so no push can be overtaken by a higher score from another thread.
                    next += kConnections;
                    if (next >= players) next = t, ++round;
                }
                auto r = load == Load::ServerTime
                             ? client->Get("/v1/GetServerTime")
                             : client->Post("/v1/PushScore",
                                            PushBody(uid, s, load == Load::RisingScores ? kFreshWeek : kWeek),
                                            "application/x-www-form-urlencoded");
                // For a push, HTTP 200 is not enough: the body must also carry status 1. For
                // GetServerTime the HTTP status alone decides.
                if (r && r->status == 200 &&
                    (load == Load::ServerTime || r->body.find("\"status\":1") != std::string::npos)) {
                    ++ok;
                    if (answered) {
                        // Recorded only after the reply, so a push cut off by the kill is not
                        // expected to survive. Random scores of a player come in any order, hence
                        // the maximum.
                        int& best = (*answered)[static_cast<size_t>(t)][uid];
                        best = std::max(best, s);
                    }
                } else {
                    // The post-increment returns the old count, so exactly one thread sees 0 and
                    // prints, however many fail together.
                    if (failed++ == 0)
                        std::fprintf(stderr, "first failed push: %s\n",
                                     r ? (std::to_string(r->status) + " " + r->body).c_str()
                                       : httplib::to_string(r.error()).c_str());
                    // Only a request without any reply gets a new client; after an HTTP error the
                    // connection is kept.
                    if (!r) client = Connect(port);
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    return {ok, failed, Seconds(Clock::now() - start)};
}

struct Latency {
    double median = 0, p99 = 0;
    double floorMedian = 0; ///< GetServerTime on the same connection, in turn with the lists
    int requests = 0, bad = 0;
};
// Each list request is followed by a GetServerTime on the same connection: that one does no work,
// so its latency is what loopback HTTP and the machine's load cost at the same moment, and the
// difference is the list's own.
Latency PullLatency(int port, int players, int requests) {
    // One connection with one request at a time, so a latency holds no queueing behind other
    // requests of the bench. requests must be at least 1, because the sorted vectors are indexed
    // below; main clamps it.
    auto client = Connect(port);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> who(0, players - 1);
    std::vector<double> ms, floor;
    Latency l;
    auto timed = [](auto&& request) {
        const auto t0 = Clock::now();
        auto r = request();
        return std::make_pair(std::move(r), Seconds(Clock::now() - t0) * 1000);
    };
    for (int i = 0; i < requests + 100; ++i) {
        const std::string body = PullBody(Uid(who(rng)), 0, 49); // the screen's page of 50 rows
        auto [r, took] =
            timed([&] { return client->Post("/v1/PullList", body, "application/x-www-form-urlencoded"); });
        // Fifty rows cannot fit in under 100 bytes, so a short body counts as bad even with status
        // 200. The warm-up rounds count here too, although their times are dropped.
        if (!r || r->status != 200 || r->body.size() < 100) ++l.bad;
        auto [t, tookTime] = timed([&] { return client->Get("/v1/GetServerTime"); });
        if (!t || t->status != 200) ++l.bad;
        if (i >= 100) { // the first ones warm the connection and caches
            ms.push_back(took);
            floor.push_back(tookTime);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(floor.begin(), floor.end());
    l.requests = static_cast<int>(ms.size());
    l.median = ms[ms.size() / 2];
    // With 5,000 samples this is index 4950, leaving 49 slower ones above it; with a single sample
    // it is index 0.
    l.p99 = ms[ms.size() * 99 / 100];
    l.floorMedian = floor[floor.size() / 2];
    return l;
}

// ---- Filling the stores fast, beside the service ----

void FillSqlite(const std::string& path, int players) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // BEGIN comes last, so all inserts up to COMMIT form one transaction. Without it each insert
    // would commit on its own, 200,000 times for 100,000 players.
    sqlite3_exec(
        db,
        "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS players(uid TEXT PRIMARY KEY, info TEXT NOT "
        "NULL) WITHOUT ROWID; CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, uid TEXT NOT NULL, "
        "score INTEGER NOT NULL, PRIMARY KEY(board, uid)) WITHOUT ROWID; BEGIN",
        nullptr, nullptr, nullptr);
    sqlite3_stmt *p = nullptr, *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO players VALUES(?1, ?2)", -1, &p, nullptr);
    // The board name is a literal and does not follow kWeek; it has to stay the week that BenchNow
    // falls in.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO scores VALUES('Highscores:w:20212', ?1, ?2)", -1, &s,
                       nullptr);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> score(0, 10'000'000);
    for (int i = 0; i < players; ++i) {
        const std::string uid = Uid(i), info = Info(i);
        sqlite3_bind_text(p, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, info.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        // A stepped statement must be reset before it can be bound again, or the binds for the
        // next player are refused.
        sqlite3_reset(p);
        sqlite3_bind_text(s, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, score(rng));
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(p);
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void FillRedis(int port, int players) {
    redisContext* c = redisConnect("127.0.0.1", port);
    // Same seed, range and drawing order as FillSqlite, so both stores hold the same score for
    // each player.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> score(0, 10'000'000);
    const int chunk = 10000;
    // Commands are pipelined in chunks: redisAppendCommand only queues them, and the first
    // redisGetReply sends them. This saves a round trip per command, while the chunk size bounds
    // the buffers. 25,000 players go as 10,000, 10,000 and 5,000.
    for (int base = 0; base < players; base += chunk) {
        const int n = std::min(chunk, players - base);
        for (int i = base; i < base + n; ++i) {
            const std::string uid = Uid(i), key = "rw:player:" + uid, info = Info(i);
            // Each %b consumes two arguments, a pointer and a size_t length, so data and size must
            // stay in pairs.
            redisAppendCommand(c, "HSET %b info %b", key.data(), key.size(), info.data(), info.size());
            redisAppendCommand(c, "ZADD rw:board:Highscores:w:20212 %d %b", score(rng), uid.data(),
                               uid.size());
        }
        // Two commands were queued per player, so 2 * n replies must be read; any left over would
        // be taken for replies to the next chunk.
        for (int i = 0; i < 2 * n; ++i) {
            void* r = nullptr;
            redisGetReply(c, &r);
            freeReplyObject(r);
        }
    }
    redisFree(c);
}

// WAL mode keeps two side files next to the database, and they must go with it. Removing a file
// that does not exist just returns false.
void RemoveDb(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
}

// ---- The runs ----

struct Options {
    std::vector<int> sizes{100000, 1000000};
    double seconds = 3;
    int pullRequests = 5000;
    bool push = true, pull = true, kill = true;
    bool sqlite = true, redis = true;
};

// A null redis selects the SQLite file; otherwise filling, flushing and opening all use the given
// server. If the store cannot be opened, the remaining measurements of this backend are skipped.
void RunBackend(const std::string& name, const Options& options, testkit::RedisProcess* redis) {
    const double pushSeconds = options.seconds;
    DailyWord daily({"RAIL"}, std::string(42, 'b'));
    const std::string dbPath =
        (std::filesystem::temp_directory_path() / ("rw-bench-" + std::to_string(getpid()) + ".db")).string();
    auto open = [&]() -> std::unique_ptr<ScoreStore> {
        std::string error;
        std::unique_ptr<ScoreStore> store;
        if (redis)
            store = RedisStore::Open(redis->Address(), &error);
        else
            store = SqliteStore::Open(dbPath, &error);
        if (!store) std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return store;
    };
    // The SQLite branch deletes the files, so no store may be open at that point. The inner block
    // around the push runs and the body of the size loop each close their store before the next
    // flush.
    auto flush = [&] {
        if (redis) {
            redisContext* c = redisConnect("127.0.0.1", redis->Port());
            freeReplyObject(redisCommand(c, "FLUSHALL"));
            redisFree(c);
        } else {
            RemoveDb(dbPath);
        }
    };

    // PushScore throughput on a board of kPushPlayers registered players.
    flush();
    if (options.push) {
        if (redis)
            FillRedis(redis->Port(), kPushPlayers);
        else
            FillSqlite(dbPath, kPushPlayers);
        {
            auto store = open();
            if (!store) return;
            LocalServer server(*store, daily);
            // Done in the SQLite pass only, as a route that does no work does not depend on the
            // store. With --store redis this line is not printed.
            if (!redis) {
                // The HTTP layer alone on this machine now, for scale: the same load on a route that
                // does no work.
                const PushFigures base =
                    PushLoad(server.port, pushSeconds / 2, kPushPlayers, Load::ServerTime);
                std::printf(
                    "HTTP   GetServerTime: %.0f req/s (the ceiling of the HTTP layer here, %d connections)\n",
                    static_cast<double>(base.ok) / base.seconds, kConnections);
            }
            const struct {
                Load load;
                const char* what;
            } mixes[] = {{Load::RandomScores, "random scores, most below the stored best"},
                         {Load::RisingScores, "every push a new best: all writes"}};
            // Both mixes use one store but different boards: random scores go to the filled kWeek,
            // rising ones to kFreshWeek. On the filled board, rising scores that start at 1 would
            // mostly fall below the stored best.
            for (const auto& mix : mixes) {
                const PushFigures f = PushLoad(server.port, pushSeconds, kPushPlayers, mix.load);
                std::printf(
                    "%-6s PushScore: %.0f req/s (%s; %lld answered in %.1f s, %lld failed, %d keep-alive "
                    "connections)\n",
                    name.c_str(), static_cast<double>(f.ok) / f.seconds, mix.what,
                    static_cast<long long>(f.ok), f.seconds, static_cast<long long>(f.failed), kConnections);
            }
        }
    }

    // Without the pull part the list is empty and the loop does not run. Each size starts from an
    // emptied store, so the scores of a smaller run do not add to the next.
    for (int size : options.pull ? options.sizes : std::vector<int>{}) {
        flush();
        const auto t0 = Clock::now();
        if (redis)
            FillRedis(redis->Port(), size);
        else
            FillSqlite(dbPath, size);
        const double fill = Seconds(Clock::now() - t0);
        const auto t1 = Clock::now();
        auto store = open();
        if (!store) return;
        const double load = Seconds(Clock::now() - t1);
        LocalServer server(*store, daily);
        const Latency l = PullLatency(server.port, size, options.pullRequests);
        std::printf(
            "%-6s PullList at %8d scores: median %.3f ms, p99 %.3f ms (%d requests of 50 rows, %d bad; "
            "GetServerTime in turn: median %.3f ms; filled in %.1f s, store opened in %.2f s)\n",
            name.c_str(), size, l.median, l.p99, l.requests, l.bad, l.floorMedian, fill, load);
    }
    flush();
}

// kill -9 of a real service process under load, then a restart on the same file.
bool KillCheck(const std::string& exe, double seconds) {
    const std::string dbPath =
        (std::filesystem::temp_directory_path() / ("rw-bench-kill-" + std::to_string(getpid()) + ".db"))
            .string();
    RemoveDb(dbPath);
    FillSqlite(dbPath, 2000);
    // Scores of the filled board are replaced by lower ones now and then; start from nothing.
    {
        sqlite3* db = nullptr;
        sqlite3_open(dbPath.c_str(), &db);
        // Only the scores go; the 2,000 players stay registered, and the load below pushes for
        // exactly those.
        sqlite3_exec(db, "DELETE FROM scores", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    auto spawn = [&](int port) {
        // fork copies unwritten stdio data into the child, where freopen would flush it and print
        // the same text a second time.
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string portText = std::to_string(port);
            freopen("/dev/null", "w", stdout);
            execl(exe.c_str(), exe.c_str(), "--db", dbPath.c_str(), "--port", portText.c_str(), "--app-id",
                  kAppId, "--rate", "0", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the child without running the exit handlers
            // inherited from the bench.
            _exit(127);
        }
        // Wait until it answers.
        for (int i = 0; i < 500; ++i) {
            httplib::Client c("127.0.0.1", port);
            if (auto r = c.Get("/v1/GetServerTime"); r && r->status == 200) return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After 500 tries, at least 5 seconds of sleeping, the pid is returned even without an
        // answer. The check then fails by itself: no confirmed scores after the first start, or
        // every player lost after the second.
        return pid;
    };
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Set before the load starts, because PushLoad's threads read kWeek without a lock. The year
    // 2024 would give 20241.
    kWeek = std::to_string(utc.tm_year + 1900) + "1";
    const int port = testkit::FreeLoopbackPort();
    pid_t pid = spawn(port);
    std::vector<std::unordered_map<std::string, int>> answered(kConnections);
    std::atomic<bool> stop{false};
    // waitpid returns once the killed process is gone, and only then is stop set, so the restart
    // cannot share the database file with it. pid is captured by reference and must not be
    // reassigned before the join.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        stop = true;
    });
    // The extra 5 seconds put the deadline well after the kill, so normally stop ends the load.
    // Requests that fail between the kill and stop count as failed.
    const PushFigures f = PushLoad(port, seconds + 5, 2000, Load::RandomScores, &answered, &stop);
    killer.join();

    std::unordered_map<std::string, int> best;
    // Connections pick players at random, so one player can be in several maps. Confirmed scores
    // of 40 and 70 merge into 70, the least the restarted service must show.
    for (auto& m : answered)
        for (auto& [uid, s] : m)
            best[uid] = std::max(best[uid], s);
    const int port2 = testkit::FreeLoopbackPort();
    // The same database path is used again, so this process has to recover from whatever the
    // killed one left on disk.
    pid = spawn(port2);
    auto client = Connect(port2);
    int64_t lost = 0, checked = 0;
    for (auto& [uid, s] : best) {
        auto r = client->Post("/v1/PullList", PullBody(uid, 0, 0), "application/x-www-form-urlencoded");
        const auto doc = r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
        ++checked;
        // No reply, invalid JSON, an empty list or a missing score all count as lost. A score
        // above the recorded one is accepted, since a push may have been stored just before the
        // kill cut off its reply.
        if (!doc.is_array() || doc.empty() || doc[0].value("s", -1) < s) ++lost;
    }
    // The process is asked to stop and waited for before its database files are removed.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    RemoveDb(dbPath);
    std::printf("kill -9 under load: %lld scores answered with status 1 before the kill (%lld failed or cut "
                "off), %lld players' best checked after the restart, %lld lost: %s\n",
                static_cast<long long>(f.ok), static_cast<long long>(f.failed),
                static_cast<long long>(checked), static_cast<long long>(lost),
                checked > 0 && lost == 0 ? "PASS" : "FAIL");
    // Requires at least one checked player, so a run in which no push was ever confirmed does not
    // pass.
    return checked > 0 && lost == 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    auto usage = [] {
        std::fprintf(stderr, "usage: railwild_service_bench [--quick] [--seconds S] [--only push|pull|kill]\n"
                             "       [--store sqlite|redis] [--sizes N,N,...] [--requests N]\n");
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag given last without its value matches no branch that needs one and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (a == "--quick") {
            options.sizes = {100000};
        } else if (a == "--seconds" && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (a == "--requests" && hasValue) {
            // atoi gives 0 for text that is not a number, and PullLatency needs at least one
            // sample.
            options.pullRequests = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--only" && hasValue) {
            const std::string part = argv[++i];
            // At most one of the three comparisons holds, so the other parts are switched off, and
            // an unknown word leaves all three false and is rejected.
            options.push = part == "push";
            options.pull = part == "pull";
            options.kill = part == "kill";
            if (!options.push && !options.pull && !options.kill) return usage();
        } else if (a == "--store" && hasValue) {
            const std::string store = argv[++i];
            options.sqlite = store == "sqlite";
            options.redis = store == "redis";
            if (!options.sqlite && !options.redis) return usage();
        } else if (a == "--sizes" && hasValue) {
            options.sizes.clear();
            // For 100,2000 the first pass reads 100 and steps over the comma, the second reads
            // 2000 and stops at the terminator. In 100x the second pass starts at x, where strtol
            // consumes nothing, so the usage text follows.
            for (const char* p = argv[++i]; *p;) {
                char* after = nullptr;
                const long n = std::strtol(p, &after, 10);
                if (after == p || n <= 0) return usage();
                options.sizes.push_back(static_cast<int>(n));
                p = *after == ',' ? after + 1 : after;
            }
        } else {
            return usage();
        }
    }
    // Writing to a connection whose server was just killed would otherwise end the bench with
    // SIGPIPE; ignored, it becomes an ordinary failed request.
    std::signal(SIGPIPE, SIG_IGN);
    if (options.sqlite) RunBackend("SQLite", options, nullptr);
    if (!options.redis || (!options.push && !options.pull)) {
        // nothing to measure on Redis
    } else if (testkit::RedisProcess::Available()) {
        testkit::RedisProcess redis;
        std::string error;
        if (redis.Start(&error))
            RunBackend("Redis", options, &redis);
        else
            std::printf("Redis: not measured (%s)\n", error.c_str());
    } else {
        std::printf("Redis: not measured (redis-server is not installed)\n");
    }
    // The kill comes after half the push time, 1.5 seconds by default. Only the kill check can
    // turn the exit code to 1; a backend that could not be measured leaves it at 0, and bad
    // arguments have already returned 2.
    return !options.kill || KillCheck(RAILWILD_SERVICE_EXE, options.seconds / 2) ? 0 : 1;
}
