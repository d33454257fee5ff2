#include "game/meta/DailyWord.h"

#include "engine/core/Log.h"
#include "game/common/GameDataJson.h"

#include <algorithm>

namespace game {
namespace {
// The ladder's log text for a name that is not a member: the item's text, then "Parse Error.".
template <class E> void ReadEnum(const Json& obj, const char* key, E& out, const std::string& itemText) {
    if (!obj.contains(key)) return;
    const Json& v = obj[key];
    if (v.is_string())
        if (auto e = engine::EnumParse<E>(v.get<std::string>())) {
            out = *e;
            return;
        }
    engine::Log::Warning(itemText, "Parse Error.");
    out = static_cast<E>(0);
}
} // namespace

bool DailyWord::Parse(const std::string& text, std::vector<DailyWordReward>& out) {
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return false;
    out.clear();
    for (size_t i = 0; i < doc.size(); ++i) {
        const std::string itemText = doc[i].is_string() ? doc[i].get<std::string>() : doc[i].dump();
        const std::optional<Json> obj = gamedata::Nested(doc[i], gamedata::JsonKind::Object);
        DailyWordReward reward;
        if (!obj) {
            // Keep the day so the later days stay on their own steps of the ladder.
            engine::Log::Warning(itemText, "Parse Error.");
            out.push_back(reward);
            continue;
        }
        ReadEnum(*obj, "type", reward.type, itemText);
        ReadEnum(*obj, "mysteryBoxType", reward.mysteryBoxType, itemText);
        gamedata::FieldReader f(*obj, kResource, "day " + std::to_string(i + 1));
        f.Int("Amount", reward.Amount);
        out.push_back(reward);
    }
    return true;
}

bool DailyWord::LoadFile() {
    gamedata::LoadedResource r = gamedata::LoadResource(kResource, gamedata::JsonKind::Array);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(kResource, ": the reward ladder is missing or empty");
        return false;
    }
    std::vector<DailyWordReward> ladder;
    Parse(r.doc.dump(), ladder);
    rewards_ = std::move(ladder);
    return true;
}

std::string DailyWord::ToJson(const std::vector<DailyWordReward>& ladder) {
    Json doc = Json::array();
    for (const DailyWordReward& r : ladder)
        doc.push_back(Json{{"type", engine::EnumName(r.type)},
                           {"Amount", r.Amount},
                           {"mysteryBoxType", engine::EnumName(r.mysteryBoxType)}}
                          .dump());
    return doc.dump(2);
}

DailyWord::DailyWordReward DailyWord::GetRewardForDay(int day) {
    if (rewards_.empty()) return {};
    const size_t i = static_cast<size_t>(std::clamp(day, 0, static_cast<int>(rewards_.size()) - 1));
    return rewards_[i];
}

} // namespace game
