#pragma once
// The embedded store: one SQLite file in WAL mode, written in group commits: the first waiting
// request leads, committing every write queued by then in one transaction, while the others wait
// for it and one of the requests queued meanwhile leads the following batch. Reads come from memory. The rank
// index and the player infos are rebuilt from the file at start, so reads never touch the database and a rank
// costs O(log n).

#include "service/RankIndex.h"
#include "service/ScoreStore.h"
#include "service/WriterFirstMutex.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace service {

class SqliteStore final : public ScoreStore {
public:
    /// Opens or creates the database and loads it; nothing (and `error` set) when it cannot.
    static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string* error);
    /// Finishes every queued write before closing.
    ~SqliteStore() override;

    bool PutPlayer(const std::string& uid, const std::string& info) override;
    Fetched<std::optional<std::string>> GetPlayer(const std::string& uid) override;
    bool PushScore(const std::string& board, const std::string& uid, int64_t score) override;
    Fetched<bool> HasPlayer(const std::string& uid) override;
    Fetched<std::optional<std::string>> PullList(const std::string& board, const std::string& uid,
                                                 int64_t first, int64_t last) override;
    bool Healthy() override { return db != nullptr; }

    size_t PlayerCount() const;
    size_t ScoreCount() const;

private:
    struct Job {
        bool isScore = false;
        std::string board;
        std::string uid;
        std::string info;
        std::string quoted; ///< the info as a JSON string, made by the request thread
        int64_t score = 0;
    };
    /// The writes committed in one transaction. Its requests wait on it, not on the queue's
    /// mutex, so waking them never holds up the next batch.
    struct Batch {
        std::vector<Job*> jobs; ///< filled under queueMutex until a leader takes the batch
        std::mutex mutex;
        std::condition_variable changed;
        bool leaderWanted = false; ///< the previous leader hands the batch to one of its requests
        bool leaderClaimed = false;
        bool done = false;
        bool ok = false;
    };
    struct Player {
        std::string info;
        std::string quoted; ///< the info as a JSON string, ready to go into a list
    };

    SqliteStore() = default;
    bool Load(std::string* error);
    bool Submit(Job& job);
    void Lead(Batch& batch);
    bool StartCheckpointer(const std::string& path, std::string* error);
    void CheckpointLoop();
    static int OnWalCommit(void* self, sqlite3*, const char*, int pages);
    bool WriteBatch(const std::vector<Job*>& jobs);
    bool Step(sqlite3_stmt* statement);

    sqlite3* db = nullptr;
    sqlite3_stmt* putPlayer = nullptr;
    sqlite3_stmt* putScore = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    std::mutex queueMutex;
    std::shared_ptr<Batch> pending; ///< writes waiting for the running batch to finish
    bool leading = false;           ///< a batch is being written; the database handle is the leader's
    int unfinished = 0;             ///< batches not yet visible (one may apply while the next writes)
    bool stopping = false;
    std::condition_variable idle; ///< the close waits here for the last batch

    // Checkpoints run on their own thread and connection, so no commit waits for one.
    sqlite3* checkpointDb = nullptr;
    std::thread checkpointer;
    std::mutex checkpointMutex;
    std::condition_variable checkpointWanted;
    bool checkpointDue = false;
    bool checkpointStop = false;

    // What is committed, and only that: the writer applies a batch here after its commit, so a
    // reader never sees a score that a crash could still take back.
    mutable WriterFirstMutex stateMutex;
    std::unordered_map<std::string, Player> players;
    std::unordered_map<std::string, RankIndex> boards;
};

} // namespace service
