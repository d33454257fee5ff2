#pragma once
// The embedded store: one SQLite file in WAL mode, written in group commits: the first waiting
// request leads, committing every write queued by then in one transaction, while the others wait
// for it and the next waiting one leads the following batch. Reads come from memory. The rank index and the
// player infos are rebuilt from the file at start, so reads never touch the database and a rank
// costs O(log n).

#include "service/RankIndex.h"
#include "service/ScoreStore.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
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
    Fetched<std::vector<ListRow>> PullList(const std::string& board, const std::string& uid, int64_t first,
                                           int64_t last) override;
    bool Healthy() override { return db != nullptr; }

    size_t PlayerCount() const;
    size_t ScoreCount() const;

private:
    struct Job {
        bool isScore = false;
        std::string board;
        std::string uid;
        std::string info;
        int64_t score = 0;
        // Guarded by queueMutex: set by the leader that committed (or failed) this job's batch.
        bool finished = false;
        bool ok = false;
        std::condition_variable wake; ///< its batch is done, or it is to lead the next one
    };

    SqliteStore() = default;
    bool Load(std::string* error);
    bool Submit(Job& job);
    void Lead(std::unique_lock<std::mutex>& lock);
    bool StartCheckpointer(const std::string& path, std::string* error);
    void CheckpointLoop();
    static int OnWalCommit(void* self, sqlite3*, const char*, int pages);
    bool WriteBatch(const std::vector<Job*>& batch);

    sqlite3* db = nullptr;
    sqlite3_stmt* putPlayer = nullptr;
    sqlite3_stmt* putScore = nullptr;

    std::mutex queueMutex;
    std::vector<Job*> queue;
    std::vector<Job*> batch; ///< only the leader touches it
    bool leading = false;    ///< a batch is being written; the database handle is the leader's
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
    mutable std::shared_mutex stateMutex;
    std::unordered_map<std::string, std::string> players;
    std::unordered_map<std::string, RankIndex> boards;
};

} // namespace service
