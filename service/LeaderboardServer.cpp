#include "service/LeaderboardServer.h"

#include "service/Protocol.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>
#include <unordered_map>

namespace service {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
// The boards the game knows; anything else would let a caller create keys at will.
constexpr std::string_view kTags[] = {"Highscores"};

void Fail(httplib::Response& res, int http, std::string_view msg) {
    res.status = http;
    res.set_content(StatusJson(0, msg), kJson);
}

void Ok(httplib::Response& res, std::string_view msg) {
    res.status = 200;
    res.set_content(StatusJson(1, msg), kJson);
}

double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int UtcYear(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return utc.tm_year + 1900;
}

const std::string* Field(const std::map<std::string, std::string>& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? nullptr : &it->second;
}

// The game sends one of month, week and day, and prefers them in that order.
std::optional<Period> PeriodOf(const std::map<std::string, std::string>& form) {
    static constexpr std::pair<const char*, PeriodKind> kinds[] = {
        {"month", PeriodKind::Month}, {"week", PeriodKind::Week}, {"day", PeriodKind::Day}};
    for (const auto& [name, kind] : kinds)
        if (const std::string* value = Field(form, name); value && !value->empty())
            return ParsePeriod(kind, *value);
    return std::nullopt;
}

bool IsKnownTag(const std::string* tag) {
    if (!tag) return false;
    for (std::string_view known : kTags)
        if (*tag == known) return true;
    return false;
}

const char* DefaultMessage(int status) {
    switch (status) {
    case 400:
        return "bad request";
    case 403:
        return "forbidden";
    case 404:
        return "no such request";
    case 405:
        return "method not allowed";
    case 408:
        return "request timed out";
    case 413:
        return "request too large";
    case 414:
        return "request line too long";
    case 415:
        return "form expected";
    case 429:
        return "too many requests";
    case 503:
        return "storage unavailable";
    default:
        return status >= 500 ? "internal error" : "request refused";
    }
}

// httplib answers a request only from a connection's stream; reading one from memory lets the whole
// path (request line, headers, body, routes) run without a socket.
class MemoryStream final : public httplib::Stream {
public:
    MemoryStream(std::string_view in, std::string addr) : in(in), addr(std::move(addr)) {}
    bool is_readable() const override { return at < in.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in.size() - at);
        std::memcpy(ptr, in.data() + at, n);
        at += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = addr;
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 80;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string_view in;
    size_t at = 0;
    std::string addr;
    std::string out;
};

class HttpServer final : public httplib::Server {
public:
    std::string Serve(std::string_view request, const std::string& remoteAddr) {
        MemoryStream stream(request, remoteAddr);
        bool closed = false;
        // A request that cannot be read, or one asking to close, ends the connection as it would
        // on a socket.
        while (stream.is_readable() && !closed)
            if (!process_request(stream, false, closed, {})) break;
        return std::move(stream.out);
    }
};

} // namespace

LeaderboardServer::LeaderboardServer(ScoreStore& store, const DailyWord& dailyWord, ServerOptions options_)
    : store(store), dailyWord(dailyWord), options(std::move(options_)),
      deviceLimiter(options.ratePerSecond, options.rateBurst),
      // Calls without a device id are limited per address, with room for players behind one NAT.
      addressLimiter(options.ratePerSecond * 10, options.rateBurst * 10),
      http(std::make_unique<HttpServer>()) {
    if (!options.now) options.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    Route();
}

LeaderboardServer::~LeaderboardServer() {
    Stop();
}

int LeaderboardServer::Bind(const std::string& host, int port) {
    // httplib listens with a backlog of 5, so a burst of new connections (50 clients starting at
    // once) overflows the accept queue and some are cut off. Linux lets listen() be called again
    // on a bound socket to raise it, so keep the socket's number as httplib sets its options.
    int socketFd = -1;
    http->set_socket_options([&socketFd](socket_t sock) {
        httplib::default_socket_options(sock);
        socketFd = sock;
    });
    const int bound = port == 0 ? http->bind_to_any_port(host) : (http->bind_to_port(host, port) ? port : -1);
    if (bound > 0 && socketFd >= 0) ::listen(socketFd, SOMAXCONN);
    return bound;
}

// httplib forgets a stop() that comes before its loop runs, so Stop keeps asking until the loop
// has ended, and a Listen that starts after Stop returns at once.
bool LeaderboardServer::Listen() {
    listening = true;
    if (stopRequested) {
        listening = false;
        return false;
    }
    const bool ok = http->listen_after_bind();
    listening = false;
    return ok;
}

void LeaderboardServer::Stop() {
    stopRequested = true;
    while (listening) {
        http->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string LeaderboardServer::ServeBytes(std::string_view request, const std::string& remoteAddr) {
    return static_cast<HttpServer&>(*http).Serve(request, remoteAddr);
}

// ---- Routes and limits ----

void LeaderboardServer::Route() {
    const size_t threads = options.threads;
    http->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http->set_payload_max_length(options.maxBodyBytes);
    http->set_keep_alive_max_count(1'000'000);
    http->set_keep_alive_timeout(options.keepAliveSeconds);
    http->set_read_timeout(5);
    http->set_write_timeout(5);
    http->set_tcp_nodelay(true);

    // Every refusal, also those httplib makes itself (unknown path, body too large), is a status
    // object, so the game always has "status" and "msg" to read.
    http->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty()) res.set_content(StatusJson(0, DefaultMessage(res.status)), kJson);
            return httplib::Server::HandlerResponse::Handled;
        }));
    http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Fail(res, 500, "internal error");
    });

    // The paths are fixed texts, so one catch-all route looks them up in a table: httplib would
    // otherwise try one regular expression per route on every request.
    using Handler = void (LeaderboardServer::*)(const httplib::Request&, httplib::Response&);
    static const std::unordered_map<std::string, Handler> posts = {
        {"/v1/Register", &LeaderboardServer::Register},
        {"/v1/UpdateUserInfo", &LeaderboardServer::UpdateUserInfo},
        {"/v1/PushScore", &LeaderboardServer::PushScore},
        {"/v1/PullList", &LeaderboardServer::PullList},
        {"/v1/GetUserName", &LeaderboardServer::GetUserName},
        {"/v1/UpdateUserName", &LeaderboardServer::UpdateUserName},
        {"/qz_dailyquests2.php", &LeaderboardServer::DailyWordPost},
    };
    http->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        if (auto it = posts.find(req.path); it != posts.end())
            (this->*(it->second))(req, res);
        else
            Fail(res, 404, "no such request");
    });
    http->Get("/v1/GetServerTime", [this](const httplib::Request& req, httplib::Response& res) {
        if (!addressLimiter.Allow(req.remote_addr, MonotonicSeconds()))
            return Fail(res, 429, "too many requests");
        res.set_content(std::to_string(options.now()), kText);
    });
}

bool LeaderboardServer::Admit(const httplib::Request& req, httplib::Response& res,
                              std::map<std::string, std::string>& form, const char* uidField) {
    const std::string type = req.get_header_value("Content-Type");
    if (type.compare(0, 33, "application/x-www-form-urlencoded") != 0) {
        Fail(res, 415, "form expected");
        return false;
    }
    auto parsed = ParseForm(req.body);
    if (!parsed) {
        Fail(res, 400, "malformed form");
        return false;
    }
    form = std::move(*parsed);
    const std::string* appid = Field(form, "appid");
    if (!appid) {
        Fail(res, 400, "appid missing");
        return false;
    }
    if (*appid != options.appId) {
        Fail(res, 403, "wrong appid");
        return false;
    }
    if (uidField) {
        const std::string* uid = Field(form, uidField);
        if (!uid || !IsValidUid(*uid)) {
            Fail(res, 400, "invalid device id");
            return false;
        }
        if (!deviceLimiter.Allow(*uid, MonotonicSeconds())) {
            Fail(res, 429, "too many requests");
            return false;
        }
    }
    return true;
}

// ---- Leaderboard commands ----

void LeaderboardServer::Register(const httplib::Request& req, httplib::Response& res) {
    StoreInfo(req, res, false, "registered");
}

void LeaderboardServer::UpdateUserInfo(const httplib::Request& req, httplib::Response& res) {
    StoreInfo(req, res, true, "info updated");
}

void LeaderboardServer::StoreInfo(const httplib::Request& req, httplib::Response& res, bool mustExist,
                                  const char* done) {
    std::map<std::string, std::string> form;
    if (!Admit(req, res, form, "uid")) return;
    const std::string& uid = form["uid"];
    const std::string* info = Field(form, "info");
    if (!info || info->empty()) return Fail(res, 400, "info missing");
    auto stored = store.GetPlayer(uid);
    if (!stored.ok) return Fail(res, 503, "storage unavailable");
    // A registration may come again (a reinstall); an update needs the player to exist.
    if (mustExist && !stored.value) return Fail(res, 404, "unknown player");
    std::string why;
    auto normal = NormaliseInfo(*info, stored.value.value_or(""), true, &why);
    if (!normal) return Fail(res, 400, why);
    if (!store.PutPlayer(uid, *normal)) return Fail(res, 503, "storage unavailable");
    Ok(res, done);
}

void LeaderboardServer::PushScore(const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> form;
    if (!Admit(req, res, form, "uid")) return;
    const std::string& uid = form["uid"];
    const std::string* tag = Field(form, "tag");
    if (!IsKnownTag(tag)) return Fail(res, 400, "unknown tag");
    const std::string* scoreText = Field(form, "score");
    const auto score = scoreText ? ParseScore(*scoreText) : std::nullopt;
    if (!score) return Fail(res, 400, "score must be 0..10000000");
    const auto period = PeriodOf(form);
    if (!period) return Fail(res, 400, "month, week or day missing or invalid");
    // Lists of any period may be read, but only periods near the server's clock take scores, so
    // nobody fills boards of years to come.
    const int year = UtcYear(options.now());
    if (period->year < year - 1 || period->year > year + 1) return Fail(res, 400, "period out of range");

    if (const std::string* info = Field(form, "info"); info && !info->empty()) {
        auto stored = store.GetPlayer(uid);
        if (!stored.ok) return Fail(res, 503, "storage unavailable");
        if (!stored.value) return Fail(res, 404, "unknown player");
        std::string why;
        auto normal = NormaliseInfo(*info, *stored.value, true, &why);
        if (!normal) return Fail(res, 400, why);
        if (!store.PutPlayer(uid, *normal)) return Fail(res, 503, "storage unavailable");
    } else {
        // The game's pushes carry no info: only whether the player exists matters.
        auto known = store.HasPlayer(uid);
        if (!known.ok) return Fail(res, 503, "storage unavailable");
        if (!known.value) return Fail(res, 404, "unknown player");
    }
    if (!store.PushScore(BoardName(*tag, *period), uid, *score)) return Fail(res, 503, "storage unavailable");
    Ok(res, "score stored");
}

void LeaderboardServer::PullList(const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> form;
    if (!Admit(req, res, form, "uid")) return;
    const std::string& uid = form["uid"];
    const std::string* tag = Field(form, "tag");
    if (!IsKnownTag(tag)) return Fail(res, 400, "unknown tag");
    const std::string *startText = Field(form, "start"), *endText = Field(form, "end");
    const int64_t start = startText ? ParseDecimal(*startText, 9).value_or(-1) : -1;
    int64_t end = endText ? ParseDecimal(*endText, 9).value_or(-1) : -1;
    if (start < 0 || end < start) return Fail(res, 400, "start and end must be 0 <= start <= end");
    // The range is inclusive; a long one is cut rather than refused, the game shows what it gets.
    end = std::min<int64_t>(end, start + options.maxListRows - 1);
    const auto period = PeriodOf(form);
    if (!period) return Fail(res, 400, "month, week or day missing or invalid");

    auto list = store.PullList(BoardName(*tag, *period), uid, start, end);
    if (!list.ok) return Fail(res, 503, "storage unavailable");
    if (!list.value) return Fail(res, 404, "unknown player");
    res.set_content(std::move(*list.value), kJson);
}

void LeaderboardServer::GetUserName(const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> form;
    if (!Admit(req, res, form, "uuid")) return;
    auto stored = store.GetPlayer(form["uuid"]);
    if (!stored.ok) return Fail(res, 503, "storage unavailable");
    if (!stored.value) return Fail(res, 404, "unknown player"); // no "nick" in it: the game then registers
    res.set_content(UserNameAnswer(*stored.value), kText);
}

void LeaderboardServer::UpdateUserName(const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> form;
    if (!Admit(req, res, form, "uuid")) return;
    const std::string& uid = form["uuid"];
    const std::string* nick = Field(form, "nick");
    if (!nick || !IsValidNick(*nick)) return Fail(res, 400, "info: bad name");
    auto stored = store.GetPlayer(uid);
    if (!stored.ok) return Fail(res, 503, "storage unavailable");
    if (!stored.value) return Fail(res, 404, "unknown player");
    if (!store.PutPlayer(uid, InfoWithNick(*stored.value, *nick)))
        return Fail(res, 503, "storage unavailable");
    Ok(res, "name updated");
}

// ---- Daily word ----

void LeaderboardServer::DailyWordPost(const httplib::Request& req, httplib::Response& res) {
    const std::string type = req.get_header_value("Content-Type");
    if (type.compare(0, 33, "application/x-www-form-urlencoded") != 0) return Fail(res, 415, "form expected");
    auto form = ParseForm(req.body);
    const std::string* key = form ? Field(*form, "key") : nullptr;
    if (!key || !DailyWord::IsValidKey(*key)) return Fail(res, 400, "invalid key");
    if (!addressLimiter.Allow(req.remote_addr, MonotonicSeconds()))
        return Fail(res, 429, "too many requests");
    res.set_content(dailyWord.Answer(*key, options.now()), kText);
}

} // namespace service
