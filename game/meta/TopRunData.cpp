/*
 * Builds the player's leaderboard identity and exchanges it with the service as a small JSON
 * object. The constructor generates the nick, while the other fields start from the defaults in
 * the header. ToUserInfo and PopulateFromJson use the same six short keys, so a key changed in one
 * must change in the other.
 */
#include "game/meta/TopRunData.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace game {

TopRunData::TopRunData() : playerName(GeneratePlayerName()) {}

std::string TopRunData::GeneratePlayerName() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(engine::WallClock::UtcNow().time_since_epoch())
            .count();
    engine::RandomStream rng(static_cast<uint32_t>(ms % 1000));
    const int a = rng.Range(1000, 9999);
    const int b = rng.Range(10, 99);
    return "Player" + std::to_string(a) + std::to_string(b);
}

std::string TopRunData::ToUserInfo() const {
    nlohmann::json j = {{"c", country},        {"w", weekstring},     {"g", hasGoldMedal},
                        {"s", hasSliverMedal}, {"b", hasBronzeMedal}, {"nick", playerName}};
    return j.dump();
}

bool TopRunData::PopulateFromJson(const std::string& json) {
    // With exceptions switched off, broken text comes back as a discarded value, so this check
    // sits before the first field is touched.
    const auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto str = [&j](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    // Reads a count sent as a number or as text: 3 and "3" both give 3, while "3x" stops strtol at
    // the x and leaves the field alone.
    auto num = [&j](const char* key, int32_t& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_number_integer()) {
            const auto v = it->get<int64_t>();
            if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int32_t>(v);
        } else if (it->is_string()) {
            const std::string s = it->get<std::string>();
            char* end = nullptr;
            const long v = std::strtol(s.c_str(), &end, 10);
            if (!s.empty() && end && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX)
                out = static_cast<int32_t>(v);
        }
    };
    str("c", country);
    str("w", weekstring);
    num("g", hasGoldMedal);
    num("s", hasSliverMedal);
    num("b", hasBronzeMedal);
    str("nick", playerName);
    return true;
}

} // namespace game
