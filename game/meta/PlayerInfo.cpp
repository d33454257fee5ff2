#include "game/meta/PlayerInfo.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/platform/Settings.h"
#include "game/meta/FileUtil.h"
#include "game/meta/SaveBinary.h"
#include "game/meta/SaveText.h"

#include <algorithm>

// Sections: instance and settings / construction and fresh profile / saving / loading /
// currencies and scores / power-ups / characters and helmets / missions / reward queue / daily word

namespace game {
namespace {

using Key = PlayerInfo::Key;
namespace st = savetext;

// ---- Instance and settings ----

std::unique_ptr<PlayerInfo>& TheInstance() {
    static std::unique_ptr<PlayerInfo> p;
    return p;
}
const ProfileTables*& TheTables() {
    static const ProfileTables* t = nullptr;
    return t;
}
std::function<int()>& TheBonusSource() {
    static std::function<int()> f;
    return f;
}

// The same text ships as "saveSalt" in Settings/Game.json. It is repeated here only so that a
// missing settings file cannot make every existing save unreadable.
constexpr const char* kDefaultSaveSalt = "Kq7vR2mXw9LpT4sZb8NcF3hJd6YgU1eQa5VtHr0MkPn2WxCjS4o";

} // namespace

PlayerInfo& PlayerInfo::Instance() {
    auto& p = TheInstance();
    if (!p) {
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::RegisterSingletonReset([] { TheInstance().reset(); });
        }
        p = std::make_unique<PlayerInfo>();
    }
    return *p;
}

bool PlayerInfo::Exists() {
    return TheInstance() != nullptr;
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

// ---- Construction and fresh profile ----

PlayerInfo::PlayerInfo() {
    ResetToEmpty();
    Load();
}

PlayerInfo::PlayerInfo(NoLoad) {
    ResetToEmpty();
}

void PlayerInfo::ResetToEmpty() {
    amountOfCoins_ = 0;
    amountOfKeys_ = 0;
    highestScore_ = weeklyHighestScore_ = weeklyHighestScoreTmp_ = 0;
    doubleScore_ = false;
    dailyWord_.clear();
    dailyWordUnlockedMask_.Reset();
    dailyWordExpireTime_ = DateTime{};
    dailyWordPayedOut_ = false;
    dailyWordInRow_ = 0;
    dailyWordLastPayoutDayOfYear_ = 0;
    currentCharacter_ = 0;
    currentHelmet_ = previousHelmet_ = HelmType::normal;
    currentTaskSet_ = -1;
    currentTaskProgress_.clear();
    taskCompletedSum_ = 0;
    lastTaskCompleted_ = -1;
    collectedCharacterTokens_.assign(static_cast<size_t>(engine::EnumCount<CharacterType>()), 0);
    achievementProgress_.assign(kAchievementCount, 0);
    characterThemesUnlocked_.clear();
    characterThemesSeen_.clear();
    lastSelectedThemes_.clear();
    hasCharacterBeenSeen_.clear();
    hasHelmetBeenSeen_.clear();
    helmetUnlockStatus_.clear();
    helmetUserData_ = HelmetUserData{};
    upgradeAmounts_ = {{PropType::helmet, 0},
                       {PropType::headstart2000, 0},
                       {PropType::chest, 0},
                       {PropType::scorebooster, 0}};
    upgradeTiers_ = {{PropType::flypack, 0},
                     {PropType::shield, 0},
                     {PropType::coinmagnet, 0},
                     {PropType::doubleMultiplier, 0}};
    pendingRewards_.clear();
    lastAddedReward_.reset();
    topRunData_ = TopRunData{};
    stats_ = Statistics{};
    tutorialCompleted_ = hasDoubleCoins_ = isSaveMePopupEnabled_ = neverAskForRating_ = false;
    remoteNotificationsEnabled_ = true;
    firstRain_ = hasReceivedFirstMBKey_ = hasReceivedFirstSMBKey_ = false;
    willShowSMBAfterDailyChallenge = false;
    hasShownHelmetPopup_ = hasShownHelmetCustmoizationPopup_ = hasShownKeysPopup_ = false;
    hasShownTask1Popup_ = hasShownTask2Popup_ = hasShownPlayerMenuPopup_ = false;
    hasShownTurboHeadstartIntroductionPopup_ = false;
    shouldShowHelmetPopup_ = shouldShowTask1Popup_ = shouldShowTask2Popup_ = shouldShowPlayerMenuPopup_ =
        false;
    shouldShowDuelsBreadcrumb_ = true;
    amountOfChestesOpened_ = amountOfSuperChestesOpened_ = amountOfMiniChestesOpened_ = 0;
    numberOfRuns_ = numberOfRunsSinceLastGuideline_ = numberOfBreadCrumbsShownOnFrontPage_ = 0;
    numberOfInterstitialsPerDay_ = numberOfInterstitialsPerHour_ = 0;
    unreportedGames_ = lastCharacterSentToServer_ = lastCharacterThemeSentToServer_ = 0;
    dailyInterstitialsTimeLeft_ = hourlyInterstitialsTimeLeft_ = DateTime{};
    firstInstallDate_ = unreportedGamesTimestamp_ = DateTime::MinValue();
    lastVersionRated_.clear();
    lastPlayDate_.clear();
    lastEventItemID_.clear();
    lastEventID_ = 0;
    dirty_ = false;
}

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

void PlayerInfo::TopRunDataHasChanged() {
    dirty_ = true;
    SaveIfDirty();
}

void PlayerInfo::SaveOnQuit() {
    Instance().SaveIfDirty();
}

// ---- Saving ----

std::vector<uint8_t> PlayerInfo::BuildPayload() const {
    SavePayload p;
    p.version = 1;
    auto put = [&p](Key key, std::string value) {
        p.keys.emplace_back(engine::EnumName(key), std::move(value));
    };
    auto i32 = [](int64_t v) { return std::to_string(v); };
    auto b = [](bool v) { return std::string(st::FormatBool(v)); };
    auto date = [](DateTime d) { return d.ToInvariantString(); };

    put(Key::AmountOfCoins, i32(amountOfCoins_));
    put(Key::HighestScore, i32(highestScore_));
    put(Key::DailyWord, dailyWord_);
    put(Key::DailyWordUnlockMask, i32(dailyWordUnlockedMask_.value));
    put(Key::DailyWordExpireTime, date(dailyWordExpireTime_));
    put(Key::DailyWordPayedOut, b(dailyWordPayedOut_));
    put(Key::CurrentCharacter, i32(currentCharacter_));
    put(Key::CurrentMissionSet, i32(currentTaskSet_));
    if (currentTaskSet_ >= 0) put(Key::CurrentMissionSetProgress, st::FormatIntList(currentTaskProgress_));
    put(Key::CollectedCharacterTokens, st::FormatIntList(collectedCharacterTokens_));
    put(Key::AmountOfMysteryBoxesOpened, i32(amountOfChestesOpened_));
    put(Key::TutorialCompleted, b(tutorialCompleted_));
    put(Key::PendingTopRunList, TopRun::ListToString(topRunData_._pendingTopRun));
    put(Key::TopRunWeekString, topRunData_.weekstring);
    put(Key::AchievementProgress, st::FormatIntList(achievementProgress_));
    put(Key::DoubleCoins, b(hasDoubleCoins_));
    put(Key::DailyWordInRow, i32(dailyWordInRow_));
    put(Key::MissionCompletedSum, i32(taskCompletedSum_));
    put(Key::NumberOfRunsSinceLastGuideline, i32(numberOfRunsSinceLastGuideline_));
    put(Key::HasShownHelmetPopup, b(hasShownHelmetPopup_));
    put(Key::WeeklyHighestScore, i32(weeklyHighestScore_));
    put(Key::HasShownPlayerMenuPopup, b(hasShownPlayerMenuPopup_));
    put(Key::ShouldShownPlayerMenuPopup, b(shouldShowPlayerMenuPopup_));
    put(Key::HasShownHelmetCustomizationPopup, b(hasShownHelmetCustmoizationPopup_));
    put(Key::HasShownTurboHeadstartIntroductionPopup, b(hasShownTurboHeadstartIntroductionPopup_));
    put(Key::ShouldShowHelmetPopup, b(shouldShowHelmetPopup_));
    put(Key::ShouldShowDuelsBreadcrumb, b(shouldShowDuelsBreadcrumb_));
    put(Key::HasShownMission1Popup, b(hasShownTask1Popup_));
    put(Key::ShouldShowMission1Popup, b(shouldShowTask1Popup_));
    put(Key::HasShownMission2Popup, b(hasShownTask2Popup_));
    put(Key::ShouldShowMission2Popup, b(shouldShowTask2Popup_));
    put(Key::DailyWordLastPayoutDayOfYear, i32(dailyWordLastPayoutDayOfYear_));
    put(Key::AmountOfSuperMysteryBoxesOpened, i32(amountOfSuperChestesOpened_));
    put(Key::HasHelmetsBeenSeen, st::FormatEnumBoolMap(hasHelmetBeenSeen_));
    put(Key::UnlockedHelmetTypes, st::FormatEnumBoolMap(helmetUnlockStatus_));
    put(Key::CurrentHelmet, engine::EnumName(currentHelmet_));
    put(Key::PreviousHelmet, engine::EnumName(previousHelmet_));
    put(Key::BreadCrumbsShownOnFrontPage, i32(numberOfBreadCrumbsShownOnFrontPage_));
    put(Key::UnreportedGames, i32(unreportedGames_));
    put(Key::UnreportedGamesTimestamp, i32(unreportedGamesTimestamp_.ticks));
    put(Key::HasCharacterBeenSeen, st::FormatEnumBoolMap(hasCharacterBeenSeen_));
    put(Key::NeverAskForRating, b(neverAskForRating_));
    put(Key::LastVersionRated, lastVersionRated_);
    put(Key::Country, topRunData_.country);
    put(Key::AmountOfKeys, i32(amountOfKeys_));
    put(Key::HasFirstMBKey, b(hasReceivedFirstMBKey_));
    put(Key::HasFirstSMBKey, b(hasReceivedFirstSMBKey_));
    put(Key::PendingTopRunBronzeMedal, i32(topRunData_.hasBronzeMedal));
    put(Key::PendingTopRunGoldMedal, i32(topRunData_.hasGoldMedal));
    put(Key::PendingTopRunSliverMedal, i32(topRunData_.hasSliverMedal));
    put(Key::LastPlayDate, lastPlayDate_);
    put(Key::HasShownKeysPopup, b(hasShownKeysPopup_));
    put(Key::CharacterThemesUnlocked, st::FormatEnumIntListMap(characterThemesUnlocked_));
    put(Key::CharacterLastSelectedThemes, st::FormatEnumIntMap(lastSelectedThemes_));
    put(Key::CharacterThemesSeen, st::FormatEnumIntListMap(characterThemesSeen_));
    {
        std::string rewards;
        for (const auto& r : pendingRewards_) {
            if (!rewards.empty()) rewards += ';';
            rewards += r.ToString();
        }
        put(Key::PendingRewards, std::move(rewards));
    }
    put(Key::RemoteNotificationsEnabled, b(remoteNotificationsEnabled_));
    put(Key::LastEventID, i32(lastEventID_));
    put(Key::LastEventItemID, lastEventItemID_);
    put(Key::DailyInterstitialExpireTime, date(dailyInterstitialsTimeLeft_));
    put(Key::HourlyInterstitialExpireTime, date(hourlyInterstitialsTimeLeft_));
    put(Key::NumberOfInterstitialsPerDay, i32(numberOfInterstitialsPerDay_));
    put(Key::NumberOfInterstitialsPerHour, i32(numberOfInterstitialsPerHour_));
    put(Key::IsSaveMePopupEnabled, b(isSaveMePopupEnabled_));
    put(Key::NumberOfRuns, i32(numberOfRuns_));
    put(Key::LastCharacterSentToServer, i32(lastCharacterSentToServer_));
    put(Key::LastCharacterThemeSentToServer, i32(lastCharacterThemeSentToServer_));
    put(Key::FirstRain, b(firstRain_));
    put(Key::FirstInstallDate, date(firstInstallDate_));
    put(Key::Stats, stats_.ToString());
    put(Key::HelmetCustomizationData, helmetUserData_.ToString());
    put(Key::PlayerName, topRunData_.playerName);
    put(Key::AmountOfMiniMysteryBoxesOpened, i32(amountOfMiniChestesOpened_));

    for (const auto& [k, v] : upgradeAmounts_)
        p.upgradeAmounts.emplace_back(engine::EnumName(k), v);
    for (const auto& [k, v] : upgradeTiers_)
        p.upgradeTiers.emplace_back(engine::EnumName(k), v);
    return EncodeSavePayload(p);
}

bool PlayerInfo::Save() {
    const std::vector<uint8_t> payload = BuildPayload();
    const auto result = FileUtil::Save(GetSavePath(), payload, SaveSalt(), kSaveRedundancy, kSaveSlots);
    if (!result.ok) {
        engine::Log::Error("Error saving player info: ", result.error);
        return false;
    }
    dirty_ = false;
    stats_.dirty = false;
    helmetUserData_.dirty = false;
    return true;
}

bool PlayerInfo::SaveIfDirty() {
    if (!dirty()) return false;
    return Save();
}

// ---- Loading ----

void PlayerInfo::Load() {
    const auto payload = FileUtil::Load(GetSavePath(), SaveSalt());
    if (!payload || !ApplyPayload(*payload)) InitNew();
}

bool PlayerInfo::ApplyPayload(const std::vector<uint8_t>& bytes) {
    const auto decoded = DecodeSavePayload(bytes);
    if (!decoded) return false;

    // Upgrade map names are checked before any field changes: a bad one fails the whole load.
    std::vector<std::pair<PropType, int32_t>> amounts, tiers;
    for (auto [src, dst] :
         {std::pair{&decoded->upgradeAmounts, &amounts}, std::pair{&decoded->upgradeTiers, &tiers}})
        for (const auto& [name, value] : *src) {
            const auto type = st::ParseEnumIgnoreCase<PropType>(name);
            if (!type) return false;
            dst->emplace_back(*type, value);
        }

    std::map<Key, std::string> map;
    for (const auto& [name, value] : decoded->keys)
        if (auto key = engine::EnumParse<Key>(name)) map[*key] = value;

    // A malformed pending reward fails the load, so read the queue before anything is changed.
    std::vector<CelebrationReward> rewards;
    if (auto it = map.find(Key::PendingRewards); it != map.end())
        for (std::string_view item : st::Split(it->second, ';')) {
            if (item.empty()) continue;
            CelebrationReward r;
            if (!r.Parse(item)) return false;
            rewards.push_back(r);
        }

    auto text = [&map](Key k) -> const std::string* {
        auto it = map.find(k);
        return it == map.end() ? nullptr : &it->second;
    };
    auto getInt = [&](Key k, int32_t def) {
        const std::string* s = text(k);
        return s ? st::ParseInt32(*s).value_or(def) : def;
    };
    auto getInt64 = [&](Key k, int64_t def) {
        const std::string* s = text(k);
        return s ? st::ParseInt64(*s).value_or(def) : def;
    };
    auto getBool = [&](Key k, bool def) {
        const std::string* s = text(k);
        return s ? st::ParseBool(*s).value_or(def) : def;
    };
    auto getString = [&](Key k, const std::string& def) {
        const std::string* s = text(k);
        return s ? *s : def;
    };
    auto getDate = [&](Key k, DateTime def) {
        const std::string* s = text(k);
        return s ? DateTime::Parse(*s).value_or(def) : def;
    };
    auto getHelm = [&](Key k) {
        const std::string* s = text(k);
        return s ? st::ParseEnumExact<HelmType>(*s).value_or(HelmType::normal) : HelmType::normal;
    };
    const DateTime now = DateTime::UtcNow();
    const std::string empty;

    SetAmountOfCoins(getInt(Key::AmountOfCoins, 0));
    highestScore_ = getInt(Key::HighestScore, 0);
    dailyWord_ = getString(Key::DailyWord, empty);
    dailyWordUnlockedMask_ = engine::IntMask(getInt(Key::DailyWordUnlockMask, 0));
    dailyWordExpireTime_ = getDate(Key::DailyWordExpireTime, now);
    dailyWordPayedOut_ = getBool(Key::DailyWordPayedOut, false);
    currentCharacter_ = getInt(Key::CurrentCharacter, 0);
    currentTaskSet_ = getInt(Key::CurrentMissionSet, -1);
    currentTaskProgress_.clear();
    if (const std::string* s = text(Key::CurrentMissionSetProgress))
        if (auto list = st::ParseIntList(*s)) currentTaskProgress_ = std::move(*list);
    if (const std::string* s = text(Key::CollectedCharacterTokens))
        st::ParseIntListInto(*s, collectedCharacterTokens_);
    else
        std::fill(collectedCharacterTokens_.begin(), collectedCharacterTokens_.end(), 0);
    amountOfChestesOpened_ = getInt(Key::AmountOfMysteryBoxesOpened, 0);
    tutorialCompleted_ = getBool(Key::TutorialCompleted, false);
    topRunData_._pendingTopRun = TopRun::ParseList(getString(Key::PendingTopRunList, empty));
    topRunData_.weekstring = getString(Key::TopRunWeekString, empty);
    if (const std::string* s = text(Key::AchievementProgress))
        st::ParseIntListInto(*s, achievementProgress_);
    else
        std::fill(achievementProgress_.begin(), achievementProgress_.end(), 0);
    hasDoubleCoins_ = getBool(Key::DoubleCoins, false);
    dailyWordInRow_ = getInt(Key::DailyWordInRow, 0);
    taskCompletedSum_ = getInt(Key::MissionCompletedSum, 0);
    numberOfRunsSinceLastGuideline_ = getInt(Key::NumberOfRunsSinceLastGuideline, 0);
    hasShownHelmetPopup_ = getBool(Key::HasShownHelmetPopup, false);
    weeklyHighestScore_ = getInt(Key::WeeklyHighestScore, 0);
    hasShownPlayerMenuPopup_ = getBool(Key::HasShownPlayerMenuPopup, false);
    shouldShowPlayerMenuPopup_ = getBool(Key::ShouldShownPlayerMenuPopup, false);
    hasShownHelmetCustmoizationPopup_ = getBool(Key::HasShownHelmetCustomizationPopup, false);
    hasShownTurboHeadstartIntroductionPopup_ = getBool(Key::HasShownTurboHeadstartIntroductionPopup, false);
    shouldShowHelmetPopup_ = getBool(Key::ShouldShowHelmetPopup, false);
    shouldShowDuelsBreadcrumb_ = getBool(Key::ShouldShowDuelsBreadcrumb, false);
    hasShownTask1Popup_ = getBool(Key::HasShownMission1Popup, false);
    shouldShowTask1Popup_ = getBool(Key::ShouldShowMission1Popup, false);
    hasShownTask2Popup_ = getBool(Key::HasShownMission2Popup, false);
    shouldShowTask2Popup_ = getBool(Key::ShouldShowMission2Popup, false);
    dailyWordLastPayoutDayOfYear_ = getInt(Key::DailyWordLastPayoutDayOfYear, 0);
    amountOfSuperChestesOpened_ = getInt(Key::AmountOfSuperMysteryBoxesOpened, 0);
    hasHelmetBeenSeen_ = st::ParseEnumBoolMap<HelmType>(getString(Key::HasHelmetsBeenSeen, empty));
    helmetUnlockStatus_ = st::ParseEnumBoolMap<HelmType>(getString(Key::UnlockedHelmetTypes, empty));
    currentHelmet_ = getHelm(Key::CurrentHelmet);
    previousHelmet_ = getHelm(Key::PreviousHelmet);
    numberOfBreadCrumbsShownOnFrontPage_ = getInt(Key::BreadCrumbsShownOnFrontPage, 0);
    unreportedGames_ = getInt(Key::UnreportedGames, 0);
    {
        const int64_t ticks = getInt64(Key::UnreportedGamesTimestamp, 0);
        unreportedGamesTimestamp_ = DateTime{ticks >= 0 && ticks <= DateTime::kMaxTicks ? ticks : 0};
    }
    hasCharacterBeenSeen_ = st::ParseEnumBoolMap<CharacterType>(getString(Key::HasCharacterBeenSeen, empty));
    neverAskForRating_ = getBool(Key::NeverAskForRating, false);
    lastVersionRated_ = getString(Key::LastVersionRated, empty);
    topRunData_.country = getString(Key::Country, "CN");
    SetAmountOfKeys(getInt(Key::AmountOfKeys, 5));
    hasReceivedFirstMBKey_ = getBool(Key::HasFirstMBKey, false);
    hasReceivedFirstSMBKey_ = getBool(Key::HasFirstSMBKey, false);
    topRunData_.hasBronzeMedal = getInt(Key::PendingTopRunBronzeMedal, 0);
    topRunData_.hasGoldMedal = getInt(Key::PendingTopRunGoldMedal, 0);
    topRunData_.hasSliverMedal = getInt(Key::PendingTopRunSliverMedal, 0);
    lastPlayDate_ = getString(Key::LastPlayDate, empty);
    hasShownKeysPopup_ = getBool(Key::HasShownKeysPopup, false);
    characterThemesUnlocked_ =
        st::ParseEnumIntListMap<CharacterType>(getString(Key::CharacterThemesUnlocked, empty));
    lastSelectedThemes_ =
        st::ParseEnumIntMap<CharacterType>(getString(Key::CharacterLastSelectedThemes, empty));
    characterThemesSeen_ = st::ParseEnumIntListMap<CharacterType>(getString(Key::CharacterThemesSeen, empty));
    pendingRewards_ = std::move(rewards);
    remoteNotificationsEnabled_ = getBool(Key::RemoteNotificationsEnabled, true);
    lastEventID_ = getInt64(Key::LastEventID, 0);
    lastEventItemID_ = getString(Key::LastEventItemID, empty);
    dailyInterstitialsTimeLeft_ = getDate(Key::DailyInterstitialExpireTime, now.AddSeconds(24 * 3600));
    hourlyInterstitialsTimeLeft_ = getDate(Key::HourlyInterstitialExpireTime, now.AddSeconds(3600));
    numberOfInterstitialsPerDay_ = getInt(Key::NumberOfInterstitialsPerDay, 0);
    numberOfInterstitialsPerHour_ = getInt(Key::NumberOfInterstitialsPerHour, 0);
    isSaveMePopupEnabled_ = getBool(Key::IsSaveMePopupEnabled, tutorialCompleted_);
    numberOfRuns_ = getInt(Key::NumberOfRuns, 0);
    lastCharacterSentToServer_ = getInt(Key::LastCharacterSentToServer, 0);
    lastCharacterThemeSentToServer_ = getInt(Key::LastCharacterThemeSentToServer, 0);
    firstRain_ = getBool(Key::FirstRain, false);
    firstInstallDate_ = getDate(Key::FirstInstallDate, DateTime::MinValue());
    stats_.Parse(getString(Key::Stats, empty));
    stats_.dirty = false;
    helmetUserData_.Parse(getString(Key::HelmetCustomizationData, empty));
    helmetUserData_.dirty = false;
    topRunData_.playerName = getString(Key::PlayerName, empty);
    amountOfMiniChestesOpened_ = getInt(Key::AmountOfMiniMysteryBoxesOpened, 0);

    for (const auto& [type, value] : amounts)
        upgradeAmounts_[type] = value;
    for (const auto& [type, value] : tiers)
        upgradeTiers_[type] = value;

    dirty_ = false;
    return true;
}

// ---- Currencies and scores ----

void PlayerInfo::SetAmountOfCoins(int32_t value) {
    const int32_t v = std::max(value, 0);
    if (v != amountOfCoins_) dirty_ = true;
    amountOfCoins_ = v;
    onCoinsChanged();
}

void PlayerInfo::SetAmountOfKeys(int32_t value) {
    amountOfKeys_ = std::max(value, 0);
    dirty_ = true;
    onKeysChanged();
}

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

void PlayerInfo::ResetHighestScoreTo(int32_t score) {
    if (highestScore_ == score) return;
    highestScore_ = score;
    dirty_ = true;
}

void PlayerInfo::RunCompleted() {
    ++numberOfRuns_;
    ++numberOfRunsSinceLastGuideline_;
    dirty_ = true;
    if (numberOfRuns_ >= 4 && !isSaveMePopupEnabled_) isSaveMePopupEnabled_ = true;
    if (numberOfRunsSinceLastGuideline_ <= 4) return;
    numberOfRunsSinceLastGuideline_ = 0;
    if (!hasShownTask1Popup_) {
        if (rawMultiplier() <= 4) {
            shouldShowTask1Popup_ = true;
            return;
        }
        shouldShowTask1Popup_ = false;
        hasShownTask1Popup_ = true;
    }
    if (!hasShownPlayerMenuPopup_) {
        if (HasThemeUnlockedForCharactersNum() <= 1) {
            shouldShowPlayerMenuPopup_ = true;
        } else {
            shouldShowPlayerMenuPopup_ = false;
            hasShownPlayerMenuPopup_ = true;
        }
    }
}

int PlayerInfo::rawMultiplier() const {
    return std::clamp(currentTaskSet_ + 1, 1, 30);
}

int PlayerInfo::scoreMultiplier() const {
    const auto& bonus = TheBonusSource();
    const int sum = rawMultiplier() + (bonus ? bonus() : 0);
    return doubleScore_ ? sum * 2 : sum;
}

void PlayerInfo::SetDoubleScore(bool on) {
    if (doubleScore_ == on) return;
    doubleScore_ = on;
    onScoreMultiplierChanged();
}

// ---- Power-ups ----

int32_t PlayerInfo::GetUpgradeAmount(PropType type) const {
    auto it = upgradeAmounts_.find(type);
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
    upgradeAmounts_[type] += amount;
    dirty_ = true;
    onPowerupAmountChanged();
}

void PlayerInfo::UseUpgrade(PropType type) {
    if (!IsConsumable(type)) return;
    upgradeAmounts_[type] -= 1;
    dirty_ = true;
    onPowerupAmountChanged();
}

int32_t PlayerInfo::GetCurrentTier(PropType type) const {
    auto it = upgradeTiers_.find(type);
    return it == upgradeTiers_.end() ? 0 : it->second;
}

void PlayerInfo::IncreasePowerupTier(PropType type) {
    if (!IsTiered(type)) {
        engine::Log::Error("Trying to increase tier for a non-tiered upgrade");
        return;
    }
    upgradeTiers_[type] += 1;
    dirty_ = true;
}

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
    const int i = static_cast<int>(character);
    return i >= 0 && i < static_cast<int>(collectedCharacterTokens_.size()) ? i : -1;
}

void PlayerInfo::CollectSymbol(CharacterType character, int32_t amount) {
    const int i = SymbolIndex(character);
    if (i < 0) return;
    collectedCharacterTokens_[i] += amount;
    dirty_ = true;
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
    return entry && GetCollectedSymbols(character) < entry->price;
}

void PlayerInfo::UnlockTheme(CharacterType character, int32_t index) {
    auto& list = characterThemesUnlocked_[character];
    if (std::find(list.begin(), list.end(), index) != list.end()) return;
    list.push_back(index);
    dirty_ = true;
    OnCharacterOutfitUnlocked(character);
}

bool PlayerInfo::IsThemeUnlockedForCharacter(CharacterType character, int32_t index) const {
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
    return outfits >= it->second ? it->second : 0;
}

int32_t PlayerInfo::currentThemeIndex() const {
    return GetIndexForLastSelectedTheme(static_cast<CharacterType>(currentCharacter_));
}
void PlayerInfo::SetCurrentThemeIndex(int32_t index) {
    SetLastSelectedTheme(static_cast<CharacterType>(currentCharacter_), index);
}

int PlayerInfo::HasThemeUnlockedForCharactersNum() const {
    int n = 0;
    for (const auto& [c, list] : characterThemesUnlocked_)
        n += static_cast<int>(list.size());
    for (CharacterType c : engine::EnumValues<CharacterType>())
        if (IsCollectionComplete(c)) ++n;
    return n;
}

std::vector<std::vector<int32_t>> PlayerInfo::CanCharactersPursed(int& sum) const {
    using U = ProfileTables::UnlockType;
    std::vector<std::vector<int32_t>> out(6);
    sum = 0;
    const ProfileTables* t = tables();
    if (!t) return out;
    auto affordable = [this](const ProfileTables::PriceInfo& p) {
        return (p.unlockType == U::coins && amountOfCoins_ >= p.price) ||
               (p.unlockType == U::keys && amountOfKeys_ >= p.price);
    };
    for (int i = 0; i < 6; ++i) {
        const auto c = static_cast<CharacterType>(i);
        if (IsCollectionComplete(c)) {
            const int outfits = t->OutfitCount(c);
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

void PlayerInfo::UnlockTheme(HelmType helm, ThemeIdentifier theme) {
    helmetUserData_.SetThemeOwned(helm, theme, true);
}

// ---- Missions ----

void PlayerInfo::InitCurrentTaskSet(int32_t taskSet, int32_t taskCount, bool resetProgress) {
    if (taskSet == currentTaskSet_) return;
    currentTaskSet_ = taskSet;
    if (resetProgress) currentTaskProgress_.assign(static_cast<size_t>(std::max(taskCount, 0)), 0);
    dirty_ = true;
    onScoreMultiplierChanged();
}

int32_t PlayerInfo::GetCurrentTaskProgress(int32_t task) const {
    if (task < 0 || task >= static_cast<int32_t>(currentTaskProgress_.size())) return 0;
    return currentTaskProgress_[task];
}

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

int32_t PlayerInfo::taskCompletedSum() {
    if (taskCompletedSum_ == 0) taskCompletedSum_ = currentTaskSet_ + 1;
    return taskCompletedSum_;
}

void PlayerInfo::SetTaskCompletedSum(int32_t value) {
    if (taskCompletedSum_ == value) return;
    taskCompletedSum_ = value;
    dirty_ = true;
}

// ---- Reward queue ----

void PlayerInfo::AddPendingReward(const CelebrationReward& reward) {
    lastAddedReward_ = reward;
    for (const auto& r : pendingRewards_)
        if (r.Uid == reward.Uid) return;
    auto at = std::find_if(pendingRewards_.begin(), pendingRewards_.end(), [](const CelebrationReward& r) {
        return r.origin == CelebrationRewardOrigin::NewHighScore;
    });
    pendingRewards_.insert(at, reward);
    dirty_ = true;
}

void PlayerInfo::RemovePendingReward(const CelebrationReward& reward) {
    auto it = std::find_if(pendingRewards_.begin(), pendingRewards_.end(),
                           [&](const CelebrationReward& r) { return r.Uid == reward.Uid; });
    if (it == pendingRewards_.end() && (reward.origin == CelebrationRewardOrigin::Chest ||
                                        reward.origin == CelebrationRewardOrigin::SuperChest))
        it = std::find_if(pendingRewards_.begin(), pendingRewards_.end(),
                          [&](const CelebrationReward& r) { return r.origin == reward.origin; });
    if (it == pendingRewards_.end()) return;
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
    dailyWord_ = std::move(word);
    dailyWordUnlockedMask_ = mask;
    dailyWordExpireTime_ = expireTime;
    dirty_ = true;
}

void PlayerInfo::SetDailyWordUnlockedMask(engine::IntMask mask) {
    if (dailyWordUnlockedMask_ == mask) return;
    dailyWordUnlockedMask_ = mask;
    dirty_ = true;
}

void PlayerInfo::SetDailyWordInRow(int32_t value) {
    if (dailyWordInRow_ != value) dirty_ = true;
    dailyWordInRow_ = value;
    OnDailyWordInRowChanged();
}

} // namespace game
