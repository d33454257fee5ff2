/*
 * Keeps the player's progress in memory and moves it to and from the save file. One table of
 * fields drives resetting, writing and reading, while the two upgrade maps are carried beside it
 * because they are stored as separate lists. Creating the instance resets every member, then
 * either applies the saved payload or sets up a new profile. After that, setters change memory,
 * mark the profile dirty and often raise an event; the disk is touched only by Save and by the
 * methods that lead to it. Price tables, the multiplier bonus and the mission tasks come from
 * outside and may be absent, so code using them checks first.
 */
#include "game/meta/PlayerInfo.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/platform/Settings.h"
#include "game/meta/DailyWord.h"
#include "game/meta/FileUtil.h"
#include "game/meta/RewardManager.h"
#include "game/meta/SaveBinary.h"
#include "game/meta/SaveText.h"

#include <algorithm>

// Sections: instance and settings / the saved keys / construction and fresh profile / saving / loading /
// currencies and scores / power-ups / characters and helmets / missions / reward queue / daily word

namespace game {
namespace {

using Key = PlayerInfo::Key;
namespace st = savetext;

// ---- Instance and settings ----

std::unique_ptr<PlayerInfo>& ThePlayerInfo() {
    // A static inside a function is built on first use, so code that runs during start-up can't
    // meet it before it exists.
    static std::unique_ptr<PlayerInfo> p;
    return p;
}
// Returns the pointer itself by reference so that SetTables can replace it. The profile does not
// own the tables: whoever sets them must keep them alive or set null first.
const ProfileTables*& TheTables() {
    static const ProfileTables* t = nullptr;
    return t;
}
std::function<int()>& TheBonusSource() {
    static std::function<int()> f;
    return f;
}
std::vector<std::string>& TheSaveErrors() {
    static std::vector<std::string> errors;
    // The initialiser of a static runs once, so the reset that empties the list is registered a
    // single time however often the list is asked for.
    static const bool registered = [] {
        engine::RegisterSingletonReset([] { errors.clear(); });
        return true;
    }();
    (void)registered;
    return errors;
}
// The first 20 failures are kept and later ones are only logged, so a disk that stays full can't
// grow the list without end.
constexpr size_t kSaveErrorsKept = 20;

// The same text ships as "saveSalt" in Settings/Game.json. It is repeated here only so that a
// missing settings file cannot make every existing save unreadable.
constexpr const char* kDefaultSaveSalt = "Kq7vR2mXw9LpT4sZb8NcF3hJd6YgU1eQa5VtHr0MkPn2WxCjS4o";

} // namespace

// The flag is apart from the pointer because a singleton reset destroys the profile and the next
// call builds another; without it each rebuild would register one more reset. References taken
// before a reset are dead afterwards. The pointer is filled only once the constructor has
// returned, so nothing that runs during loading may call Instance(): it would start a second
// construction.
PlayerInfo& PlayerInfo::Instance() {
    auto& p = ThePlayerInfo();
    if (!p) {
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::RegisterSingletonReset([] { ThePlayerInfo().reset(); });
        }
        p = std::make_unique<PlayerInfo>();
    }
    return *p;
}

// Asks without creating: Instance() would build the profile and read the disk just to answer.
bool PlayerInfo::Exists() {
    return ThePlayerInfo() != nullptr;
}

std::string PlayerInfo::GetSavePath() {
    return engine::Resources::SaveDir() + "/playerdata";
}

std::string PlayerInfo::SaveSalt() {
    return engine::Settings::GetString("saveSalt", kDefaultSaveSalt);
}

void PlayerInfo::SetTables(const ProfileTables* tables) {
    TheTables() = tables;
}
const ProfileTables* PlayerInfo::tables() {
    return TheTables();
}
void PlayerInfo::SetMultiplierBonusSource(std::function<int()> source) {
    TheBonusSource() = std::move(source);
}

// ---- The saved keys ----

namespace {

// Codecs: Write gives a value's text; Read replaces the value when the text parses and leaves it
// (holding the key's value when missing) when it does not. The forms are in docs/save-format.md.
namespace codec {
struct Int32 {
    using T = int32_t;
    static std::string Write(T v) { return std::to_string(v); }
    static void Read(std::string_view s, T& v) { v = st::ParseInt32(s).value_or(v); }
};
struct Int64 {
    using T = int64_t;
    static std::string Write(T v) { return std::to_string(v); }
    static void Read(std::string_view s, T& v) { v = st::ParseInt64(s).value_or(v); }
};
struct Bool {
    using T = bool;
    static std::string Write(T v) { return st::FormatBool(v); }
    static void Read(std::string_view s, T& v) { v = st::ParseBool(s).value_or(v); }
};
struct Text {
    using T = std::string;
    static std::string Write(const T& v) { return v; }
    // Every text is accepted, the empty one included, so the key's missing value counts only when
    // the key is absent.
    static void Read(std::string_view s, T& v) { v = s; }
};
struct Date {
    using T = DateTime;
    static std::string Write(T v) { return v.ToInvariantString(); }
    static void Read(std::string_view s, T& v) { v = DateTime::Parse(s).value_or(v); }
};
/// A date as its 100 ns ticks; a count outside the calendar reads as ticks 0.
struct Ticks {
    using T = DateTime;
    static std::string Write(T v) { return std::to_string(v.ticks); }
    static void Read(std::string_view s, T& v) {
        // Two kinds of bad text end differently: one that is no number keeps the value already
        // there, while a number out of range, such as -5, becomes ticks 0.
        if (const auto t = st::ParseInt64(s)) v = DateTime{*t >= 0 && *t <= DateTime::kMaxTicks ? *t : 0};
    }
};
struct Mask {
    using T = engine::IntMask;
    static std::string Write(T v) { return std::to_string(v.value); }
    static void Read(std::string_view s, T& v) {
        if (const auto i = st::ParseInt32(s)) v = engine::IntMask(*i);
    }
};
struct Helm {
    using T = HelmType;
    static std::string Write(T v) { return std::string(engine::EnumName(v)); }
    static void Read(std::string_view s, T& v) { v = st::ParseEnumExact<HelmType>(s).value_or(v); }
};
struct IntList {
    using T = std::vector<int32_t>;
    static std::string Write(const T& v) { return st::FormatIntList(v); }
    static void Read(std::string_view s, T& v) {
        if (auto list = st::ParseIntList(s)) v = std::move(*list);
    }
};
/// Into an array of fixed length: zeroed, then the first entries copied.
struct FixedIntList {
    using T = std::vector<int32_t>;
    static std::string Write(const T& v) { return st::FormatIntList(v); }
    static void Read(std::string_view s, T& v) { st::ParseIntListInto(s, v); }
};
template <class E> struct EnumBoolMap {
    using T = std::map<E, bool>;
    static std::string Write(const T& v) { return st::FormatEnumBoolMap(v); }
    // The whole map is replaced by what the text holds; entries from before the load do not
    // survive.
    static void Read(std::string_view s, T& v) { v = st::ParseEnumBoolMap<E>(s); }
};
template <class E> struct EnumIntMap {
    using T = std::map<E, int32_t>;
    static std::string Write(const T& v) { return st::FormatEnumIntMap(v); }
    static void Read(std::string_view s, T& v) { v = st::ParseEnumIntMap<E>(s); }
};
template <class E> struct EnumIntListMap {
    using T = std::map<E, std::vector<int32_t>>;
    static std::string Write(const T& v) { return st::FormatEnumIntListMap(v); }
    static void Read(std::string_view s, T& v) { v = st::ParseEnumIntListMap<E>(s); }
};
struct TopRuns {
    using T = std::vector<TopRun>;
    static std::string Write(const T& v) { return TopRun::ListToString(v); }
    static void Read(std::string_view s, T& v) { v = TopRun::ParseList(s); }
};
/// The reward queue. A malformed reward fails the whole load, so Valid runs before anything changes.
struct Rewards {
    using T = std::vector<CelebrationReward>;
    static std::string Write(const T& v) {
        std::string out;
        for (const auto& r : v) {
            // The separator goes only between items, so two rewards give "a;b" and an empty queue
            // gives the empty text.
            if (!out.empty()) out += ';';
            out += r.ToString();
        }
        return out;
    }
    // With a null target this only checks. Empty items are skipped, so the empty text and a
    // trailing ';' are valid; the first malformed reward ends the parse with false.
    static bool Parse(std::string_view s, T* out) {
        for (std::string_view item : st::Split(s, ';')) {
            if (item.empty()) continue;
            CelebrationReward r;
            if (!r.Parse(item)) return false;
            if (out) out->push_back(r);
        }
        return true;
    }
    static bool Valid(std::string_view s) { return Parse(s, nullptr); }
    static void Read(std::string_view s, T& v) {
        v.clear();
        // The result can be ignored, since ApplyPayload has already run Valid on this same text.
        Parse(s, &v);
    }
};
/// Objects that read their own text in place (a missing key reads as the empty text), so whatever
/// listens to them stays connected across a load.
template <class O> struct InPlace {
    using T = O;
    // Only the presence of this member is looked at, by the InPlaceCodec concept; its value plays
    // no part.
    static constexpr bool kInPlace = true;
    static std::string Write(const T& v) { return v.ToString(); }
    static void Read(std::string_view s, T& v) {
        v.Parse(s);
        // Reading a file is not a change worth saving, so the mark is cleared as Save clears it
        // after a write.
        v.dirty = false;
    }
};
} // namespace codec

// The time is taken once for a whole load, so all the defaults that count from now agree with each
// other.
struct LoadContext {
    DateTime now;
};

template <class C>
concept InPlaceCodec = requires {
    C::kInPlace;
};
// A codec opts in to the check before loading simply by having a Valid function; fields of other
// codecs leave the check empty.
template <class C>
concept ValidatedCodec = requires(std::string_view s) {
    C::Valid(s);
};

} // namespace

/// One saved key: its member, how its text is written and read, and its value when a file lacks
/// it or holds text that does not parse. The fresh value is the member's initialiser in the header.
struct PlayerInfo::Schema {
    // The functions hide each codec's type, so fields of different types can stand in one list and
    // be handled by the same loops.
    struct Field {
        Key key;
        std::function<std::optional<std::string>(const PlayerInfo&)> write; // nullopt: left out
        std::function<void(PlayerInfo&, const std::string* text, const LoadContext&)> read;
        std::function<void(PlayerInfo&, PlayerInfo& fresh)> reset;
        std::function<bool(const std::string& text)> valid; // empty: every text loads
    };

    /// `Access` returns the member of a profile by reference. `missing` is a value or a function of
    /// (profile being loaded, context); `store`, when given, takes the loaded value instead of a
    /// plain assignment (to clamp or notify); `when` leaves the key out of saves while false.
    template <class C, class Access, class Missing = typename C::T, class Store = std::nullptr_t,
              class When = std::nullptr_t>
    static Field Make(Key key, Access member, Missing missing = {}, Store store = nullptr,
                      When when = nullptr) {
        using T = typename C::T;
        Field f;
        f.key = key;
        // Captured by copy as a whole: which of them a field uses depends on its options.
        f.write = [=](const PlayerInfo& p) -> std::optional<std::string> {
            // Only read here; the accessors are shared with loading, hence non-const.
            PlayerInfo& q = const_cast<PlayerInfo&>(p);
            // A null option can't be called, so the test must be compiled out when it isn't given.
            // Returning nothing here makes BuildPayload leave the key out of the file.
            if constexpr (!std::is_same_v<When, std::nullptr_t>)
                if (!when(p)) return std::nullopt;
            return C::Write(member(q));
        };
        f.read = [=](PlayerInfo& p, const std::string* text, const LoadContext& ctx) {
            if constexpr (InPlaceCodec<C>) {
                // The object is never replaced, and a missing value or store function given for
                // such a field would not be used.
                C::Read(text ? std::string_view(*text) : std::string_view(), member(p));
            } else {
                T value;
                if constexpr (std::is_invocable_v<Missing, const PlayerInfo&, const LoadContext&>)
                    value = missing(p, ctx);
                else
                    value = missing;
                // The default is in place before the text is read, so bad text falls back to it.
                // For AmountOfKeys, whose default is 5, "12" gives 12, while "abc" and a missing
                // key both give 5.
                if (text) C::Read(*text, value);
                if constexpr (std::is_same_v<Store, std::nullptr_t>)
                    member(p) = std::move(value);
                else
                    store(p, std::move(value));
            }
        };
        // Assigns straight to the member, not through the store function, so a reset raises none
        // of the events a setter would.
        f.reset = [member](PlayerInfo& p, PlayerInfo& fresh) { member(p) = member(fresh); };
        if constexpr (ValidatedCodec<C>) f.valid = [](const std::string& text) { return C::Valid(text); };
        return f;
    }

    /// In the order of the keys, which is the order they are written in.
    static const std::vector<Field>& Fields();
};

// The return type must be a reference: a plain auto would hand back a copy, and loading would then
// assign to a temporary. The lambdas are written inside a nested class, which lets them reach the
// profile's private members.
#define RW_MEMBER(expr)                                                                                      \
    [](PlayerInfo & p) -> auto& {                                                                            \
        return p.expr;                                                                                       \
    }

const std::vector<PlayerInfo::Schema::Field>& PlayerInfo::Schema::Fields() {
    using namespace codec;
    using S = Schema;
    // Built once and shared by resetting, saving and loading. The order matters on loading too,
    // because a missing value may be computed from a member read by an earlier field. Coins and
    // keys load through their setters, which clamp them and tell listeners. Mission progress is
    // written only while a mission set is chosen, that is, while its number is 0 or more.
    static const std::vector<Field> fields = {
        S::Make<Int32>(Key::AmountOfCoins, RW_MEMBER(amountOfCoins_), 0,
                       [](PlayerInfo& p, int32_t v) { p.SetAmountOfCoins(v); }),
        S::Make<Int32>(Key::HighestScore, RW_MEMBER(highestScore_)),
        S::Make<Text>(Key::DailyWord, RW_MEMBER(dailyWord_)),
        S::Make<Mask>(Key::DailyWordUnlockMask, RW_MEMBER(dailyWordUnlockedMask_)),
        S::Make<Date>(Key::DailyWordExpireTime, RW_MEMBER(dailyWordExpireTime_),
                      [](const PlayerInfo&, const LoadContext& c) { return c.now; }),
        S::Make<Bool>(Key::DailyWordPayedOut, RW_MEMBER(dailyWordPayedOut_)),
        S::Make<Int32>(Key::CurrentCharacter, RW_MEMBER(currentCharacter_)),
        S::Make<Int32>(Key::CurrentMissionSet, RW_MEMBER(currentTaskSet_), -1),
        S::Make<IntList>(Key::CurrentMissionSetProgress, RW_MEMBER(currentTaskProgress_),
                         std::vector<int32_t>{}, nullptr,
                         [](const PlayerInfo& p) { return p.currentTaskSet_ >= 0; }),
        S::Make<FixedIntList>(Key::CollectedCharacterTokens, RW_MEMBER(collectedCharacterTokens_),
                              [](const PlayerInfo& p, const LoadContext&) {
                                  return std::vector<int32_t>(p.collectedCharacterTokens_.size(), 0);
                              }),
        S::Make<Int32>(Key::AmountOfMysteryBoxesOpened, RW_MEMBER(amountOfChestesOpened_)),
        S::Make<Bool>(Key::TutorialCompleted, RW_MEMBER(tutorialCompleted_)),
        S::Make<TopRuns>(Key::PendingTopRunList, RW_MEMBER(topRunData_._pendingTopRun)),
        S::Make<Text>(Key::TopRunWeekString, RW_MEMBER(topRunData_.weekstring)),
        S::Make<FixedIntList>(Key::AchievementProgress, RW_MEMBER(achievementProgress_),
                              [](const PlayerInfo& p, const LoadContext&) {
                                  return std::vector<int32_t>(p.achievementProgress_.size(), 0);
                              }),
        S::Make<Bool>(Key::DoubleCoins, RW_MEMBER(hasDoubleCoins_)),
        S::Make<Int32>(Key::DailyWordInRow, RW_MEMBER(dailyWordInRow_)),
        S::Make<Int32>(Key::MissionCompletedSum, RW_MEMBER(taskCompletedSum_)),
        S::Make<Int32>(Key::NumberOfRunsSinceLastGuideline, RW_MEMBER(numberOfRunsSinceLastGuideline_)),
        S::Make<Bool>(Key::HasShownHelmetPopup, RW_MEMBER(hasShownHelmetPopup_)),
        S::Make<Int32>(Key::WeeklyHighestScore, RW_MEMBER(weeklyHighestScore_)),
        S::Make<Bool>(Key::HasShownPlayerMenuPopup, RW_MEMBER(hasShownPlayerMenuPopup_)),
        S::Make<Bool>(Key::ShouldShownPlayerMenuPopup, RW_MEMBER(shouldShowPlayerMenuPopup_)),
        S::Make<Bool>(Key::HasShownHelmetCustomizationPopup, RW_MEMBER(hasShownHelmetCustmoizationPopup_)),
        S::Make<Bool>(Key::HasShownTurboHeadstartIntroductionPopup,
                      RW_MEMBER(hasShownTurboHeadstartIntroductionPopup_)),
        S::Make<Bool>(Key::ShouldShowHelmetPopup, RW_MEMBER(shouldShowHelmetPopup_)),
        // Fresh profiles show it (the initialiser is true); files without the key do not.
        S::Make<Bool>(Key::ShouldShowDuelsBreadcrumb, RW_MEMBER(shouldShowDuelsBreadcrumb_), false),
        S::Make<Bool>(Key::HasShownMission1Popup, RW_MEMBER(hasShownTask1Popup_)),
        S::Make<Bool>(Key::ShouldShowMission1Popup, RW_MEMBER(shouldShowTask1Popup_)),
        S::Make<Bool>(Key::HasShownMission2Popup, RW_MEMBER(hasShownTask2Popup_)),
        S::Make<Bool>(Key::ShouldShowMission2Popup, RW_MEMBER(shouldShowTask2Popup_)),
        S::Make<Int32>(Key::DailyWordLastPayoutDayOfYear, RW_MEMBER(dailyWordLastPayoutDayOfYear_)),
        S::Make<Int32>(Key::AmountOfSuperMysteryBoxesOpened, RW_MEMBER(amountOfSuperChestesOpened_)),
        S::Make<EnumBoolMap<HelmType>>(Key::HasHelmetsBeenSeen, RW_MEMBER(hasHelmetBeenSeen_)),
        S::Make<EnumBoolMap<HelmType>>(Key::UnlockedHelmetTypes, RW_MEMBER(helmetUnlockStatus_)),
        S::Make<Helm>(Key::CurrentHelmet, RW_MEMBER(currentHelmet_), HelmType::normal),
        S::Make<Helm>(Key::PreviousHelmet, RW_MEMBER(previousHelmet_), HelmType::normal),
        S::Make<Int32>(Key::BreadCrumbsShownOnFrontPage, RW_MEMBER(numberOfBreadCrumbsShownOnFrontPage_)),
        S::Make<Int32>(Key::UnreportedGames, RW_MEMBER(unreportedGames_)),
        S::Make<Ticks>(Key::UnreportedGamesTimestamp, RW_MEMBER(unreportedGamesTimestamp_),
                       DateTime::MinValue()),
        S::Make<EnumBoolMap<CharacterType>>(Key::HasCharacterBeenSeen, RW_MEMBER(hasCharacterBeenSeen_)),
        S::Make<Bool>(Key::NeverAskForRating, RW_MEMBER(neverAskForRating_)),
        S::Make<Text>(Key::LastVersionRated, RW_MEMBER(lastVersionRated_)),
        S::Make<Text>(Key::Country, RW_MEMBER(topRunData_.country), std::string("CN")),
        S::Make<Int32>(Key::AmountOfKeys, RW_MEMBER(amountOfKeys_), 5,
                       [](PlayerInfo& p, int32_t v) { p.SetAmountOfKeys(v); }),
        S::Make<Bool>(Key::HasFirstMBKey, RW_MEMBER(hasReceivedFirstMBKey_)),
        S::Make<Bool>(Key::HasFirstSMBKey, RW_MEMBER(hasReceivedFirstSMBKey_)),
        S::Make<Int32>(Key::PendingTopRunBronzeMedal, RW_MEMBER(topRunData_.hasBronzeMedal)),
        S::Make<Int32>(Key::PendingTopRunGoldMedal, RW_MEMBER(topRunData_.hasGoldMedal)),
        S::Make<Int32>(Key::PendingTopRunSliverMedal, RW_MEMBER(topRunData_.hasSliverMedal)),
        S::Make<Text>(Key::LastPlayDate, RW_MEMBER(lastPlayDate_)),
        S::Make<Bool>(Key::HasShownKeysPopup, RW_MEMBER(hasShownKeysPopup_)),
        S::Make<EnumIntListMap<CharacterType>>(Key::CharacterThemesUnlocked,
                                               RW_MEMBER(characterThemesUnlocked_)),
        S::Make<EnumIntMap<CharacterType>>(Key::CharacterLastSelectedThemes, RW_MEMBER(lastSelectedThemes_)),
        S::Make<EnumIntListMap<CharacterType>>(Key::CharacterThemesSeen, RW_MEMBER(characterThemesSeen_)),
        S::Make<Rewards>(Key::PendingRewards, RW_MEMBER(pendingRewards_)),
        S::Make<Bool>(Key::RemoteNotificationsEnabled, RW_MEMBER(remoteNotificationsEnabled_), true),
        S::Make<Int64>(Key::LastEventID, RW_MEMBER(lastEventID_)),
        S::Make<Text>(Key::LastEventItemID, RW_MEMBER(lastEventItemID_)),
        S::Make<Date>(Key::DailyInterstitialExpireTime, RW_MEMBER(dailyInterstitialsTimeLeft_),
                      [](const PlayerInfo&, const LoadContext& c) { return c.now.AddSeconds(24 * 3600); }),
        S::Make<Date>(Key::HourlyInterstitialExpireTime, RW_MEMBER(hourlyInterstitialsTimeLeft_),
                      [](const PlayerInfo&, const LoadContext& c) { return c.now.AddSeconds(3600); }),
        S::Make<Int32>(Key::NumberOfInterstitialsPerDay, RW_MEMBER(numberOfInterstitialsPerDay_)),
        S::Make<Int32>(Key::NumberOfInterstitialsPerHour, RW_MEMBER(numberOfInterstitialsPerHour_)),
        // Follows the TutorialCompleted just read (an earlier key, so already loaded).
        S::Make<Bool>(Key::IsSaveMePopupEnabled, RW_MEMBER(isSaveMePopupEnabled_),
                      [](const PlayerInfo& p, const LoadContext&) { return p.tutorialCompleted_; }),
        S::Make<Int32>(Key::NumberOfRuns, RW_MEMBER(numberOfRuns_)),
        S::Make<Int32>(Key::LastCharacterSentToServer, RW_MEMBER(lastCharacterSentToServer_)),
        S::Make<Int32>(Key::LastCharacterThemeSentToServer, RW_MEMBER(lastCharacterThemeSentToServer_)),
        S::Make<Bool>(Key::FirstRain, RW_MEMBER(firstRain_)),
        S::Make<Date>(Key::FirstInstallDate, RW_MEMBER(firstInstallDate_), DateTime::MinValue()),
        S::Make<InPlace<Statistics>>(Key::Stats, RW_MEMBER(stats_)),
        S::Make<InPlace<HelmetUserData>>(Key::HelmetCustomizationData, RW_MEMBER(helmetUserData_)),
        S::Make<Text>(Key::PlayerName, RW_MEMBER(topRunData_.playerName)),
        S::Make<Int32>(Key::AmountOfMiniMysteryBoxesOpened, RW_MEMBER(amountOfMiniChestesOpened_)),
    };
    return fields;
}

#undef RW_MEMBER

// ---- Construction and fresh profile ----

PlayerInfo::PlayerInfo() {
    // The reset comes first because a successful load fills in only what the file covers; members
    // that are not saved and upgrades the file lacks keep the values set here.
    ResetToEmpty();
    Load();
}

// For a profile that must not touch the disk: it holds the fresh values and is not dirty.
PlayerInfo::PlayerInfo(NoLoad) {
    ResetToEmpty();
}

// The fresh object is made with the Initialisers constructor because the default one calls this
// method and would recurse without end.
void PlayerInfo::ResetToEmpty() {
    // A fresh object holds every initialiser (and a newly generated leaderboard identity).
    PlayerInfo fresh{Initialisers{}};
    for (const Schema::Field& f : Schema::Fields())
        f.reset(*this, fresh);
    // State that is not a saved key.
    topRunData_ = std::move(fresh.topRunData_);
    upgradeAmounts_ = fresh.upgradeAmounts_;
    upgradeTiers_ = fresh.upgradeTiers_;
    weeklyHighestScoreTmp_ = fresh.weeklyHighestScoreTmp_;
    doubleScore_ = fresh.doubleScore_;
    lastTaskCompleted_ = fresh.lastTaskCompleted_;
    lastAddedReward_.reset();
    willShowSMBAfterDailyChallenge = false;
    dirty_ = false;
}

// Adds to the reset what depends on the clock or should be announced: 3 helmets in stock, no
// coins, 5 keys and the time limits counted from now. The reset clears the dirty flag, so it is
// set again at the end and the next SaveIfDirty writes the new profile.
void PlayerInfo::InitNew() {
    ResetToEmpty();
    const DateTime now = DateTime::UtcNow();
    upgradeAmounts_[PropType::helmet] = 3;
    dailyWordExpireTime_ = now;
    dailyInterstitialsTimeLeft_ = now.AddSeconds(24 * 3600);
    hourlyInterstitialsTimeLeft_ = now.AddSeconds(3600);
    firstInstallDate_ = DateTime::MinValue();
    SetAmountOfCoins(0);
    SetAmountOfKeys(5);
    dirty_ = true;
}

// Setting the flag first means the save is attempted every time, whether or not anything else had
// changed.
void PlayerInfo::TopRunDataHasChanged() {
    dirty_ = true;
    SaveIfDirty();
}

const std::vector<std::string>& PlayerInfo::saveErrors() {
    return TheSaveErrors();
}

void PlayerInfo::SaveOnQuit() {
    Instance().SaveIfDirty();
}

// ---- Saving ----

std::vector<uint8_t> PlayerInfo::BuildPayload() const {
    // Keys and upgrades are stored under their enumerator names, not their numbers. Reordering an
    // enumeration is therefore harmless to existing files, but renaming an entry is not: a key
    // under its old name is ignored on loading, and an upgrade name that no longer parses rejects
    // the whole file.
    SavePayload p;
    p.version = 1;
    const auto& fields = Schema::Fields();
    p.keys.reserve(fields.size());
    for (const Schema::Field& f : fields)
        if (auto text = f.write(*this)) p.keys.emplace_back(engine::EnumName(f.key), std::move(*text));
    for (const auto& [k, v] : upgradeAmounts_)
        p.upgradeAmounts.emplace_back(engine::EnumName(k), v);
    for (const auto& [k, v] : upgradeTiers_)
        p.upgradeTiers.emplace_back(engine::EnumName(k), v);
    return EncodeSavePayload(p);
}

bool PlayerInfo::Save() {
    const std::vector<uint8_t> payload = BuildPayload();
    // The salt must be the one Load will use, which is why both take it from SaveSalt().
    const auto result = FileUtil::Save(GetSavePath(), payload, SaveSalt(), kSaveRedundancy, kSaveSlots);
    if (!result.ok) {
        engine::Log::Error("Error saving player info: ", result.error);
        // Kept for the run report: a profile that cannot be written is lost progress.
        if (TheSaveErrors().size() < kSaveErrorsKept) TheSaveErrors().push_back(result.error);
        return false;
    }
    // The flags fall only after a successful write, so after a failure the profile stays dirty and
    // the next SaveIfDirty tries again. The statistics and the helmet data carry flags of their
    // own, which have to be cleared along with the profile's.
    dirty_ = false;
    stats_.dirty = false;
    helmetUserData_.dirty = false;
    return true;
}

// False means either that there was nothing to save or that the write failed; saveErrors() helps
// tell the two apart.
bool PlayerInfo::SaveIfDirty() {
    if (!dirty()) return false;
    return Save();
}

// ---- Loading ----

void PlayerInfo::Load() {
    std::string error;
    const auto payload = FileUtil::Load(GetSavePath(), SaveSalt(), &error);
    // The payload is applied only if the file could be read. A missing file, an unreadable one and
    // one whose contents are rejected all end in a new profile.
    const bool applied = payload && ApplyPayload(*payload);
    if (!applied) InitNew();
    // One line a start-up: what came back from the disk, for support and the kill test's checks.
    std::string pending;
    // Lists the ids of the queued rewards, so ids 7 and 12 appear as "7,12".
    for (const CelebrationReward& r : pendingRewards_)
        pending += (pending.empty() ? "" : ",") + std::to_string(r.Uid);
    // The error text is compared by its beginning only. A first start has no file and is normal,
    // so it is logged as information; any other reason for starting anew is a warning, as saved
    // progress did not come back.
    if (applied)
        engine::Log::Info("Profile: loaded, coins ", amountOfCoins_, ", best ", highestScore_, ", pending [",
                          pending, "]");
    else if (!payload && error.rfind("File not found", 0) == 0)
        engine::Log::Info("Profile: new (no saved profile)");
    else
        engine::Log::Warning("Profile: new, the saved one could not be read (",
                             payload ? "its fields do not parse" : error, ")");
}

// Works in two stages: first everything that can reject the file is checked, then the members are
// changed. Every false return lies in the first stage, so a rejected file leaves the profile as it
// was and Load can start a new one. A new check that can fail belongs before the first field is
// read.
bool PlayerInfo::ApplyPayload(const std::vector<uint8_t>& bytes) {
    const auto decoded = DecodeSavePayload(bytes);
    if (!decoded) return false;

    // Upgrade map names are checked before any field changes: a bad one fails the whole load.
    std::vector<std::pair<PropType, int32_t>> amounts, tiers;
    // Both upgrade lists go through the same check, each into its own list of parsed types, and
    // are held there until the fields have been read.
    for (auto [src, dst] :
         {std::pair{&decoded->upgradeAmounts, &amounts}, std::pair{&decoded->upgradeTiers, &tiers}})
        for (const auto& [name, value] : *src) {
            const auto type = st::ParseEnumIgnoreCase<PropType>(name);
            if (!type) return false;
            dst->emplace_back(*type, value);
        }

    std::map<Key, std::string> map;
    // Unknown names are dropped without an error, so a file with keys this table lacks still
    // loads. If a name occurs twice, the later value wins.
    for (const auto& [name, value] : decoded->keys)
        if (auto key = engine::EnumParse<Key>(name)) map[*key] = value;
    // A null result means the key is absent, which the readers treat differently from a key with
    // empty text.
    auto text = [&map](Key k) -> const std::string* {
        auto it = map.find(k);
        return it == map.end() ? nullptr : &it->second;
    };

    const auto& fields = Schema::Fields();
    // Keys whose bad text fails the load (the reward queue) are checked before anything changes.
    for (const Schema::Field& f : fields)
        if (const std::string* s = f.valid ? text(f.key) : nullptr; s && !f.valid(*s)) return false;

    const LoadContext ctx{DateTime::UtcNow()};
    // Every field is read, including those the file lacks, because that is how an absent key gets
    // its missing value.
    for (const Schema::Field& f : fields)
        f.read(*this, text(f.key), ctx);

    // Only the upgrades named in the file are set; the others keep what the reset before loading
    // gave them.
    for (const auto& [type, value] : amounts)
        upgradeAmounts_[type] = value;
    for (const auto& [type, value] : tiers)
        upgradeTiers_[type] = value;

    // Setters used while reading mark the profile dirty, so the flag is cleared last; otherwise
    // every start would be followed by a needless save.
    dirty_ = false;
    return true;
}

// ---- Currencies and scores ----

void PlayerInfo::SetAmountOfCoins(int32_t value) {
    // A negative amount becomes 0, so spending too much can't leave a debt. The event is raised
    // even if the amount stays the same, which lets listeners refresh after a load.
    const int32_t v = std::max(value, 0);
    if (v != amountOfCoins_) dirty_ = true;
    amountOfCoins_ = v;
    onCoinsChanged();
}

// Clamps at 0 as the coins do, but marks the profile dirty on every call, even when the number
// does not change.
void PlayerInfo::SetAmountOfKeys(int32_t value) {
    amountOfKeys_ = std::max(value, 0);
    dirty_ = true;
    onKeysChanged();
}

// One score feeds two records. The best score only rises, while the weekly candidate takes the
// latest score that is within the limit, even a lower one: after a best of 500, a run of 300
// within the limit leaves the best at 500 and makes the candidate 300. A score above the limit
// leaves the candidate alone.
void PlayerInfo::SetHighestScore(int32_t score) {
    if (score > highestScore_) {
        highestScore_ = score;
        dirty_ = true;
    }
    if (score <= kWeeklyCandidateLimit) {
        weeklyHighestScoreTmp_ = score;
        dirty_ = true;
    }
}

void PlayerInfo::SetWeeklyHighestScoreValue(int32_t score) {
    if (weeklyHighestScore_ != score) dirty_ = true;
    weeklyHighestScore_ = score;
}

// Moves the candidate into the weekly best if it is higher, then clears it so the same run can't
// count again. The candidate is not a saved key, so this has to happen in the session that set the
// score.
void PlayerInfo::SetWeeklyHighestScore() {
    if (weeklyHighestScore_ < weeklyHighestScoreTmp_) {
        weeklyHighestScore_ = weeklyHighestScoreTmp_;
        dirty_ = true;
    }
    weeklyHighestScoreTmp_ = 0;
}

void PlayerInfo::ResetWeeklyHighestScore(int32_t score) {
    if (weeklyHighestScore_ == score) return;
    weeklyHighestScore_ = score;
    dirty_ = true;
}

// Unlike SetHighestScore this may lower the record.
void PlayerInfo::ResetHighestScoreTo(int32_t score) {
    if (highestScore_ == score) return;
    highestScore_ = score;
    dirty_ = true;
}

void PlayerInfo::RunCompleted() {
    ++numberOfRuns_;
    ++numberOfRunsSinceLastGuideline_;
    dirty_ = true;
    // From the fourth completed run on, the popup is enabled whatever the tutorial state was, and
    // nothing here turns it off again.
    if (numberOfRuns_ >= 4 && !isSaveMePopupEnabled_) isSaveMePopupEnabled_ = true;
    // The counter goes from 1 to 4 without effect; the fifth run passes this line and starts the
    // count anew, so the prompts below are considered once every five runs.
    if (numberOfRunsSinceLastGuideline_ <= 4) return;
    numberOfRunsSinceLastGuideline_ = 0;
    if (!hasShownTask1Popup_) {
        // A multiplier up to 4 means the player is still in one of the first mission sets (number
        // 3 or lower). The return keeps the two prompts apart: the player menu is not considered
        // while this one is being asked for.
        if (rawMultiplier() <= 4) {
            shouldShowTask1Popup_ = true;
            return;
        }
        shouldShowTask1Popup_ = false;
        hasShownTask1Popup_ = true;
    }
    if (!hasShownPlayerMenuPopup_) {
        // The count includes completed characters as well as themes, so a player who owns just one
        // free character and no theme has 1 and still gets the prompt.
        if (HasThemeUnlockedForCharactersNum() <= 1) {
            shouldShowPlayerMenuPopup_ = true;
        } else {
            shouldShowPlayerMenuPopup_ = false;
            hasShownPlayerMenuPopup_ = true;
        }
    }
}

// The mission set counts from 0, with -1 for none: -1 and 0 both give 1, set 4 gives 5, and
// anything from set 29 up stays at 30.
int PlayerInfo::rawMultiplier() const {
    return std::clamp(currentTaskSet_ + 1, 1, 30);
}

// The bonus is added before doubling, so double score doubles it as well: set 4 with a bonus of 2
// gives 7, or 14 when doubled. Without a bonus source the bonus is 0.
int PlayerInfo::scoreMultiplier() const {
    const auto& bonus = TheBonusSource();
    const int sum = rawMultiplier() + (bonus ? bonus() : 0);
    return doubleScore_ ? sum * 2 : sum;
}

void PlayerInfo::SetDoubleScore(bool on) {
    if (doubleScore_ == on) return;
    // Double score is not a saved key, so the profile is not marked dirty.
    doubleScore_ = on;
    onScoreMultiplierChanged();
}

// ---- Power-ups ----

int32_t PlayerInfo::GetUpgradeAmount(PropType type) const {
    auto it = upgradeAmounts_.find(type);
    // A type with no entry is taken for one that isn't counted, which is a caller's mistake and is
    // logged. A consumable with none left has an entry holding 0.
    if (it == upgradeAmounts_.end()) {
        engine::Log::Error("GetUpgradeAmount called for a non-consumable: ", engine::EnumName(type));
        return 0;
    }
    return it->second;
}

void PlayerInfo::IncreaseUpgradeAmount(PropType type, int32_t amount) {
    if (!IsConsumable(type)) {
        engine::Log::Error("Trying to increase upgrade amount for a non-consumable");
        return;
    }
    // A type without an entry starts from 0 here, so the first increase also creates it.
    upgradeAmounts_[type] += amount;
    dirty_ = true;
    onPowerupAmountChanged();
}

// Takes one from the count with no lower limit, so the caller must know that at least one is left.
// Other types are ignored without a log line.
void PlayerInfo::UseUpgrade(PropType type) {
    if (!IsConsumable(type)) return;
    upgradeAmounts_[type] -= 1;
    dirty_ = true;
    onPowerupAmountChanged();
}

// No entry is the normal state of an upgrade never bought, so unlike the amounts it gives tier 0
// without an error.
int32_t PlayerInfo::GetCurrentTier(PropType type) const {
    auto it = upgradeTiers_.find(type);
    return it == upgradeTiers_.end() ? 0 : it->second;
}

void PlayerInfo::IncreasePowerupTier(PropType type) {
    if (!IsTiered(type)) {
        engine::Log::Error("Trying to increase tier for a non-tiered upgrade");
        return;
    }
    // There is no upper limit here; the caller has to stop at the last tier the tables know.
    upgradeTiers_[type] += 1;
    dirty_ = true;
}

// A result of 0 can mean missing tables or a type and tier the tables give no duration for, so
// callers can't tell a missing entry from a real zero.
float PlayerInfo::GetPowerupDuration(PropType type) const {
    const ProfileTables* t = tables();
    return t ? t->UpgradeDuration(type, GetCurrentTier(type)).value_or(0.0f) : 0.0f;
}
float PlayerInfo::GetPowerupSpeed(PropType type) const {
    const ProfileTables* t = tables();
    return t ? t->UpgradeSpeed(type).value_or(0.0f) : 0.0f;
}
float PlayerInfo::GetPowerupLandSpeed(PropType type) const {
    const ProfileTables* t = tables();
    return t ? t->UpgradeLandSpeed(type).value_or(0.0f) : 0.0f;
}

// ---- Characters and helmets ----

int PlayerInfo::SymbolIndex(CharacterType character) const {
    // The character's number is its place in the token list. Every access goes through this check,
    // and -1 tells the callers to do nothing or report 0.
    const int i = static_cast<int>(character);
    return i >= 0 && i < static_cast<int>(collectedCharacterTokens_.size()) ? i : -1;
}

void PlayerInfo::CollectSymbol(CharacterType character, int32_t amount) {
    const int i = SymbolIndex(character);
    if (i < 0) return;
    collectedCharacterTokens_[i] += amount;
    dirty_ = true;
    // Raised after the count has changed, so a listener that asks for the collected amount gets
    // the new one.
    OnSymbolCollected(character);
}

void PlayerInfo::DecreaseSymbol(CharacterType character, int32_t amount) {
    const int i = SymbolIndex(character);
    if (i < 0) return;
    collectedCharacterTokens_[i] = std::max(collectedCharacterTokens_[i] - amount, 0);
}

int32_t PlayerInfo::GetCollectedSymbols(CharacterType character) const {
    const int i = SymbolIndex(character);
    return i < 0 ? 0 : collectedCharacterTokens_[i];
}

// Free characters are complete without any tokens. Every other kind is measured by tokens against
// its price, including those priced in coins or keys. An unknown character, or missing tables,
// counts as incomplete.
bool PlayerInfo::IsCollectionComplete(CharacterType character) const {
    const ProfileTables* t = tables();
    const auto entry = t ? t->Character(character) : std::nullopt;
    if (!entry) return false;
    if (entry->unlockType == ProfileTables::UnlockType::free) return true;
    return GetCollectedSymbols(character) >= entry->price;
}

bool PlayerInfo::IsSymbolUseful(CharacterType character) const {
    const ProfileTables* t = tables();
    const auto entry = t ? t->Character(character) : std::nullopt;
    // Tokens help only while the count is below the price: with a price of 50, a count of 49 gives
    // true and 50 gives false.
    return entry && GetCollectedSymbols(character) < entry->price;
}

void PlayerInfo::UnlockTheme(CharacterType character, int32_t index) {
    auto& list = characterThemesUnlocked_[character];
    // A theme is listed once, and a repeated unlock raises no event. The duplicate check also
    // matters to the theme count, which adds up the lengths of these lists.
    if (std::find(list.begin(), list.end(), index) != list.end()) return;
    list.push_back(index);
    dirty_ = true;
    OnCharacterOutfitUnlocked(character);
}

bool PlayerInfo::IsThemeUnlockedForCharacter(CharacterType character, int32_t index) const {
    // Index 0 is the outfit a character starts with; it counts as unlocked without ever being
    // stored.
    if (index == 0) return true;
    auto it = characterThemesUnlocked_.find(character);
    return it != characterThemesUnlocked_.end() &&
           std::find(it->second.begin(), it->second.end(), index) != it->second.end();
}

void PlayerInfo::ThemeSeen(CharacterType character, int32_t index) {
    characterThemesSeen_[character].push_back(index);
    dirty_ = true;
}

bool PlayerInfo::IsThemeSeenForCharacter(CharacterType character, int32_t index) const {
    if (index == 0) return false;
    auto it = characterThemesSeen_.find(character);
    return it != characterThemesSeen_.end() &&
           std::find(it->second.begin(), it->second.end(), index) != it->second.end();
}

// Index 0 is stored as no entry at all, so choosing the first outfit just removes the old choice.
// Negative indexes end the same way.
void PlayerInfo::SetLastSelectedTheme(CharacterType character, int32_t index) {
    lastSelectedThemes_.erase(character);
    if (index >= 1) lastSelectedThemes_[character] = index;
    dirty_ = true;
}

int32_t PlayerInfo::GetIndexForLastSelectedTheme(CharacterType character) const {
    auto it = lastSelectedThemes_.find(character);
    if (it == lastSelectedThemes_.end()) return 0;
    const ProfileTables* t = tables();
    const int outfits = t ? t->OutfitCount(character) : 0;
    // A choice beyond the character's outfits falls back to 0, so a saved 4 with only 3 outfits
    // gives 0. The saved value is left as it is. Without tables the number of outfits is 0, which
    // also gives 0.
    return outfits >= it->second ? it->second : 0;
}

int32_t PlayerInfo::currentThemeIndex() const {
    return GetIndexForLastSelectedTheme(static_cast<CharacterType>(currentCharacter_));
}
void PlayerInfo::SetCurrentThemeIndex(int32_t index) {
    SetLastSelectedTheme(static_cast<CharacterType>(currentCharacter_), index);
}

// Adds up two things: every unlocked theme of every character and every character whose collection
// is complete. Two themes and one complete character give 3.
int PlayerInfo::HasThemeUnlockedForCharactersNum() const {
    int n = 0;
    for (const auto& [c, list] : characterThemesUnlocked_)
        n += static_cast<int>(list.size());
    for (CharacterType c : engine::EnumValues<CharacterType>())
        if (IsCollectionComplete(c)) ++n;
    return n;
}

// Lists what the player could buy right now, in one list for each of six characters, and counts
// the entries in sum. A 0 stands for the character itself; an outfit is written as its index plus
// 1, so outfit 1 appears as 2. Without tables the result is still six lists, all empty, and the
// sum is 0.
std::vector<std::vector<int32_t>> PlayerInfo::CanCharactersPursed(int& sum) const {
    using U = ProfileTables::UnlockType;
    std::vector<std::vector<int32_t>> out(6);
    sum = 0;
    const ProfileTables* t = tables();
    if (!t) return out;
    // Each item is compared with the full balance on its own: with 100 coins, two items at 80 both
    // count. Prices in anything but coins or keys are never affordable here.
    auto affordable = [this](const ProfileTables::PriceInfo& p) {
        return (p.unlockType == U::coins && amountOfCoins_ >= p.price) ||
               (p.unlockType == U::keys && amountOfKeys_ >= p.price);
    };
    for (int i = 0; i < 6; ++i) {
        const auto c = static_cast<CharacterType>(i);
        // A character is either complete, and then only its locked outfits are offered, or
        // incomplete, and then only the character itself. One list therefore never mixes 0 with
        // outfit entries.
        if (IsCollectionComplete(c)) {
            const int outfits = t->OutfitCount(c);
            // Outfits on sale start at index 1, as index 0 comes with the character.
            for (int index = 1; index <= outfits; ++index) {
                if (IsThemeUnlockedForCharacter(c, index)) continue;
                const auto outfit = t->Outfit(c, index);
                if (outfit && affordable(*outfit)) {
                    ++sum;
                    out[i].push_back(index + 1);
                }
            }
        } else if (const auto entry = t->Character(c); entry && affordable(*entry)) {
            ++sum;
            out[i].push_back(0);
        }
    }
    return out;
}

void PlayerInfo::MarkCharacterAsSeen(CharacterType character) {
    // emplace leaves an existing entry untouched, so the test below covers both a new entry and
    // one stored as false. A character already seen does not make the profile dirty.
    auto [it, added] = hasCharacterBeenSeen_.emplace(character, true);
    if (added || !it->second) {
        it->second = true;
        dirty_ = true;
    }
}

bool PlayerInfo::HasCharacterBeenSeen(CharacterType character) const {
    auto it = hasCharacterBeenSeen_.find(character);
    return it != hasCharacterBeenSeen_.end() && it->second;
}

void PlayerInfo::UnlockHelmet(HelmType helm) {
    helmetUnlockStatus_[helm] = true;
    OnHelmUnlocked(helm);
    dirty_ = true;
}

void PlayerInfo::LockHelm(HelmType helm) {
    auto it = helmetUnlockStatus_.find(helm);
    // A helmet that was never unlocked gets no entry, since a missing one already counts as
    // locked.
    if (it == helmetUnlockStatus_.end()) return;
    it->second = false;
    dirty_ = true;
}

void PlayerInfo::MarkHelmetAsSeen(HelmType helm) {
    hasHelmetBeenSeen_[helm] = true;
    dirty_ = true;
}

bool PlayerInfo::IsHelmetUnlocked(HelmType helm) const {
    auto it = helmetUnlockStatus_.find(helm);
    return it != helmetUnlockStatus_.end() && it->second;
}

bool PlayerInfo::HasHelmetBeenSeen(HelmType helm) const {
    auto it = hasHelmetBeenSeen_.find(helm);
    return it != hasHelmetBeenSeen_.end() && it->second;
}

void PlayerInfo::SetCurrentHelmet(HelmType helm) {
    // Choosing the same helmet again is no change and causes no save.
    if (currentHelmet_ == helm) return;
    currentHelmet_ = helm;
    dirty_ = true;
}

void PlayerInfo::SetPreviousHelmet(HelmType helm) {
    if (previousHelmet_ == helm) return;
    previousHelmet_ = helm;
    dirty_ = true;
}

// The change goes into the helmet data, which has its own dirty flag, so the profile's flag is not
// touched here.
void PlayerInfo::UnlockTheme(HelmType helm, ThemeIdentifier theme) {
    helmetUserData_.SetThemeOwned(helm, theme, true);
}

// ---- Missions ----

void PlayerInfo::InitCurrentTaskSet(int32_t taskSet, int32_t taskCount, bool resetProgress) {
    // Naming the current set again does nothing, which protects its progress from being wiped by a
    // repeated call.
    if (taskSet == currentTaskSet_) return;
    currentTaskSet_ = taskSet;
    // A negative task count gives an empty list. Without the reset the old counters stay and
    // belong to the new set from now on.
    if (resetProgress) currentTaskProgress_.assign(static_cast<size_t>(std::max(taskCount, 0)), 0);
    dirty_ = true;
    // The multiplier is derived from the set number, so listeners are told only after that number
    // has changed.
    onScoreMultiplierChanged();
}

int32_t PlayerInfo::GetCurrentTaskProgress(int32_t task) const {
    if (task < 0 || task >= static_cast<int32_t>(currentTaskProgress_.size())) return 0;
    return currentTaskProgress_[task];
}

// True is returned only by the step that reaches the target, so completion can be handled once:
// with a target of 3, four calls from 0 give false, false, true and false. A task outside the list
// is ignored.
bool PlayerInfo::IncrementCurrentTaskProgress(int32_t task, int32_t target) {
    if (task < 0 || task >= static_cast<int32_t>(currentTaskProgress_.size())) return false;
    int32_t& p = currentTaskProgress_[task];
    if (p >= target) return false;
    ++p;
    dirty_ = true;
    return p == target;
}

void PlayerInfo::SetCurrentTaskProgress(int32_t task, int32_t progress) {
    if (task < 0) return;
    // A set initialised without a progress array still gets one when a counter is written.
    if (task >= static_cast<int32_t>(currentTaskProgress_.size())) currentTaskProgress_.resize(task + 1, 0);
    if (currentTaskProgress_[task] == progress) return;
    currentTaskProgress_[task] = progress;
    dirty_ = true;
}

// A stored 0 means the sum was never recorded, and it is then derived from the mission set: set 3
// gives 4, and no set (-1) gives 0.
int32_t PlayerInfo::taskCompletedSum() const {
    return taskCompletedSum_ == 0 ? currentTaskSet_ + 1 : taskCompletedSum_;
}

void PlayerInfo::SetTaskCompletedSum(int32_t value) {
    if (taskCompletedSum_ == value) return;
    taskCompletedSum_ = value;
    dirty_ = true;
}

// ---- Reward queue ----

void PlayerInfo::AddPendingReward(const CelebrationReward& reward) {
    // Remembered before the duplicate check, so it names the reward last offered even if that one
    // was already queued.
    lastAddedReward_ = reward;
    for (const auto& r : pendingRewards_)
        if (r.Uid == reward.Uid) return;
    // Rewards for a new high score stay at the end of the queue: others go in before the first of
    // them. With A and a high score H waiting, adding B gives A, B, H. If there is none, the
    // search ends at the end of the list and the reward is appended.
    auto at = std::find_if(pendingRewards_.begin(), pendingRewards_.end(), [](const CelebrationReward& r) {
        return r.origin == CelebrationRewardOrigin::NewHighScore;
    });
    pendingRewards_.insert(at, reward);
    dirty_ = true;
}

void PlayerInfo::RemovePendingReward(const CelebrationReward& reward) {
    auto it = std::find_if(pendingRewards_.begin(), pendingRewards_.end(),
                           [&](const CelebrationReward& r) { return r.Uid == reward.Uid; });
    // A chest whose id isn't in the queue may still match by kind: the first waiting chest of the
    // same origin is taken instead. Rewards of other origins must match by id.
    if (it == pendingRewards_.end() && (reward.origin == CelebrationRewardOrigin::Chest ||
                                        reward.origin == CelebrationRewardOrigin::SuperChest))
        it = std::find_if(pendingRewards_.begin(), pendingRewards_.end(),
                          [&](const CelebrationReward& r) { return r.origin == reward.origin; });
    if (it == pendingRewards_.end()) return;
    // Read before erasing, because the iterator is invalid afterwards. It is taken from the
    // queue's entry and not from the argument, since after the match by origin the two ids can
    // differ.
    const int64_t uid = it->Uid;
    pendingRewards_.erase(it);
    if (lastAddedReward_ && lastAddedReward_->Uid == uid) lastAddedReward_.reset();
    dirty_ = true;
}

void PlayerInfo::SetPendingRewards(std::vector<CelebrationReward> rewards) {
    pendingRewards_ = std::move(rewards);
    dirty_ = true;
}

// ---- Daily word ----

void PlayerInfo::SetDailyWordState(std::string word, engine::IntMask mask, DateTime expireTime) {
    // Stores all three values as given and raises no event; the payout state is left alone.
    dailyWord_ = std::move(word);
    dailyWordUnlockedMask_ = mask;
    dailyWordExpireTime_ = expireTime;
    dirty_ = true;
}

void PlayerInfo::InitDailyWord(const std::string& word, int32_t secondsLeft) {
    // Setting the same word again keeps the letters found and the payout state, so only a new word
    // starts from nothing. Clearing the payout mark here is what lets the new word be paid.
    if (word != dailyWord_) {
        dailyWord_ = word;
        dailyWordUnlockedMask_ = engine::IntMask{};
        SetDailyWordPayedOut(false);
        dirty_ = true;
    }
    const DateTime expiry = DateTime::UtcNow().AddSeconds(secondsLeft);
    if (expiry != dailyWordExpireTime_) {
        dailyWordExpireTime_ = expiry;
        dirty_ = true;
    }
    // Raised on every call, even when neither the word nor its end has changed.
    OnDailyWordSet();
}

void PlayerInfo::SetDailyWordUnlockedMask(engine::IntMask mask) {
    if (dailyWordUnlockedMask_ == mask) return;
    dailyWordUnlockedMask_ = mask;
    dirty_ = true;
}

// Gives the first letter still missing, or 0 when the word is empty or complete. With "CAT" and
// only bit 0 set it returns 'A'. Letters are taken in order, so the last one is asked for only
// after all the others.
char16_t PlayerInfo::GetNewDailyLetter() const {
    // The mask has 32 bits: later letters of a longer word are never asked for.
    const size_t n = std::min<size_t>(dailyWord_.size(), 32);
    for (size_t i = 0; i < n; ++i)
        if (!dailyWordUnlockedMask_.IsSet(static_cast<int>(i)))
            return static_cast<char16_t>(static_cast<unsigned char>(dailyWord_[i]));
    return 0;
}

double PlayerInfo::dailyWordTimeLeft(DateTime now) const {
    return dailyWordExpireTime_.SecondsSince(now);
}

void PlayerInfo::PickedupLetter(char16_t letter) {
    const size_t n = std::min<size_t>(dailyWord_.size(), 32);
    for (size_t i = 0; i < n; ++i) {
        const int bit = static_cast<int>(i);
        // The comparison uses the same widening as GetNewDailyLetter, so a letter handed out there
        // is recognised here.
        if (static_cast<unsigned char>(dailyWord_[i]) != letter || dailyWordUnlockedMask_.IsSet(bit))
            continue;
        dailyWordUnlockedMask_.Set(bit);
        dirty_ = true;
        OnPickedUpLetter();
        // One pickup fills one place: in "BOOK" the first O sets bit 1 and the second needs
        // another pickup to set bit 2.
        break;
    }
    // Checked whether or not this letter was wanted: a word completed before a failed payout
    // (none so far) is still paid the next time any letter is taken.
    if (isDailyWordComplete() && !dailyWordPayedOut_) PayOutDailyWord();
}

bool PlayerInfo::isDailyWordComplete() const {
    // Without this test the loop would find nothing missing in an empty word, and the next letter
    // picked up would pay it out.
    if (dailyWord_.empty()) return false;
    const size_t n = std::min<size_t>(dailyWord_.size(), 32);
    for (size_t i = 0; i < n; ++i)
        if (!dailyWordUnlockedMask_.IsSet(static_cast<int>(i))) return false;
    return true;
}

// Compares the day of the year on which the current word ends with the day recorded at the last
// payout. With day 40 now, a payout on day 40 or 39 keeps the streak, and only the first sets
// mostRecentIsToday; a payout on day 38 gives 0. Across New Year, day 1 continues from 365 or 366.
int PlayerInfo::GetDailyWordDaysInARow(bool& mostRecentIsToday) const {
    const int d = dailyWordExpireTime_.DayOfYear();
    const int p = dailyWordLastPayoutDayOfYear_;
    mostRecentIsToday = p == d;
    if (p == d) return dailyWordInRow_;
    if (p == d - 1 || (d == 1 && p >= 365)) return dailyWordInRow_;
    return 0;
}

void PlayerInfo::CheckIfWeShouldRemoveProgressForDailyQuestInRow() {
    bool today = false;
    // The mission counter for days in a row is dropped as soon as the streak reads 0; without
    // mission tasks there is nothing to drop.
    if (GetDailyWordDaysInARow(today) == 0 && tasks_)
        tasks_->RemoveProgressForThis(TaskTarget::DailyQuestInRow);
}

void PlayerInfo::PayOutDailyWord() {
    bool today = false;
    // The streak has to be read before today's payout day is stored. The other way round, the days
    // would always match and a broken streak would go on counting.
    const int inRow = GetDailyWordDaysInARow(today) + 1;
    SetDailyWordLastPayoutDayOfYear(dailyWordExpireTime_.DayOfYear());
    SetDailyWordInRow(inRow);
    if (tasks_) {
        tasks_->PlayerDidThis(TaskTarget::DailyQuests, 1, -1);
        tasks_->PlayerDidThis(TaskTarget::DailyQuestInRow, 1, -1);
    }
    // Rewards are numbered from 0, so the first day of a streak asks for reward 0.
    const DailyWord::DailyWordReward reward = DailyWord::GetRewardForDay(inRow - 1);
    bool paid = false;
    switch (reward.type) {
    case DailyWordRewardType::Coins:
        // An amount below 1 changes nothing and leaves paid false, so no payout is announced.
        if (reward.Amount >= 1) {
            engine::Log::Info("Coins granted: ", reward.Amount, " daily word");
            // The sum is made in 64 bits and then cut to the 32-bit maximum: 2147483600 coins plus
            // 100 give 2147483647 instead of overflowing.
            SetAmountOfCoins(
                static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{amountOfCoins_} + reward.Amount)));
            paid = true;
        }
        break;
    case DailyWordRewardType::Keys:
        if (reward.Amount >= 1) {
            SetAmountOfKeys(
                static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{amountOfKeys_} + reward.Amount)));
            paid = true;
        }
        break;
    case DailyWordRewardType::Chest:
        // A chest is handed over for later opening and its contents are not added here. Any chest
        // type other than Normal is given as a SuperChest.
        RewardManager::AddRewardToUnlock(reward.mysteryBoxType == ChestType::Normal
                                             ? CelebrationRewardOrigin::Chest
                                             : CelebrationRewardOrigin::SuperChest);
        willShowSMBAfterDailyChallenge = true;
        paid = true;
        break;
    default:
        engine::Log::Error("PlayerInfo Unhandled DailyWordRewardType: ", static_cast<int>(reward.type));
        break;
    }
    // Set on every path, even when nothing was granted, so PickedupLetter does not pay the same
    // word again.
    SetDailyWordPayedOut(true);
    dirty_ = true;
    // Raised last, so listeners find the new balance, the streak and the payout mark already in
    // place.
    if (paid) OnDailyWordPaidOut.Invoke(reward);
}

void PlayerInfo::SetDailyWordInRow(int32_t value) {
    if (dailyWordInRow_ != value) dirty_ = true;
    dailyWordInRow_ = value;
    // Raised on every call, even if the number stays the same; only a real change marks the
    // profile dirty.
    OnDailyWordInRowChanged();
}

} // namespace game
