/*
 * Turns ranking rows into profile text and back, one row as four parts between commas, a list as
 * rows that each end in a semicolon. Writing cleans the two text fields of both separators, which
 * is what lets reading split on them without escaping. A list survives a bad row: that row is
 * logged and dropped, the others load.
 */
#include "game/meta/TopRun.h"

#include "engine/core/Log.h"
#include "game/meta/SaveText.h"

namespace game {
namespace {
std::string Clean(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == ',' || c == ';') c = ' ';
    return out;
}
} // namespace

std::string TopRun::ToString() const {
    return Clean(playerName) + "," + std::to_string(rank) + "," + std::to_string(highestScore) + "," +
           Clean(coutryCode);
}

std::optional<TopRun> TopRun::Parse(std::string_view text) {
    const auto parts = savetext::Split(text, ',');
    if (parts.size() != 4) return std::nullopt;
    const auto rank = savetext::ParseInt32(parts[1]);
    const auto score = savetext::ParseInt32(parts[2]);
    if (!rank || !score) return std::nullopt;
    return TopRun{std::string(parts[0]), *rank, *score, std::string(parts[3])};
}

std::string TopRun::ListToString(const std::vector<TopRun>& list) {
    std::string out;
    for (const TopRun& r : list) {
        out += r.ToString();
        out += ';';
    }
    return out;
}

std::vector<TopRun> TopRun::ParseList(std::string_view text) {
    std::vector<TopRun> out;
    for (std::string_view item : savetext::Split(text, ';')) {
        // The ";" after the last row can leave an empty item behind it, as in "Ann,3,900,DE;",
        // which is no malformed row.
        if (item.empty()) continue;
        if (auto row = Parse(item))
            out.push_back(std::move(*row));
        else
            engine::Log::Warning("Skipping a malformed top-run row in the profile");
    }
    return out;
}

} // namespace game
