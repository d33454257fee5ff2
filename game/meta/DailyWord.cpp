/*
 * Holds the daily word's reward table and gets the day's word, from the service or from the
 * shipped list. LoadFile fills the table that GetRewardForDay reads. For a fetch, DownloadDaily
 * sends a fresh key, and the answer must pass SHA1HashCheck with that same key before ApplyAnswer
 * stores it. UseLocalWordIfExpired is the path without the service. Both paths end in
 * PlayerInfo::InitDailyWord with a word and its remaining seconds, and the time of the last
 * request is shared by all fetches.
 */
#include "game/meta/DailyWord.h"

#include "engine/assets/Resources.h"
#include "engine/core/Digest.h"
#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "engine/platform/Settings.h"
#include "game/common/GameDataJson.h"
#include "game/meta/PlayerInfo.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>

namespace game {
namespace {
// The ladder's log text for a name that is not a member: the item's text, then "Parse Error.".
template <class E> void ReadEnum(const Json& obj, const char* key, E& out, const std::string& itemText) {
    // A missing key quietly keeps the caller's default. A value that is present but is not a known
    // name, a number included, logs the whole item and becomes the enum's 0, which for the reward
    // type is Coins.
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

// Parsing runs without exceptions, so broken text comes back as a discarded value. `out` is
// cleared after that test and therefore keeps its old content when the result is false.
bool DailyWord::Parse(const std::string& text, std::vector<DailyWordReward>& out) {
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return false;
    out.clear();
    for (size_t i = 0; i < doc.size(); ++i) {
        // Items may be objects written as strings, the form ToJson produces, so a string is logged
        // as it stands and anything else is dumped first.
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

// Fills a local table and then moves it in, so a failed load leaves the old rewards in place. Only
// a missing or empty resource is reported here; other failures just return false.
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

// Each reward is dumped to a string of its own and the list holds those strings, so the result is
// JSON within JSON; Parse unpacks it again.
std::string DailyWord::ToJson(const std::vector<DailyWordReward>& ladder) {
    Json doc = Json::array();
    for (const DailyWordReward& r : ladder)
        doc.push_back(Json{{"type", engine::EnumName(r.type)},
                           {"Amount", r.Amount},
                           {"mysteryBoxType", engine::EnumName(r.mysteryBoxType)}}
                          .dump());
    return doc.dump(2);
}

// Days outside the table use its nearest end: with five entries, day 7 gives entry 4 and day -1
// gives entry 0. The empty case has to return first, because the clamp would otherwise get an
// upper bound of -1, below its lower one.
DailyWord::DailyWordReward DailyWord::GetRewardForDay(int day) {
    if (rewards_.empty()) return {};
    const size_t i = static_cast<size_t>(std::clamp(day, 0, static_cast<int>(rewards_.size()) - 1));
    return rewards_[i];
}

} // namespace game

// ---- The word's fetch ----

namespace game {

std::string DailyWord::GenerateKey(engine::RandomStream& rng) {
    auto letter = [&rng] {
        const int i = std::min(25, static_cast<int>(26.0f * rng.value()));
        return static_cast<char>('A' + i);
    };
    std::string key;
    for (int i = 0; i < 4; ++i)
        key += letter();
    key += std::to_string(rng.Range(0, 999));
    for (int i = 0; i < 2; ++i)
        key += letter();
    return key;
}

// Field 3 carries the digest, so it is left out of the hashed text, and the order of the parts
// must match the sender's. The lengths are compared first because std::equal is given no end for
// `want` and would read past it on a longer field.
bool DailyWord::SHA1HashCheck(const std::vector<std::string>& fields, const std::string& key,
                              const std::string& secret) {
    if (fields.size() < 10) return false;
    std::string input = fields[0] + fields[1] + fields[2] + key + secret;
    for (int i = 4; i <= 9; ++i)
        input += fields[i];
    const std::string want = engine::Sha1Hex(input);
    const std::string& got = fields[3];
    return got.size() == want.size() && std::equal(got.begin(), got.end(), want.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Splits at each semicolon and keeps empty fields, so "a;;b" has three and the positions stay
// fixed. No field is used before the digest check has passed, and the profile is written in the
// last step, so every false return leaves it unchanged.
bool DailyWord::ApplyAnswer(const std::string& answer, const std::string& key, const std::string& secret,
                            PlayerInfo& profile) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
        const size_t at = answer.find(';', from);
        fields.push_back(answer.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    if (!SHA1HashCheck(fields, key, secret)) return false;
    // Trailing white space, such as a final line break, is removed only after the check, since the
    // digest covers the field as it was received. What remains must be a number in full: "3600x",
    // an empty text or a value too large for 32 bits is refused.
    std::string secondsText = fields[9];
    while (!secondsText.empty() && std::isspace(static_cast<unsigned char>(secondsText.back())))
        secondsText.pop_back();
    int32_t seconds = 0;
    const auto [p, ec] =
        std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), seconds);
    const std::string& word = fields[1];
    // The profile keeps one bit per letter.
    if (ec != std::errc() || p != secondsText.data() + secondsText.size() || word.size() > 32) return false;
    profile.InitDailyWord(word, seconds);
    return true;
}

// The time is noted before the request goes out, so a fetch that fails also starts the 120-second
// wait. True means a request was sent, not that a word arrived.
bool DailyWord::DownloadDaily(const std::string& url, PlayerInfo* profile) {
    if (url.empty()) return false;
    const DateTime now = DateTime::UtcNow();
    if (now.SecondsSince(_lastRequestTime) <= kThrottleSeconds) return false;
    _lastRequestTime = now;
    // A stream of its own: a fetch must not shift the run's random numbers.
    static engine::RandomStream rng(static_cast<uint32_t>(now.ticks / DateTime::kTicksPerSecond));
    const std::string key = GenerateKey(rng);
    // The key is captured by value because the answer needs it after this function's own copy may
    // be gone. `profile` is captured as a bare pointer, so the caller has to keep the object alive
    // until the answer comes. An answer without a body leaves the stored word as it is.
    engine::Http::Post(url, {{"key", key}}, [key, profile](const engine::HttpResult& r) {
        if (!r.body) return;
        PlayerInfo& p = profile ? *profile : PlayerInfo::Instance();
        if (!ApplyAnswer(*r.body, key, engine::Settings::GetString("dailyWordSecret"), p))
            engine::Log::Info("DailyWord: the daily word's answer failed its check and was dropped");
        else
            p.SaveIfDirty();
    });
    return true;
}

// An expired word does not guarantee a request: DownloadDaily can still hold it back.
bool DailyWord::DownloadDailyIfExpired(const std::string& url) {
    const PlayerInfo& p = PlayerInfo::Instance();
    if (p.dailyWordExpireTime().SecondsSince(DateTime::UtcNow()) > 0.0) return false;
    return DownloadDaily(url);
}

void DailyWord::AutoDownLoad(const std::string& screenName, const std::string& url) {
    if (screenName == "FrontUI" || screenName == "GameoverUI") DownloadDailyIfExpired(url);
}

} // namespace game

namespace game {

// ---- Offline ----

std::string DailyWord::LocalWordFor(DateTime now) {
    // The word depends on nothing but the list and the UTC day, so repeated calls on one day
    // agree. Adding, removing or reordering entries changes which day gets which word.
    const auto text = engine::Resources::LoadText(kLocalWords);
    if (!text) return {};
    const nlohmann::json list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array() || list.empty()) {
        engine::Log::Warning(kLocalWords, ": not a list of words");
        return {};
    }
    constexpr int64_t kTicksPerDay = DateTime::kTicksPerSecond * 86400;
    const int64_t day = now.ticks / kTicksPerDay;
    // The day number wraps around the list: with 10 words, day 7 takes entry 7 and day 13 takes
    // entry 3.
    const nlohmann::json& word = list[static_cast<size_t>(day % static_cast<int64_t>(list.size()))];
    // The letter mask has 32 bits; a word is upper-case ASCII so every letter is one pickup.
    if (!word.is_string() || word.get<std::string>().empty() || word.get<std::string>().size() > 32) {
        engine::Log::Warning(kLocalWords, ": entry ", day % static_cast<int64_t>(list.size()),
                             " is not a word of 1 to 32 letters");
        return {};
    }
    return word.get<std::string>();
}

// A word that still has time left is kept, wherever it came from. The profile is changed but not
// saved here, unlike after a download, so saving is up to the caller.
bool DailyWord::UseLocalWordIfExpired(PlayerInfo& profile, DateTime now) {
    if (!profile.dailyWord().empty() && profile.dailyWordTimeLeft(now) > 0.0) return false;
    const std::string word = LocalWordFor(now);
    if (word.empty()) return false;
    constexpr int64_t kTicksPerDay = DateTime::kTicksPerSecond * 86400;
    // Rounded up to whole seconds, so half a second before midnight gives 1 and not 0, which would
    // have expired at once. Exactly at midnight the result is a full day, 86400.
    const int64_t untilMidnight = kTicksPerDay - now.ticks % kTicksPerDay;
    profile.InitDailyWord(word, static_cast<int32_t>((untilMidnight + DateTime::kTicksPerSecond - 1) /
                                                     DateTime::kTicksPerSecond));
    return true;
}

} // namespace game
