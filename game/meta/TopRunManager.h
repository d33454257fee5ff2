#pragma once
// The leaderboard's request manager: registration on first use, requests parked until then,
// unconfirmed scores, names and infos kept in the preference store and resent at every start,
// time-outs, and the weekly medal update. Every listener runs on the main thread.

#include "game/meta/NimboCloud.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class PlayerInfo;

enum class TopRunMedal { None, Gold, Silver, Bronze };

class TopRunManager {
public:
    struct RequestData {
        RequestCommand command = RequestCommand::None;
        uint64_t request = 0;
        float time = 0.0f;
        bool waiting = false;
        NimboListener listener;
        std::string name, info;
        int score = 0, start = 0, end = 0;
        std::string month, week, day;
    };

    static constexpr float outTime = 30.0f;
    static constexpr const char* kTag = "Highscores";

    TopRunManager(NimboCloud& cloud, PlayerInfo& profile);
    ~TopRunManager();
    TopRunManager(const TopRunManager&) = delete;
    TopRunManager& operator=(const TopRunManager&) = delete;

    /// The manager of the process, or null before the game made one.
    static TopRunManager* Instance() { return instance_; }

    /// Resends what is still unconfirmed and installs the server-time hooks; asks for the time.
    void Start();
    /// Once a frame: releases parked requests once registration settled, stops requests older than
    /// outTime, and sends a new weekly candidate of the profile.
    void Update();

    void PushScore(int highestScore, const std::string& month, const std::string& week,
                   const std::string& day, NimboListener listener);
    void PullList(const std::string& tag, int start, int end, const std::string& month,
                  const std::string& week, const std::string& day, NimboListener listener);
    void UpdateUserName(const std::string& name, NimboListener listener);
    void UpdateUserInfo(const std::string& info, NimboListener listener);
    void Register(const std::string& name, NimboListener listener);
    void RequestCloudName(NimboListener listener);
    void RequestCountryCode(NimboListener listener);
    void GetServerTime(NimboListener listener);

    static std::string GetDeviceUid() { return NimboCloud::GetUid(); }
    static void UpdateDeviceUid(const std::string& uid);

    // ---- Medals ----
    /// The profile's week differs from the service's current week.
    bool HasUpdateMedals() const;
    /// Starts the medal update for the profile's (previous) week.
    void UpdateUserInfo();
    void UpdateUserInfoListener(const std::string* text);
    /// Rank 1..3 gold, 4..10 silver, 11..20 bronze.
    static TopRunMedal MedalForRank(int rank);

    // ---- Pure rules ----
    /// The user-info JSON of a GetUserName answer: from three characters after the first "=>" to
    /// three before the end; nothing without "nick" or "=>".
    static std::optional<std::string> CutUserInfo(const std::string& text);
    /// XOR with the fixed mask of the pending score ("pendingScoreMask", 16 bits).
    static int MaskScore(int score);
    /// "status" of a status object, nothing for anything else.
    static std::optional<int> StatusOf(const std::string* text);

    bool HasNetwork() const { return cloud_.HasNetwork(); }

    bool hasRegister = false;
    bool isActive = false;
    int64_t serverTime = -1;
    const RequestData& record(RequestCommand c) const { return requestDataForWWW[static_cast<size_t>(c)]; }

private:
    RequestData& Record(RequestCommand c) { return requestDataForWWW[static_cast<size_t>(c)]; }
    /// Parks the request until registration settled; true when it was parked.
    bool ParkUntilRegistered(RequestData params);
    void Resend(RequestData params);
    void Begin(RequestData& r, uint64_t request);
    void Finish(RequestCommand c);
    bool IdentityPending() const;
    void OnCloudName(const std::string* text);
    void OnRegister(const std::string* text);
    void OnCountryCode(const std::string* text);
    void KeepPendingScore(int score);
    float Now() const;
    /// The manager's own step first, then the caller's; the running request is watched for time-out.
    struct Wrapped {
        NimboListener listener;
        std::shared_ptr<uint64_t> id; ///< the request's id once it is known
    };
    Wrapped Wrap(RequestCommand c, NimboListener own, NimboListener caller);
    void Watch(RequestCommand c, const Wrapped& w, uint64_t request, NimboListener caller);

    struct Running {
        RequestCommand command = RequestCommand::None;
        uint64_t request = 0;
        float time = 0.0f;
        NimboListener listener;
    };

    NimboCloud& cloud_;
    PlayerInfo& profile_;
    std::array<RequestData, 8> requestDataForWWW{};
    std::vector<Running> running_;
    std::vector<RequestData> parked_;
    int watchedCandidate_ = 0;
    bool started_ = false;
    static inline TopRunManager* instance_ = nullptr;
};

} // namespace game
