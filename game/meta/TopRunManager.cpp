/*
 * Sends scores, names and user info to the leaderboard service and feeds the answers back into the
 * profile. A score, list, name or info request checks the network, then waits in parked_ while the
 * player is not registered; otherwise it goes out through Wrap and Watch, which keep it in
 * running_ until its answer or a time-out. Scores, names and infos are written to the preference
 * store before the send and erased by a confirming answer, so Start can repeat them. Update has to
 * run every frame, since it ends overdue requests and releases parked ones.
 */
#include "game/meta/TopRunManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "game/meta/DateManager.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankBadge.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace game {
namespace {
using Prefs = engine::Preferences;

bool HasQuotedStatus(const std::string* text) {
    return text && text->find("\"status\"") != std::string::npos;
}

// The lambda takes unsigned char because std::isspace is undefined for negative values, which the
// bytes of a UTF-8 name can be as plain char. Text made of spaces alone is emptied by the first
// erase, and the second then finds nothing to do.
std::string TrimRunText(std::string s) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}
} // namespace

TopRunManager::TopRunManager(NimboCloud& cloud, PlayerInfo& profile) : cloud_(cloud), profile_(profile) {
    // Record() indexes this array by command, so each slot's command equals its index and the
    // RequestCommand values have to stay below the array's size of 8.
    for (size_t i = 0; i < requestDataForWWW.size(); ++i)
        requestDataForWWW[i].command = static_cast<RequestCommand>(i);
    instance_ = this;
}

TopRunManager::~TopRunManager() {
    // The wrapped listeners capture this manager, so requests still running are stopped before it
    // goes away.
    for (const Running& r : running_)
        NimboHttpHelper::Stop(r.request);
    // The hooks are static and capture this; only a manager that installed them in Start takes
    // them out again.
    if (started_) {
        DateManager::requestServerTime = nullptr;
        DateManager::keepPendingScore = nullptr;
        DateManager::RemoveServerTimeCallBack("UpdateMedals");
        DateManager::RemoveServerTimeCallBack("PushScore");
    }
    if (instance_ == this) instance_ = nullptr;
}

float TopRunManager::Now() const {
    return engine::Time::realtimeSinceStartup();
}

// ---- Lifecycle ----

void TopRunManager::Start() {
    started_ = true;
    DateManager::requestServerTime = [this] { GetServerTime(nullptr); };
    DateManager::keepPendingScore = [this](int score) { KeepPendingScore(score); };
    DateManager::AddServerTimeCallBack("UpdateMedals", [this] {
        if (HasUpdateMedals()) UpdateUserInfo();
    });
    // Has to be read before the resends below: when it is false they are parked, and the first of
    // them starts the name lookup.
    hasRegister = Prefs::GetInt("NetRegister", 0) == 1;
    if (!cloud_.HasNetwork()) return;
    // What the service never confirmed goes out again, a stored score of 0 included.
    if (Prefs::HasKey("Week")) {
        // The score is stored masked, and masking it a second time restores it.
        const int score = Prefs::HasKey("Score") ? MaskScore(Prefs::GetInt("Score")) : 0;
        PushScore(score, "", Prefs::GetString("Week"), "", nullptr);
    }
    if (Prefs::HasKey("UserName")) UpdateUserName(Prefs::GetString("UserName"), nullptr);
    if (Prefs::HasKey("UserInfo")) UpdateUserInfo(Prefs::GetString("UserInfo"), nullptr);
    GetServerTime(nullptr);
}

void TopRunManager::Update() {
    // A run's new weekly candidate (the profile holds it until the service confirms it).
    const int candidate = profile_.weeklyHighestScoreTmp();
    // watchedCandidate_ keeps one candidate from being handed over every frame while the profile
    // waits for confirmation. With a best of 500, a candidate of 800 passes once and is skipped on
    // the next frame; a later 900 passes again.
    if (candidate > profile_.weeklyHighestScore() && candidate != watchedCandidate_) {
        watchedCandidate_ = candidate;
        DateManager::SetRankWeekString(candidate, false);
    }
    if (!isActive) return;
    const float now = Now();
    for (size_t i = 0; i < running_.size();) {
        if (now - running_[i].time > outTime) {
            Running r = std::move(running_[i]);
            // The entry is erased before its listener runs, since the listener may start a request
            // and grow running_. The index then stays put, because the next entry has slid into
            // its place.
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
            NimboHttpHelper::Stop(r.request);
            engine::Log::Info("TopRunManager: a request ran longer than ", outTime, " s and was stopped");
            if (Record(r.command).request == r.request) Record(r.command).request = 0;
            // Only the caller hears of a time-out. The manager's own step is skipped, so a stored
            // score, name or info stays in the preferences for the next start.
            if (r.listener) r.listener(nullptr);
        } else {
            ++i;
        }
    }
    // A lookup that finds no name calls Register from within its own answer, so once that is sent
    // this stays true across both steps and parked requests are not released in between.
    if (IdentityPending()) return;
    // Registration settled: parked requests go out now, or fail when it did not succeed.
    if (parked_.empty()) return;
    // Taken out first because a resend or a listener may park new requests; those land in the
    // emptied parked_ and wait for a later frame.
    std::vector<RequestData> parked = std::move(parked_);
    parked_.clear();
    for (RequestData& rec : requestDataForWWW)
        if (rec.waiting) {
            rec.waiting = false;
            rec.time = now;
        }
    for (RequestData& params : parked) {
        if (hasRegister) {
            Resend(std::move(params));
        } else if (params.listener) {
            params.listener(nullptr);
        }
    }
}

// ---- Bookkeeping ----

bool TopRunManager::IdentityPending() const {
    return std::any_of(running_.begin(), running_.end(), [](const Running& r) {
        return r.command == RequestCommand::GetUserName || r.command == RequestCommand::Register;
    });
}

// The listener has to exist before the request is sent, yet it needs the request's id. The shared
// integer bridges that: it starts at 0, Watch fills it in after the send, and the listener reads
// it when the answer comes. If the listener is called during the send it still reads 0, which
// matches no entry of running_.
TopRunManager::Wrapped TopRunManager::Wrap(RequestCommand c, NimboListener own, NimboListener caller) {
    // Every request's answer arrives through here: it leaves the running list before anyone hears.
    auto request = std::make_shared<uint64_t>(0);
    NimboListener wrapped = [this, c, own = std::move(own), caller = std::move(caller),
                             request](const std::string* text) {
        running_.erase(std::remove_if(running_.begin(), running_.end(),
                                      [&](const Running& r) { return r.request == *request; }),
                       running_.end());
        // The record remembers the latest request of its kind, so the answer to an older one must
        // not clear a newer id.
        if (Record(c).request == *request) Record(c).request = 0;
        // The manager's step comes first so that the caller already finds the updated profile and
        // registration state.
        if (own) own(text);
        if (caller) caller(text);
    };
    return {std::move(wrapped), request};
}

void TopRunManager::Watch(RequestCommand c, const Wrapped& w, uint64_t request, NimboListener caller) {
    *w.id = request;
    if (request == 0) return; // not sent: the listener has already heard
    isActive = true;
    Record(c).request = request;
    Record(c).time = Now();
    // Keeps the caller's listener, not the wrapped one, for Update to call on a time-out.
    running_.push_back({c, request, Now(), std::move(caller)});
}

// On false the calling method goes on and sends from its own arguments, which is why it copies its
// listener into params instead of moving it.
bool TopRunManager::ParkUntilRegistered(RequestData params) {
    if (hasRegister) return false;
    // Several requests of one kind may wait (the medal update's list and the ranking screen's).
    RequestData& rec = Record(params.command);
    rec.waiting = true;
    rec.time = Now();
    params.waiting = true;
    parked_.push_back(std::move(params));
    isActive = true;
    // One lookup serves all parked requests: a request parked while it runs just joins the others.
    if (!IdentityPending()) RequestCloudName(nullptr);
    return true;
}

// Goes through the public method again. Update calls this only when registered, so the parking
// check now lets the request pass and it is stored and sent like a new one. A pulled list carries
// its tag in name.
void TopRunManager::Resend(RequestData p) {
    switch (p.command) {
    case RequestCommand::PushScore:
        PushScore(p.score, p.month, p.week, p.day, std::move(p.listener));
        break;
    case RequestCommand::PullList:
        PullList(p.name, p.start, p.end, p.month, p.week, p.day, std::move(p.listener));
        break;
    case RequestCommand::UpdateUserName:
        UpdateUserName(p.name, std::move(p.listener));
        break;
    case RequestCommand::UpdateUserInfo:
        UpdateUserInfo(p.info, std::move(p.listener));
        break;
    default:
        break;
    }
}

// ---- Requests ----

void TopRunManager::PushScore(int highestScore, const std::string& month, const std::string& week,
                              const std::string& day, NimboListener listener) {
    if (!cloud_.HasNetwork()) {
        if (listener) listener(nullptr);
        return;
    }
    RequestData p;
    p.command = RequestCommand::PushScore;
    p.score = highestScore;
    p.month = month, p.week = week, p.day = day;
    p.listener = listener;
    if (ParkUntilRegistered(std::move(p))) return;
    // Written after the parking check and before the send: from here until an answer with status
    // 1, Start finds the score and sends it again.
    Prefs::SetString("Week", week);
    Prefs::SetInt("Score", MaskScore(highestScore));
    // Week and score are captured by value because the comparison needs what was sent, not what is
    // stored by then. If 800 goes out and 900 is stored before the answer, the scores differ and
    // both keys stay.
    auto own = [this, week, highestScore](const std::string* text) {
        if (StatusOf(text) != 1) return;
        profile_.SetWeeklyHighestScore();
        // Only what this answer confirms: a newer candidate stored meanwhile stays pending.
        if (Prefs::GetString("Week") == week && Prefs::HasKey("Score") &&
            MaskScore(Prefs::GetInt("Score")) == highestScore) {
            Prefs::DeleteKey("Week");
            Prefs::DeleteKey("Score");
        }
        profile_.SaveIfDirty();
    };
    auto w = Wrap(RequestCommand::PushScore, own, listener);
    Watch(RequestCommand::PushScore, w,
          cloud_.SubmitScore(kTag, highestScore, "", w.listener, month, week, day), listener);
}

void TopRunManager::PullList(const std::string& tag, int start, int end, const std::string& month,
                             const std::string& week, const std::string& day, NimboListener listener) {
    if (!cloud_.HasNetwork()) {
        if (listener) listener(nullptr);
        return;
    }
    RequestData p;
    p.command = RequestCommand::PullList;
    p.name = tag;
    p.start = start, p.end = end;
    p.month = month, p.week = week, p.day = day;
    p.listener = listener;
    if (ParkUntilRegistered(std::move(p))) return;
    // Pulling a list changes nothing of the manager's, so there is no step of its own and nothing
    // to repeat at the next start.
    auto w = Wrap(RequestCommand::PullList, nullptr, listener);
    Watch(RequestCommand::PullList, w,
          cloud_.RequestLeaderBoardsData(tag, start, end, w.listener, month, week, day), listener);
}

void TopRunManager::UpdateUserName(const std::string& name, NimboListener listener) {
    if (!cloud_.HasNetwork()) {
        if (listener) listener(nullptr);
        return;
    }
    RequestData p;
    p.command = RequestCommand::UpdateUserName;
    p.name = name;
    p.listener = listener;
    if (ParkUntilRegistered(std::move(p))) return;
    Prefs::SetString("UserName", name);
    auto own = [this, name](const std::string* text) {
        if (StatusOf(text) != 1) return;
        // A second rename before this answer leaves another name in the store, which has to stay
        // there until its own confirmation.
        if (Prefs::GetString("UserName") == name) Prefs::DeleteKey("UserName");
        if (profile_.topRunData().playerName != name) {
            profile_.topRunData().playerName = name;
            profile_.TopRunDataHasChanged();
        }
    };
    auto w = Wrap(RequestCommand::UpdateUserName, own, listener);
    Watch(RequestCommand::UpdateUserName, w, cloud_.SubmitName(name, w.listener), listener);
}

void TopRunManager::UpdateUserInfo(const std::string& info, NimboListener listener) {
    if (!cloud_.HasNetwork()) {
        if (listener) listener(nullptr);
        return;
    }
    RequestData p;
    p.command = RequestCommand::UpdateUserInfo;
    p.info = info;
    p.listener = listener;
    if (ParkUntilRegistered(std::move(p))) return;
    Prefs::SetString("UserInfo", info);
    auto own = [info](const std::string* text) {
        if (StatusOf(text) == 1 && Prefs::GetString("UserInfo") == info) Prefs::DeleteKey("UserInfo");
    };
    auto w = Wrap(RequestCommand::UpdateUserInfo, own, listener);
    Watch(RequestCommand::UpdateUserInfo, w, cloud_.UpdateUserInfo(info, w.listener), listener);
}

void TopRunManager::Register(const std::string& name, NimboListener listener) {
    auto w = Wrap(
        RequestCommand::Register, [this](const std::string* t) { OnRegister(t); }, listener);
    Watch(RequestCommand::Register, w, cloud_.RegisterUser(name, w.listener), listener);
}

// Has no parking check, because the parked requests are waiting for this very answer.
void TopRunManager::RequestCloudName(NimboListener listener) {
    auto w = Wrap(
        RequestCommand::GetUserName, [this](const std::string* t) { OnCloudName(t); }, listener);
    Watch(RequestCommand::GetUserName, w, cloud_.RequestCloudName(w.listener), listener);
}

void TopRunManager::RequestCountryCode(NimboListener listener) {
    cloud_.RequestIpAddress([this, listener](const std::string* ip) {
        cloud_.RequestCountryCode(TrimRunText(*ip), [this, listener](const std::string* text) {
            OnCountryCode(text);
            if (listener) listener(text);
        });
    });
}

void TopRunManager::GetServerTime(NimboListener listener) {
    // DateManager reads the answer first and its result is copied afterwards; swapped, serverTime
    // would keep the value from before this answer.
    auto own = [this](const std::string* text) {
        DateManager::GetServerTimeListener(text);
        serverTime = DateManager::serverTime;
    };
    auto w = Wrap(RequestCommand::GetServerTime, own, listener);
    Watch(RequestCommand::GetServerTime, w, cloud_.RequestServerSecTime(w.listener), listener);
}

void TopRunManager::UpdateDeviceUid(const std::string& uid) {
    Prefs::SetString("DeviceUid", uid);
}

// ---- Answers ----

void TopRunManager::OnCloudName(const std::string* text) {
    // An answer that carries the player's info counts as registered without a Register call. Null
    // text, text without "nick" and info that does not parse all fall through to Register with the
    // profile's own name.
    if (text && text->find("nick") != std::string::npos) {
        if (auto info = CutUserInfo(*text); info && profile_.topRunData().PopulateFromJson(*info)) {
            profile_.TopRunDataHasChanged();
            hasRegister = true;
            Prefs::SetInt("NetRegister", 1);
            if (profile_.topRunData().country == "NOTSET") RequestCountryCode(nullptr);
            return;
        }
    }
    Register(profile_.topRunData().playerName, nullptr);
}

void TopRunManager::OnRegister(const std::string* text) {
    if (text && !HasQuotedStatus(text)) {
        // The service may answer a registration with the nick it chose.
        const std::string nick = TrimRunText(*text);
        if (!nick.empty() && nick.size() <= 64) {
            profile_.topRunData().playerName = nick;
            profile_.TopRunDataHasChanged();
        }
    } else if (StatusOf(text) == 1) {
        hasRegister = true;
        RequestCountryCode(nullptr);
    }
    Prefs::SetInt("NetRegister", hasRegister ? 1 : 0);
}

void TopRunManager::OnCountryCode(const std::string* text) {
    if (!text) return;
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    // Indexing a const json needs the key to exist, so contains has to come before it. Text that
    // failed to parse is a discarded value, which is_object turns away too.
    if (!j.is_object() || !j.contains("country_code") || !j["country_code"].is_string()) return;
    const std::string code = j["country_code"].get<std::string>();
    // Takes 1 to 8 letters: "DE" passes, while "D1" leaves the stored country as it is.
    if (code.empty() || code.size() > 8 ||
        !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalpha(c); }))
        return;
    profile_.topRunData().country = code;
    profile_.TopRunDataHasChanged();
    UpdateUserInfo(profile_.topRunData().ToUserInfo(), nullptr);
}

// Keeps a score whose week may not be known yet and pushes it once the server time arrives. The
// callback reads the score from the store instead of capturing it, so the score of a later call is
// the one sent, under the week known by then. It unregisters itself so that later server times do
// not push again.
void TopRunManager::KeepPendingScore(int score) {
    Prefs::SetInt("Score", MaskScore(score));
    if (!DateManager::RankWeekString.empty()) Prefs::SetString("Week", DateManager::RankWeekString);
    DateManager::AddServerTimeCallBack("PushScore", [this] {
        DateManager::RemoveServerTimeCallBack("PushScore");
        if (!Prefs::HasKey("Score") || DateManager::RankWeekString.empty()) return;
        PushScore(MaskScore(Prefs::GetInt("Score")), "", DateManager::RankWeekString, "", nullptr);
    });
}

// ---- Medals ----

bool TopRunManager::HasUpdateMedals() const {
    // An empty string means the service's week is not known yet, which must not pass for a new
    // week.
    return !DateManager::RankWeekString.empty() &&
           profile_.topRunData().weekstring != DateManager::RankWeekString;
}

void TopRunManager::UpdateUserInfo() {
    const TopRunData& d = profile_.topRunData();
    if (d.weekstring == "201738" && !Prefs::HasKey("FirstUpdateUserInfo"))
        Prefs::SetInt("FirstUpdateUserInfo", 1);
    if (!HasUpdateMedals()) return;
    // A new week: last week's best no longer counts, and last week's final rank gives the medal.
    profile_.ResetWeeklyHighestScore(0);
    RankBadge::Set(false);
    // Asks for the profile's stored week, not the current one. That week moves on only when the
    // listener gets a usable row, so after a failed pull HasUpdateMedals stays true and the next
    // server time tries again.
    PullList(kTag, 0, 1, "", d.weekstring, "", [this](const std::string* t) { UpdateUserInfoListener(t); });
}

TopRunMedal TopRunManager::MedalForRank(int rank) {
    if (rank >= 1 && rank <= 3) return TopRunMedal::Gold;
    if (rank >= 4 && rank <= 10) return TopRunMedal::Silver;
    if (rank >= 11 && rank <= 20) return TopRunMedal::Bronze;
    return TopRunMedal::None;
}

void TopRunManager::UpdateUserInfoListener(const std::string* text) {
    if (!text || HasQuotedStatus(text)) return;
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_array() || j.empty() || !j[0].is_object()) return;
    const auto& row = j[0];
    TopRunData& d = profile_.topRunData();
    // Has to come before the medal is counted, because the service's info overwrites the counts.
    // With 2 golds on both sides and rank 3, this order ends at 3 golds and the reverse at 2.
    if (row.contains("i") && row["i"].is_string()) d.PopulateFromJson(row["i"].get<std::string>());
    // A missing rank becomes 0, for which MedalForRank gives no medal.
    const int rank = row.contains("r") && row["r"].is_number_integer() ? row["r"].get<int>() : 0;
    switch (MedalForRank(rank)) {
    case TopRunMedal::Gold:
        ++d.hasGoldMedal;
        break;
    case TopRunMedal::Silver:
        ++d.hasSliverMedal;
        break;
    case TopRunMedal::Bronze:
        ++d.hasBronzeMedal;
        break;
    case TopRunMedal::None:
        break;
    }
    // Set after PopulateFromJson, whose "w" could put an older week back. This ends the update,
    // since HasUpdateMedals compares against it.
    d.weekstring = DateManager::RankWeekString;
    profile_.TopRunDataHasChanged();
    UpdateUserInfo(d.ToUserInfo(), nullptr);
}

// ---- Pure rules ----

std::optional<std::string> TopRunManager::CutUserInfo(const std::string& text) {
    if (text.find("nick") == std::string::npos) return std::nullopt;
    const size_t k = text.find("=>");
    // The length check keeps the subtraction below from wrapping around. For nick=>"{}"); the size
    // is 12 and k is 4, so 2 characters are taken from index 7, which gives {}.
    if (k == std::string::npos || text.size() < k + 6) return std::nullopt;
    return text.substr(k + 3, text.size() - k - 6);
}

int TopRunManager::MaskScore(int score) {
    // Applying the same XOR twice gives the score back: with the default mask 1000 becomes 22996,
    // and 22996 becomes 1000. Only the low 16 bits change, and the setting has to be the same when
    // storing and when reading.
    const int mask = static_cast<int>(engine::Settings::GetNumber("pendingScoreMask", 0x5A3C)) & 0xFFFF;
    return score ^ mask;
}

// Null text, broken JSON and a status that is no integer all give nullopt. That compares unequal
// to 1, so callers can test the result against 1 directly.
std::optional<int> TopRunManager::StatusOf(const std::string* text) {
    if (!text) return std::nullopt;
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("status") || !j["status"].is_number_integer()) return std::nullopt;
    return j["status"].get<int>();
}

} // namespace game
