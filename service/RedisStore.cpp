/*
 * Answers each store question with Redis commands over a pool of hiredis connections. A request
 * makes a Lease, which takes an idle connection or opens one, sends its commands through it and
 * checks the reply types before using the data. A default Fetched means the store failed, while ok
 * with an empty value means the player is unknown. Open has to come first, since it sets the host
 * and port for later connections. The mutex guards the idle list alone, so requests talk to Redis
 * in parallel.
 */
#include "service/RedisStore.h"

#include "service/Protocol.h"

#include <cstdlib>
#include <cstring>
#include <hiredis/hiredis.h>

namespace service {

namespace {

// Two seconds, used for connecting and then for each socket read or write.
constexpr timeval kTimeout{2, 0};

std::string BoardKey(const std::string& board) {
    return "rw:board:" + board;
}
std::string PlayerKey(const std::string& uid) {
    return "rw:player:" + uid;
}

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

int64_t ScoreOf(const redisReply* r) {
    return r && r->type == REDIS_REPLY_STRING ? std::strtoll(r->str, nullptr, 10) : 0;
}

} // namespace

// A connection taken from the pool for one request and given back unless it broke.
class RedisStore::Lease {
public:
    explicit Lease(RedisStore& store) : store(store) {
        {
            std::lock_guard lock(store.poolMutex);
            if (!store.idle.empty()) {
                ctx = store.idle.back();
                store.idle.pop_back();
            }
        }
        // Done outside the lock, so a slow connect doesn't keep other requests from the pool.
        if (!ctx) ctx = store.Connect(nullptr);
    }
    ~Lease() {
        if (!ctx) return;
        // hiredis sets err on an I/O or protocol failure, after which the context cannot be
        // reused. An error reply from the server leaves err at 0, so that connection goes back to
        // the pool.
        if (ctx->err) {
            redisFree(ctx);
            return;
        }
        std::lock_guard lock(store.poolMutex);
        store.idle.push_back(ctx);
    }
    explicit operator bool() const { return ctx != nullptr; }

    // Each %b in the format takes two arguments, a pointer and a size_t length; an int length
    // would be misread through the varargs.
    template <class... Args> Reply Command(const char* format, Args... args) {
        return Reply(static_cast<redisReply*>(redisCommand(ctx, format, args...)));
    }
    template <class... Args> bool Append(const char* format, Args... args) {
        return redisAppendCommand(ctx, format, args...) == REDIS_OK;
    }
    // Append only queues a command; this sends what is queued and reads one reply. Each Append
    // needs its own Next, in the same order, or the connection's next user would read a stale
    // reply.
    Reply Next() {
        void* r = nullptr;
        if (redisGetReply(ctx, &r) != REDIS_OK) return nullptr;
        return Reply(static_cast<redisReply*>(r));
    }

private:
    RedisStore& store;
    redisContext* ctx = nullptr;
};

std::unique_ptr<RedisStore> RedisStore::Open(const std::string& hostPort, std::string* error) {
    // The last colon splits the text, so "::1:6379" gives host "::1" and port 6379. A port that
    // isn't a number becomes 0 and is refused.
    const size_t colon = hostPort.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(hostPort.c_str() + colon + 1);
    if (colon == std::string::npos || colon == 0 || port <= 0 || port > 65535) {
        if (error) *error = "--redis wants HOST:PORT, not " + hostPort;
        return nullptr;
    }
    std::unique_ptr<RedisStore> store(new RedisStore());
    store->host = hostPort.substr(0, colon);
    store->port = port;
    // Until it joins the idle list, no object owns this connection, so a failing exit below has to
    // free it.
    redisContext* ctx = store->Connect(error);
    if (!ctx) return nullptr;
    Reply info(static_cast<redisReply*>(redisCommand(ctx, "INFO server")));
    int major = 0, minor = 0;
    if (info && info->type == REDIS_REPLY_STRING)
        if (const char* v = std::strstr(info->str, "redis_version:"))
            std::sscanf(v + 14, "%d.%d", &major, &minor);
    // 6.2 gives 602 and 7.0 gives 700; a reply without a version stays at 0 and fails here too.
    if (major * 100 + minor < 602) {
        if (error) *error = "Redis at " + hostPort + " is older than 6.2 (no ZADD GT) or did not answer";
        redisFree(ctx);
        return nullptr;
    }
    store->idle.push_back(ctx);
    return store;
}

RedisStore::~RedisStore() {
    for (redisContext* ctx : idle)
        redisFree(ctx);
}

redisContext* RedisStore::Connect(std::string* error) {
    redisContext* ctx = redisConnectWithTimeout(host.c_str(), port, kTimeout);
    // A failed connect usually still returns a context, whose message must be copied before the
    // context is freed.
    if (!ctx || ctx->err) {
        if (error)
            *error = "cannot reach Redis at " + host + ":" + std::to_string(port) + ": " +
                     (ctx ? ctx->errstr : "out of memory");
        if (ctx) redisFree(ctx);
        return nullptr;
    }
    redisSetTimeout(ctx, kTimeout);
    return ctx;
}

bool RedisStore::PutPlayer(const std::string& uid, const std::string& info) {
    Lease c(*this);
    if (!c) return false;
    const std::string key = PlayerKey(uid);
    Reply r = c.Command("HSET %b info %b", key.data(), key.size(), info.data(), info.size());
    // HSET answers 1 for a new field and 0 for an overwritten one, so the reply's type shows
    // success, not its value.
    return r && r->type == REDIS_REPLY_INTEGER;
}

Fetched<std::optional<std::string>> RedisStore::GetPlayer(const std::string& uid) {
    Lease c(*this);
    if (!c) return {};
    const std::string key = PlayerKey(uid);
    Reply r = c.Command("HMGET %b info", key.data(), key.size());
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 1) return {};
    const redisReply* v = r->element[0];
    // An unknown player comes back as a nil element: a successful lookup that found nothing.
    if (v->type != REDIS_REPLY_STRING) return {true, std::nullopt};
    return {true, std::string(v->str, v->len)};
}

bool RedisStore::PushScore(const std::string& board, const std::string& uid, int64_t score) {
    Lease c(*this);
    if (!c) return false;
    const std::string key = BoardKey(board);
    Reply r = c.Command("ZADD %b GT %lld %b", key.data(), key.size(), static_cast<long long>(score),
                        uid.data(), uid.size());
    // With GT, an existing score changes only when the new one is higher. The count is 0 for a
    // raised score and for one left alone, so again only the type is checked.
    return r && r->type == REDIS_REPLY_INTEGER;
}

Fetched<bool> RedisStore::HasPlayer(const std::string& uid) {
    Lease c(*this);
    if (!c) return {};
    const std::string key = PlayerKey(uid);
    Reply r = c.Command("HEXISTS %b info", key.data(), key.size());
    if (!r || r->type != REDIS_REPLY_INTEGER) return {};
    return {true, r->integer == 1};
}

Fetched<std::optional<std::string>> RedisStore::PullList(const std::string& board, const std::string& uid,
                                                         int64_t first, int64_t last) {
    Lease c(*this);
    if (!c) return {};
    const std::string key = BoardKey(board), own = PlayerKey(uid);
    // Two round trips: the caller's rank, score and info with the range, then the rows' infos.
    const bool sent = c.Append("ZREVRANK %b %b", key.data(), key.size(), uid.data(), uid.size()) &&
                      c.Append("ZSCORE %b %b", key.data(), key.size(), uid.data(), uid.size()) &&
                      c.Append("HMGET %b info", own.data(), own.size()) &&
                      c.Append("ZREVRANGE %b %lld %lld WITHSCORES", key.data(), key.size(),
                               static_cast<long long>(first), static_cast<long long>(last));
    if (!sent) return {};
    // Initialized left to right, which matches the order the commands were queued in.
    Reply rank = c.Next(), score = c.Next(), info = c.Next(), range = c.Next();
    if (!rank || !score || !info || !range || range->type != REDIS_REPLY_ARRAY ||
        info->type != REDIS_REPLY_ARRAY)
        return {};

    // The caller's own info also tells whether the caller is registered.
    if (info->elements != 1 || info->element[0]->type != REDIS_REPLY_STRING) return {true, std::nullopt};
    std::vector<ListRow> result;
    ListRow self;
    // Without a score on the board the rank is nil, and the row keeps rank 0 and score 0.
    if (rank->type == REDIS_REPLY_INTEGER) {
        self.rank = rank->integer + 1;
        self.score = ScoreOf(score.get());
    }
    self.info.assign(info->element[0]->str, info->element[0]->len);
    result.push_back(std::move(self));

    // Members and scores alternate in one flat array, so 6 elements make 3 rows.
    const size_t rows = range->elements / 2;
    for (size_t i = 0; i < rows; ++i) {
        const redisReply* member = range->element[2 * i];
        std::string rowKey = "rw:player:" + std::string(member->str, member->len);
        if (!c.Append("HMGET %b info", rowKey.data(), rowKey.size())) return {};
        // With first 10, the row at i = 0 has rank 11.
        result.push_back(
            ListRow{first + static_cast<int64_t>(i) + 1, ScoreOf(range->element[2 * i + 1]), {}});
    }
    for (size_t i = 0; i < rows; ++i) {
        Reply r = c.Next();
        if (!r) return {};
        // The caller's row sits at index 0, so the reply for row i belongs at i + 1.
        ListRow& row = result[i + 1];
        row.info =
            r->type == REDIS_REPLY_ARRAY && r->elements == 1 && r->element[0]->type == REDIS_REPLY_STRING
                ? std::string(r->element[0]->str, r->element[0]->len)
                : std::string("{}");
    }
    return {true, ListJson(result)};
}

bool RedisStore::Healthy() {
    Lease c(*this);
    if (!c) return false;
    Reply r = c.Command("PING");
    return r && r->type == REDIS_REPLY_STATUS;
}

} // namespace service
