#pragma once
// The leaderboard service's operations, each one form request whose answer text (or nothing on
// failure) goes to the given listener. The addresses and the application id are settings.

#include "game/meta/NimboHttpHelper.h"

#include <cstdint>
#include <string>

namespace game {

enum class RequestCommand {
    Register = 0,
    UpdateUserInfo = 1,
    PushScore = 2,
    PullList = 3,
    GetUserName = 4,
    GetServerTime = 5,
    UpdateUserName = 6,
    None = 7
};

class NimboCloud {
public:
    struct Config {
        /// "http://127.0.0.1:8765"; empty means there is no service (the game runs offline).
        std::string serviceUrl;
        std::string appId;
        /// Public helpers that find the player's country; empty leaves the country unset.
        std::string ipAddressUrl;
        std::string countryCodeUrl;
    };

    /// Read from the settings "serviceUrl", "appId", "ipAddressUrl", "countryCodeUrl".
    static Config ConfigFromSettings();
    static NimboCloud& Instance();

    explicit NimboCloud(Config config = ConfigFromSettings()) : config_(std::move(config)) {}
    void SetConfig(Config config) { config_ = std::move(config); }
    const Config& config() const { return config_; }
    bool HasNetwork() const { return !config_.serviceUrl.empty(); }

    std::string GetUrl(RequestCommand command) const;
    std::string DailyWordUrl() const;
    const std::string& GetAppid() const { return config_.appId; }
    /// The stored "DeviceUid", or a new one (milliseconds since 1970 plus 1..998) stored for next time.
    static std::string GetUid();
    /// The first registration's info: the fixed new-profile members and the nick, JSON-escaped.
    static std::string RegistrationInfo(const std::string& name);

    // Each returns the request's id, 0 when nothing was sent (the listener then gets nothing).
    uint64_t RegisterUser(const std::string& name, NimboListener listener);
    /// Not sent (listener gets nothing) for an empty info or one without "nick".
    uint64_t UpdateUserInfo(const std::string& infoStr, NimboListener listener);
    uint64_t SubmitScore(const std::string& rankTag, int score, const std::string& infoJsonStr,
                         NimboListener listener, const std::string& month, const std::string& week,
                         const std::string& day);
    /// An empty answer is passed on as nothing.
    uint64_t RequestLeaderBoardsData(const std::string& rankTag, int startIdx, int endIdx,
                                     NimboListener listener, const std::string& month,
                                     const std::string& week, const std::string& day);
    uint64_t RequestCloudName(NimboListener listener);
    uint64_t SubmitName(const std::string& name, NimboListener listener);
    uint64_t RequestServerSecTime(NimboListener listener);
    /// Both call the listener only when the request succeeded.
    uint64_t RequestIpAddress(NimboListener listener);
    uint64_t RequestCountryCode(const std::string& ipStr, NimboListener listener);

private:
    engine::HttpForm GetUrlDic(const char* idKey) const;
    uint64_t Send(RequestCommand command, const engine::HttpForm& params, NimboListener listener);
    Config config_;
};

} // namespace game
