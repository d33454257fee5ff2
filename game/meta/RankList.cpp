/*
 * Turns the ranking service's answer into the profile's stored list and a status message.
 * ReadRankList first rules out a missing answer, an error answer and text that is no filled array,
 * then gathers the rows in a local list. That list goes into the profile, which is then saved,
 * once it holds at least one row, so a failed read leaves the previous list in place.
 */
#include "game/meta/RankList.h"

#include "game/meta/PlayerInfo.h"

#include <nlohmann/json.hpp>

namespace game {

PullListResult ReadRankList(const std::string* data, PlayerInfo& profile, std::string& message) {
    if (!data) {
        message = "Net Error";
        return PullListResult::NetError;
    }
    if (data->find("\"status\"") != std::string::npos) {
        // With exceptions off, malformed text parses to a discarded value, which is_object
        // refuses, so the message is then empty.
        const auto j = nlohmann::json::parse(*data, nullptr, false);
        message =
            j.is_object() && j.contains("msg") && j["msg"].is_string() ? j["msg"].get<std::string>() : "";
        return PullListResult::ServerError;
    }
    const auto rows = nlohmann::json::parse(*data, nullptr, false);
    if (!rows.is_array() || rows.empty()) {
        message = "Data Error.";
        return PullListResult::DataError;
    }
    std::vector<TopRun> list;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (!row.is_object()) continue;
        TopRun r;
        if (row.contains("r") && row["r"].is_number_integer()) r.rank = row["r"].get<int32_t>();
        if (row.contains("s") && row["s"].is_number_integer()) r.highestScore = row["s"].get<int32_t>();
        if (row.contains("i") && row["i"].is_string()) {
            const std::string infoText = row["i"].get<std::string>();
            // The field holds JSON text inside a string, so it needs a parse of its own.
            const auto info = nlohmann::json::parse(infoText, nullptr, false);
            if (info.is_object()) {
                if (info.contains("nick") && info["nick"].is_string())
                    r.playerName = info["nick"].get<std::string>();
                if (info.contains("c") && info["c"].is_string()) r.coutryCode = info["c"].get<std::string>();
            }
            // Tied to index 0 of the answer, not of the list: if that entry is skipped, no later
            // row is taken for the player's.
            if (i == 0 && profile.topRunData().PopulateFromJson(infoText)) profile.MarkDirty();
        }
        if (i == 0 && r.highestScore > profile.weeklyHighestScore())
            profile.SetWeeklyHighestScoreValue(r.highestScore);
        list.push_back(std::move(r));
    }
    // A list without one readable row tells nothing, and must not pass for a success.
    if (list.empty()) {
        message = "Data Error.";
        return PullListResult::DataError;
    }
    profile.topRunData()._pendingTopRun = std::move(list);
    profile.MarkDirty();
    profile.SaveIfDirty();
    message = "Get Successed.";
    return PullListResult::Success;
}

} // namespace game
