// Whole HTTP requests to railwild-service, several to a connection as a kept-alive client sends
// them: the request line and headers (httplib's), the form body, every field check and the answers.
// A small map stands in for the database so a registration, a push and a pull in one input meet.
//
// Besides never crashing, two promises of the protocol are held: a refusal is a status object
// the game can read, and the info the store is given is already in the game's layout (normalising
// it again changes nothing).
#include "service/LeaderboardServer.h"
#include "service/Protocol.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

class MemoryStore final : public service::ScoreStore {
public:
    bool PutPlayer(const std::string& uid, const std::string& info) override {
        const auto again = service::NormaliseInfo(info, "", true);
        if (!again || *again != info) std::abort();
        players[uid] = info;
        return true;
    }
    service::Fetched<std::optional<std::string>> GetPlayer(const std::string& uid) override {
        auto it = players.find(uid);
        if (it == players.end()) return {true, std::nullopt};
        return {true, it->second};
    }
    bool PushScore(const std::string& board, const std::string& uid, int64_t score) override {
        int64_t& best = boards[board][uid];
        best = std::max(best, score);
        return true;
    }
    service::Fetched<bool> HasPlayer(const std::string& uid) override {
        return {true, players.count(uid) > 0};
    }
    service::Fetched<std::optional<std::string>> PullList(const std::string& board, const std::string& uid,
                                                          int64_t first, int64_t last) override {
        if (!players.count(uid)) return {true, std::nullopt};
        std::vector<std::pair<int64_t, std::string>> rows;
        for (const auto& [who, score] : boards[board])
            rows.emplace_back(score, who);
        std::sort(rows.begin(), rows.end(), std::greater<>());
        std::vector<service::ListRow> list;
        list.push_back({0, 0, players[uid]});
        for (int64_t i = first; i <= last && i < static_cast<int64_t>(rows.size()); ++i)
            list.push_back(
                {i + 1, rows[static_cast<size_t>(i)].first, players[rows[static_cast<size_t>(i)].second]});
        return {true, service::ListJson(list)};
    }
    bool Healthy() override { return true; }

    std::map<std::string, std::string> players;
    std::map<std::string, std::map<std::string, int64_t>> boards;
};

// The method of the first request as the server's HTTP library reads it: the first line must end
// in CRLF, and its first word (words split at spaces, each trimmed of spaces and tabs) is the
// method even when the rest of the line is malformed. The library answers a HEAD's refusal without
// its body like any other HEAD answer, so "HEAD\r\n" alone is one.
std::string_view MethodOf(std::string_view request) {
    const size_t end = request.find('\n');
    if (end == std::string_view::npos || end == 0 || request[end - 1] != '\r') return {};
    std::string_view line = request.substr(0, end - 1);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty()) {
        const size_t space = line.find(' ');
        std::string_view word = line.substr(0, space);
        while (!word.empty() && blank(word.front()))
            word.remove_prefix(1);
        while (!word.empty() && blank(word.back()))
            word.remove_suffix(1);
        if (!word.empty()) return word;
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return {};
}

// Checks the first answer in the raw responses (later ones cannot be told apart without knowing
// which answer a HEAD, whose length comes without a body): a status line, and a status object for
// a refusal.
void CheckAnswer(std::string_view request, const std::string& raw) {
    if (raw.empty()) return; // nothing that reads as a request line
    if (raw.compare(0, 9, "HTTP/1.1 ") != 0) std::abort();
    const int status = std::atoi(raw.c_str() + 9);
    const size_t head = raw.find("\r\n\r\n");
    if (head == std::string::npos) std::abort();
    const size_t cl = raw.find("Content-Length: ");
    if (status == 200 || cl == std::string::npos || cl > head) return;
    const size_t length = std::strtoul(raw.c_str() + cl + 16, nullptr, 10);
    // A HEAD answer carries the length of a body it does not send.
    if (MethodOf(request) == "HEAD") return;
    const auto json = nlohmann::json::parse(raw.substr(head + 4, length), nullptr, false);
    if (!json.is_object() || json.value("status", -1) != 0 || !json["msg"].is_string()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One server for the whole run (its routes take milliseconds to build), a fresh store each input.
    static MemoryStore store;
    static service::DailyWord daily({"RAILWILD", "TRAIN"}, "fuzzsecret0123456789abcdefghijklmnopqrstuv");
    static service::LeaderboardServer server(store, daily, [] {
        service::ServerOptions options;
        options.appId = "fuzz-app";
        options.ratePerSecond = 0; // limits would turn most of a long run into "too many requests"
        options.now = [] { return int64_t{1'640'000'000}; }; // in week 52 of 2021: its pushes count
        return options;
    }());
    store.players.clear();
    store.boards.clear();
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    CheckAnswer(request, server.ServeBytes(request));
    return 0;
}
