#include "service/SqliteStore.h"

#include "service/Protocol.h"

#include <algorithm>
#include <shared_mutex>
#include <sqlite3.h>

namespace service {

namespace {

bool Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

std::string Column(sqlite3_stmt* s, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

void Bind(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

} // namespace

// ---- Opening and loading ----

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string* error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    if (sqlite3_open_v2(path.c_str(), &store->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + path + ": " + sqlite3_errmsg(store->db);
        sqlite3_close(store->db);
        store->db = nullptr;
        return nullptr;
    }
    // WAL with synchronous=NORMAL: a commit is in the log before it returns, so killing the
    // process loses nothing committed; only a power cut can take back the last commits.
    if (!Exec(store->db, "PRAGMA journal_mode=WAL", error) ||
        !Exec(store->db, "PRAGMA synchronous=NORMAL", error) ||
        !Exec(store->db, "PRAGMA busy_timeout=5000", error) ||
        !Exec(store->db,
              "CREATE TABLE IF NOT EXISTS players(uid TEXT PRIMARY KEY, info TEXT NOT NULL) WITHOUT ROWID;"
              "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, uid TEXT NOT NULL, score INTEGER NOT "
              "NULL,"
              " PRIMARY KEY(board, uid)) WITHOUT ROWID;",
              error))
        return nullptr;
    if (sqlite3_prepare_v2(
            store->db,
            "INSERT INTO players(uid, info) VALUES(?1, ?2) ON CONFLICT(uid) DO UPDATE SET info = "
            "excluded.info",
            -1, &store->putPlayer, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(
            store->db,
            "INSERT INTO scores(board, uid, score) VALUES(?1, ?2, ?3) ON CONFLICT(board, uid) DO "
            "UPDATE SET score = excluded.score WHERE excluded.score > scores.score",
            -1, &store->putScore, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(store->db, "BEGIN", -1, &store->begin, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(store->db, "COMMIT", -1, &store->commit, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(store->db, "ROLLBACK", -1, &store->rollback, nullptr) != SQLITE_OK) {
        if (error) *error = std::string("cannot prepare the statements: ") + sqlite3_errmsg(store->db);
        return nullptr;
    }
    if (!store->Load(error) || !store->StartCheckpointer(path, error)) return nullptr;
    return store;
}

bool SqliteStore::Load(std::string* error) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT uid, info FROM players", -1, &s, nullptr) != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string info = Column(s, 1);
        std::string quoted = QuoteJson(info);
        players.insert_or_assign(Column(s, 0), Player{std::move(info), std::move(quoted)});
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        if (error) *error = std::string("cannot read the players: ") + sqlite3_errmsg(db);
        return false;
    }
    if (sqlite3_prepare_v2(db, "SELECT board, uid, score FROM scores", -1, &s, nullptr) != SQLITE_OK) {
        if (error) *error = sqlite3_errmsg(db);
        return false;
    }
    std::string board;
    RankIndex* index = nullptr;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Rows come in key order, so one board follows another and the map is looked up once each.
        std::string rowBoard = Column(s, 0);
        if (!index || rowBoard != board) {
            board = std::move(rowBoard);
            index = &boards[board];
        }
        index->Offer(Column(s, 1), sqlite3_column_int64(s, 2));
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        if (error) *error = std::string("cannot read the scores: ") + sqlite3_errmsg(db);
        return false;
    }
    return true;
}

// A checkpoint copies the WAL into the database and syncs both; done by the committing thread
// (SQLite's default) it stalled every waiting write for tens of milliseconds. A passive checkpoint
// on a second connection runs beside the commits and never blocks them.
bool SqliteStore::StartCheckpointer(const std::string& path, std::string* error) {
    if (sqlite3_open_v2(path.c_str(), &checkpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        if (error) *error = "cannot open " + path + " for checkpoints: " + sqlite3_errmsg(checkpointDb);
        return false;
    }
    if (!Exec(db, "PRAGMA wal_autocheckpoint=0", error)) return false;
    sqlite3_wal_hook(db, &SqliteStore::OnWalCommit, this);
    checkpointer = std::thread([this] { CheckpointLoop(); });
    return true;
}

int SqliteStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
    // SQLite's own default threshold: about 4 MB of log.
    if (pages >= 1000) {
        auto* store = static_cast<SqliteStore*>(self);
        {
            std::lock_guard lock(store->checkpointMutex);
            store->checkpointDue = true;
        }
        store->checkpointWanted.notify_one();
    }
    return SQLITE_OK;
}

void SqliteStore::CheckpointLoop() {
    std::unique_lock lock(checkpointMutex);
    for (;;) {
        checkpointWanted.wait(lock, [&] { return checkpointDue || checkpointStop; });
        if (checkpointStop) return;
        checkpointDue = false;
        lock.unlock();
        // Busy (another checkpoint, or a write holding the log's end) only means: next time.
        sqlite3_wal_checkpoint_v2(checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

SqliteStore::~SqliteStore() {
    {
        // Writes already queued are still committed by their leaders; new ones are refused.
        std::unique_lock lock(queueMutex);
        stopping = true;
        idle.wait(lock, [&] { return !leading && unfinished == 0; });
    }
    if (checkpointer.joinable()) {
        {
            std::lock_guard lock(checkpointMutex);
            checkpointStop = true;
        }
        checkpointWanted.notify_one();
        checkpointer.join();
    }
    sqlite3_close(checkpointDb);
    for (sqlite3_stmt* statement : {putPlayer, putScore, begin, commit, rollback})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

// ---- Writes: group commit, led by a waiting request ----

// A request thread writes the batch itself instead of handing it to a writer thread: the handoff
// cost two thread wake-ups per write (the writer's, then the caller's), and under load those
// dominated the commit, which only appends to the WAL. Requests arriving meanwhile join the
// pending batch, and the leader hands that batch to one of them as soon as its own commit is
// done, before it makes its rows visible and wakes its requests, so the next commit never waits
// for either.
bool SqliteStore::Submit(Job& job) {
    std::shared_ptr<Batch> batch;
    bool leadNow = false;
    {
        std::lock_guard lock(queueMutex);
        if (stopping) return false;
        if (!pending) pending = std::make_shared<Batch>();
        pending->jobs.push_back(&job);
        batch = pending;
        // Nobody is writing, so nothing else is pending either: this request commits alone.
        if (!leading) {
            leading = true;
            ++unfinished;
            pending.reset();
            leadNow = true;
        }
    }
    if (!leadNow) {
        std::unique_lock wait(batch->mutex);
        batch->changed.wait(wait,
                            [&] { return batch->done || (batch->leaderWanted && !batch->leaderClaimed); });
        if (batch->done) return batch->ok;
        batch->leaderClaimed = true;
    }
    Lead(*batch);
    return batch->ok;
}

void SqliteStore::Lead(Batch& batch) {
    // Only this thread touches the jobs list now: the batch left the queue when it was taken.
    const bool ok = WriteBatch(batch.jobs);
    // Taken before the next batch can start, so batches become visible in commit order.
    std::unique_lock state(stateMutex);
    std::shared_ptr<Batch> next;
    {
        std::lock_guard lock(queueMutex);
        next = std::move(pending);
        if (next)
            ++unfinished;
        else
            leading = false;
    }
    if (next) {
        {
            std::lock_guard lock(next->mutex);
            next->leaderWanted = true;
        }
        next->changed.notify_one();
    }
    if (ok) {
        // Only what is committed becomes visible, so a reader never sees a score a crash could
        // still take back.
        for (Job* job : batch.jobs) {
            if (job->isScore)
                boards[job->board].Offer(job->uid, job->score);
            else
                players.insert_or_assign(job->uid, Player{std::move(job->info), std::move(job->quoted)});
        }
    }
    state.unlock();
    {
        // The close may go on once no batch touches the store any more.
        std::lock_guard lock(queueMutex);
        if (--unfinished == 0 && !leading) idle.notify_all();
    }
    {
        std::lock_guard lock(batch.mutex);
        batch.done = true;
        batch.ok = ok;
    }
    batch.changed.notify_all();
}

bool SqliteStore::Step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool SqliteStore::WriteBatch(const std::vector<Job*>& jobs) {
    if (!Step(begin)) return false;
    bool ok = true;
    for (Job* job : jobs) {
        sqlite3_stmt* s = job->isScore ? putScore : putPlayer;
        if (job->isScore) {
            Bind(s, 1, job->board);
            Bind(s, 2, job->uid);
            sqlite3_bind_int64(s, 3, job->score);
        } else {
            Bind(s, 1, job->uid);
            Bind(s, 2, job->info);
        }
        ok = Step(s);
        sqlite3_clear_bindings(s);
        if (!ok) break;
    }
    // One failed row fails its whole batch: the callers are told, and the game resends.
    if (ok && Step(commit)) return true;
    Step(rollback);
    return false;
}

bool SqliteStore::PutPlayer(const std::string& uid, const std::string& info) {
    Job job;
    job.uid = uid;
    job.info = info;
    job.quoted = QuoteJson(info); // here, so the lists' lock never waits for it
    return Submit(job);
}

bool SqliteStore::PushScore(const std::string& board, const std::string& uid, int64_t score) {
    {
        // A score at or below the committed best is already durable: answer without a write.
        std::shared_lock lock(stateMutex);
        if (auto it = boards.find(board); it != boards.end())
            if (auto row = it->second.Find(uid); row && row->score >= score) return true;
    }
    Job job;
    job.isScore = true;
    job.board = board;
    job.uid = uid;
    job.score = score;
    return Submit(job);
}

// ---- Reads, from memory ----

Fetched<std::optional<std::string>> SqliteStore::GetPlayer(const std::string& uid) {
    std::shared_lock lock(stateMutex);
    auto it = players.find(uid);
    if (it == players.end()) return {true, std::nullopt};
    return {true, it->second.info};
}

Fetched<bool> SqliteStore::HasPlayer(const std::string& uid) {
    std::shared_lock lock(stateMutex);
    return {true, players.count(uid) != 0};
}

// The answer is written straight from the index and the quoted infos, under the read lock: no
// row or info is copied on the way.
Fetched<std::optional<std::string>> SqliteStore::PullList(const std::string& board, const std::string& uid,
                                                          int64_t first, int64_t last) {
    static constexpr std::string_view kNoInfo = "\"{}\"";
    std::string out;
    out.reserve(static_cast<size_t>(std::clamp<int64_t>(last - first + 2, 1, 128)) * 128);
    out += '[';
    std::shared_lock lock(stateMutex);
    auto own = players.find(uid);
    if (own == players.end()) return {true, std::nullopt};
    auto it = boards.find(board);
    const RankIndex* index = it == boards.end() ? nullptr : &it->second;
    std::optional<RankRow> ownRow = index ? index->Find(uid) : std::nullopt;
    AppendListRow(out, true, ownRow ? ownRow->rank : 0, ownRow ? ownRow->score : 0, own->second.quoted);
    if (index)
        index->ForRange(first, last, [&](const std::string& who, int64_t score, int64_t rank) {
            auto player = players.find(who);
            AppendListRow(out, false, rank, score, player == players.end() ? kNoInfo : player->second.quoted);
        });
    lock.unlock();
    out += ']';
    return {true, std::move(out)};
}

size_t SqliteStore::PlayerCount() const {
    std::shared_lock lock(stateMutex);
    return players.size();
}

size_t SqliteStore::ScoreCount() const {
    std::shared_lock lock(stateMutex);
    size_t n = 0;
    for (const auto& [name, index] : boards)
        n += index.Size();
    return n;
}

} // namespace service
