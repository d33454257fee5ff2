/*
 * Turns each leaderboard operation into a form request: a method gathers the user and application
 * ids, adds its own fields and hands the form to Send, which joins the configured service address
 * and the command's path. Without a service address Send gives the listener null at once and
 * returns 0, so callers can use the same code offline. The two country helpers bypass Send because
 * they go to other addresses, and they stay silent on failure. The listener is moved down the
 * chain, so one callback belongs to one request.
 */
#include "game/meta/NimboCloud.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace game {
namespace {
// The switch has no default, so a compiler can warn when a new command lacks a path. None gives
// the empty text, which makes GetUrl return the bare service address.
const char* Path(RequestCommand c) {
    switch (c) {
    case RequestCommand::Register:
        return "/v1/Register";
    case RequestCommand::UpdateUserInfo:
        return "/v1/UpdateUserInfo";
    case RequestCommand::PushScore:
        return "/v1/PushScore";
    case RequestCommand::PullList:
        return "/v1/PullList";
    case RequestCommand::GetUserName:
        return "/v1/GetUserName";
    case RequestCommand::GetServerTime:
        return "/v1/GetServerTime";
    case RequestCommand::UpdateUserName:
        return "/v1/UpdateUserName";
    case RequestCommand::None:
        break;
    }
    return "";
}

void AddPeriod(engine::HttpForm& form, const std::string& month, const std::string& week,
               const std::string& day) {
    // At most one period goes out: the month wins over the week and the week over the day. With
    // all three empty the form carries no period at all.
    if (!month.empty())
        form.emplace_back("month", month);
    else if (!week.empty())
        form.emplace_back("week", week);
    else if (!day.empty())
        form.emplace_back("day", day);
}

std::string TrimSlash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}
} // namespace

NimboCloud::Config NimboCloud::ConfigFromSettings() {
    Config c;
    // Only this address is trimmed. The country address is a prefix that the IP text is appended
    // to directly, so a slash at its end has to stay.
    c.serviceUrl = TrimSlash(engine::Settings::GetString("serviceUrl"));
    c.appId = engine::Settings::GetString("appId");
    c.ipAddressUrl = engine::Settings::GetString("ipAddressUrl");
    c.countryCodeUrl = engine::Settings::GetString("countryCodeUrl");
    return c;
}

// The settings are read when the first call builds the object; a later change of settings reaches
// it only through SetConfig.
NimboCloud& NimboCloud::Instance() {
    static NimboCloud cloud;
    return cloud;
}

std::string NimboCloud::GetUrl(RequestCommand command) const {
    return config_.serviceUrl + Path(command);
}

std::string NimboCloud::DailyWordUrl() const {
    return config_.serviceUrl + "/qz_dailyquests2.php";
}

// The text "tjb" stands for "no id yet": an absent, empty or "tjb" entry is replaced by a
// generated id, and every later call returns that stored one.
std::string NimboCloud::GetUid() {
    std::string uid = engine::Preferences::GetString("DeviceUid", "tjb");
    if (!engine::Preferences::HasKey("DeviceUid")) engine::Preferences::SetString("DeviceUid", "tjb");
    if (!uid.empty() && uid != "tjb") return uid;
    // The desktop has no platform device id: the local clock's milliseconds and a small random
    // number keep two players who start in the same millisecond apart.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        engine::WallClock::LocalNow().time_since_epoch())
                        .count();
    // The two numbers are added, not joined: 1700000000000 and 42 give "1700000000042".
    uid = std::to_string(ms + engine::Random::Range(1, 999));
    engine::Preferences::SetString("DeviceUid", uid);
    return uid;
}

// The dump arguments keep the nick on one line and leave non-ASCII letters as UTF-8; invalid UTF-8
// is replaced instead of throwing. A"b becomes "A\"b", quotes included, so none are added around
// it here.
std::string NimboCloud::RegistrationInfo(const std::string& name) {
    // The nick is escaped: a quote in a name would otherwise break every list that carries it.
    return "{\"c\":\"NOTSET\", \"w\":\"201738\", \"g\":0, \"s\":0, \"b\":0, \"nick\":" +
           nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

// The same id travels under two names: "uid" for registration, info, scores and lists, "uuid" for
// the two user name calls.
engine::HttpForm NimboCloud::GetUrlDic(const char* idKey) const {
    return {{idKey, GetUid()}, {"appid", GetAppid()}};
}

// Offline, the listener runs inside this call, before the caller has the return value, so it must
// not rely on the request id.
uint64_t NimboCloud::Send(RequestCommand command, const engine::HttpForm& params, NimboListener listener) {
    if (!HasNetwork()) {
        if (listener) listener(nullptr);
        return 0;
    }
    return NimboHttpHelper::MakeRequest(GetUrl(command), std::move(listener), params);
}

uint64_t NimboCloud::RegisterUser(const std::string& name, NimboListener listener) {
    engine::HttpForm f = GetUrlDic("uid");
    f.emplace_back("info", RegistrationInfo(name));
    return Send(RequestCommand::Register, f, std::move(listener));
}

uint64_t NimboCloud::UpdateUserInfo(const std::string& infoStr, NimboListener listener) {
    // This is a plain text search, not a JSON parse: "nick" anywhere in the text lets it through.
    if (infoStr.empty() || infoStr.find("nick") == std::string::npos) {
        if (listener) listener(nullptr);
        return 0;
    }
    engine::HttpForm f = GetUrlDic("uid");
    f.emplace_back("info", infoStr);
    return Send(RequestCommand::UpdateUserInfo, f, std::move(listener));
}

uint64_t NimboCloud::SubmitScore(const std::string& rankTag, int score, const std::string& infoJsonStr,
                                 NimboListener listener, const std::string& month, const std::string& week,
                                 const std::string& day) {
    engine::HttpForm f = GetUrlDic("uid");
    f.emplace_back("tag", rankTag);
    f.emplace_back("score", std::to_string(score));
    if (!infoJsonStr.empty()) f.emplace_back("info", infoJsonStr);
    AddPeriod(f, month, week, day);
    return Send(RequestCommand::PushScore, f, std::move(listener));
}

uint64_t NimboCloud::RequestLeaderBoardsData(const std::string& rankTag, int startIdx, int endIdx,
                                             NimboListener listener, const std::string& month,
                                             const std::string& week, const std::string& day) {
    engine::HttpForm f = GetUrlDic("uid");
    f.emplace_back("tag", rankTag);
    f.emplace_back("start", std::to_string(startIdx));
    f.emplace_back("end", std::to_string(endIdx));
    AddPeriod(f, month, week, day);
    // Empty answers become null, so the listener has one failure case to handle. Send's offline
    // null passes through the same wrapper, hence the check for an empty listener.
    return Send(RequestCommand::PullList, f, [listener = std::move(listener)](const std::string* text) {
        if (!listener) return;
        listener(text && !text->empty() ? text : nullptr);
    });
}

uint64_t NimboCloud::RequestCloudName(NimboListener listener) {
    return Send(RequestCommand::GetUserName, GetUrlDic("uuid"), std::move(listener));
}

uint64_t NimboCloud::SubmitName(const std::string& name, NimboListener listener) {
    engine::HttpForm f = GetUrlDic("uuid");
    f.emplace_back("nick", name);
    return Send(RequestCommand::UpdateUserName, f, std::move(listener));
}

// The empty form makes this a GET and sends neither user nor application id.
uint64_t NimboCloud::RequestServerSecTime(NimboListener listener) {
    return Send(RequestCommand::GetServerTime, {}, std::move(listener));
}

uint64_t NimboCloud::RequestIpAddress(NimboListener listener) {
    // Unlike Send, this returns 0 without calling the listener, so a caller can't wait for a
    // callback to learn of the failure.
    if (config_.ipAddressUrl.empty()) return 0;
    return NimboHttpHelper::MakeRequest(config_.ipAddressUrl,
                                        [listener = std::move(listener)](const std::string* text) {
                                            if (text && listener) listener(text);
                                        },
                                        {});
}

uint64_t NimboCloud::RequestCountryCode(const std::string& ipStr, NimboListener listener) {
    if (config_.countryCodeUrl.empty()) return 0;
    // The address goes into a path: only the characters an IP address can hold.
    for (char c : ipStr)
        if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':')) return 0;
    return NimboHttpHelper::MakeRequest(config_.countryCodeUrl + ipStr,
                                        [listener = std::move(listener)](const std::string* text) {
                                            if (text && listener) listener(text);
                                        },
                                        {});
}

} // namespace game
