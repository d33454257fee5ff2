#pragma once
// The one persistent profile: currencies, best scores, characters, outfits and helmets, power-up
// stocks and tiers, missions, the daily word's state, the reward queue, the leaderboard identity,
// lifetime statistics, hint flags and ad pacing. Every change goes through here and marks the
// profile dirty; callers write it at natural points with SaveIfDirty(). It is the only writer of
// the save file ("playerdata.<slot>" in the save directory, see docs/save-format.md).
//
// Sections: access and persistence / currencies and scores / power-ups / characters, outfits and
// helmets / missions / reward queue / simple properties / state.

#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "engine/core/IntMask.h"
#include "game/common/CatalogueTypes.h"
#include "game/common/ITasksManager.h"
#include "game/common/PropType.h"
#include "game/meta/CelebrationReward.h"
#include "game/meta/DateTime.h"
#include "game/meta/HelmetUserData.h"
#include "game/meta/ProfileTables.h"
#include "game/meta/Statistics.h"
#include "game/meta/TopRunData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

// Getter `name()` and a setter that marks the profile dirty when the value changes.
#define RW_PROFILE_PROPERTY(Type, name, Setter)                                                              \
public:                                                                                                      \
    const Type& name() const {                                                                               \
        return name##_;                                                                                      \
    }                                                                                                        \
    void Setter(const Type& value) {                                                                         \
        if (!(name##_ == value)) {                                                                           \
            name##_ = value;                                                                                 \
            dirty_ = true;                                                                                   \
        }                                                                                                    \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    Type name##_

class PlayerInfo {
public:
    /// The save file's keys, stored by member name (the numbers are never written). 41 is reserved.
    RW_ENUM_NESTED(Key, AmountOfCoins = 0, HighestScore = 1, DailyWord = 2, DailyWordUnlockMask = 3,
                   DailyWordExpireTime = 4, DailyWordPayedOut = 5, CurrentCharacter = 6,
                   CurrentMissionSet = 7, CurrentMissionSetProgress = 8, CollectedCharacterTokens = 9,
                   AmountOfMysteryBoxesOpened = 10, TutorialCompleted = 11, PendingTopRunList = 12,
                   TopRunWeekString = 13, UnlockedTrophies = 14, AchievementProgress = 15, DoubleCoins = 16,
                   DailyWordInRow = 17, MissionCompletedSum = 18, NumberOfRunsSinceLastGuideline = 19,
                   HasShownHelmetPopup = 20, WeeklyHighestScore = 21, HasShownPlayerMenuPopup = 22,
                   ShouldShownPlayerMenuPopup = 23, HasShownHelmetCustomizationPopup = 24,
                   HasShownTurboHeadstartIntroductionPopup = 25, ShouldShowHelmetPopup = 26,
                   ShouldShowDuelsBreadcrumb = 27, HasShownMission1Popup = 28, ShouldShowMission1Popup = 29,
                   HasShownMission2Popup = 30, ShouldShowMission2Popup = 31,
                   DailyWordLastPayoutDayOfYear = 32, AmountOfSuperMysteryBoxesOpened = 33,
                   HasHelmetsBeenSeen = 34, UnlockedHelmetTypes = 35, CurrentHelmet = 36, PreviousHelmet = 37,
                   BreadCrumbsShownOnFrontPage = 38, UnreportedGames = 39, UnreportedGamesTimestamp = 40,
                   HasCharacterBeenSeen = 42, NeverAskForRating = 43, LastVersionRated = 44, Country = 45,
                   AmountOfKeys = 46, HasFirstMBKey = 47, HasFirstSMBKey = 48, PendingTopRunBronzeMedal = 49,
                   PendingTopRunGoldMedal = 50, PendingTopRunSliverMedal = 51, LastPlayDate = 52,
                   HasShownKeysPopup = 53, CharacterThemesUnlocked = 54, CharacterLastSelectedThemes = 55,
                   CharacterThemesSeen = 56, PendingRewards = 57, RemoteNotificationsEnabled = 58,
                   LastEventID = 59, LastEventItemID = 60, DailyInterstitialExpireTime = 61,
                   HourlyInterstitialExpireTime = 62, NumberOfInterstitialsPerDay = 63,
                   NumberOfInterstitialsPerHour = 64, IsSaveMePopupEnabled = 65, NumberOfRuns = 66,
                   LastCharacterSentToServer = 67, LastCharacterThemeSentToServer = 68, FirstRain = 69,
                   FirstInstallDate = 70, Stats = 71, HelmetCustomizationData = 72,
                   CollectCoinsDummyData = 73, PlayerName = 74, AmountOfMiniMysteryBoxesOpened = 75)

    static constexpr int kAchievementCount = 41;
    static constexpr int kSaveSlots = 5;
    static constexpr int kSaveRedundancy = 1;
    static constexpr int kWeeklyCandidateLimit = 10'000'000;

    /// Sets the empty state, then Load(). Use Instance(); tests may build their own.
    PlayerInfo();
    /// The empty state without touching the save directory (tools and fuzzing).
    struct NoLoad {};
    explicit PlayerInfo(NoLoad);

    // ---- Access and persistence ----

    /// Created on first use; its creation loads the saved profile.
    static PlayerInfo& Instance();
    static bool Exists();
    /// The save directory joined with "/playerdata".
    static std::string GetSavePath();
    /// The save salt setting ("saveSalt" in Settings/Game.json, RAILWILD_SAVE_SALT overrides it).
    static std::string SaveSalt();
    /// The static tables the profile reads prices and durations from (not owned; may be null).
    static void SetTables(const ProfileTables* tables);
    static const ProfileTables* tables();

    /// Replaces the state from the newest valid copy, or starts a fresh profile (silently).
    void Load();
    /// Writes two slot copies now. Returns false (and stays dirty) when nothing could be written.
    bool Save();
    bool SaveIfDirty();
    /// Back to a fresh profile, dirty, not saved.
    void InitNew();
    void TopRunDataHasChanged();
    /// The game is quitting (window closed, end of a headless run): save if dirty, exactly as when
    /// it goes to the background. Creates the profile if nothing did, so a first start leaves one.
    static void SaveOnQuit();
    /// Why saves of this process failed, oldest first (at most 20 kept); empty when all went well.
    static const std::vector<std::string>& saveErrors();
    bool dirty() const { return dirty_ || stats_.dirty || helmetUserData_.dirty; }
    void MarkDirty() { dirty_ = true; }

    /// The payload as it would be saved now (for tools and benchmarks).
    std::vector<uint8_t> BuildPayload() const;
    /// Applies a payload; false (state untouched only if it failed before any field) on a bad one.
    bool ApplyPayload(const std::vector<uint8_t>& payload);

    // ---- Currencies and scores ----

    int32_t amountOfCoins() const { return amountOfCoins_; }
    /// Stores max(value, 0), marks dirty (coins won outside a run must not be lost) and fires onCoinsChanged.
    void SetAmountOfCoins(int32_t value);
    int32_t amountOfKeys() const { return amountOfKeys_; }
    void SetAmountOfKeys(int32_t value);
    void AddSaveGemToUnlock() { SetAmountOfKeys(amountOfKeys_ + 1); }

    int32_t highestScore() const { return highestScore_; }
    /// Called with every run's final score: keeps the best, and makes a score up to 10,000,000 the
    /// weekly candidate.
    void SetHighestScore(int32_t score);
    int32_t weeklyHighestScore() const { return weeklyHighestScore_; }
    void SetWeeklyHighestScoreValue(int32_t score);
    int32_t weeklyHighestScoreTmp() const { return weeklyHighestScoreTmp_; }
    /// The leaderboard accepted the candidate.
    void SetWeeklyHighestScore();
    void ResetWeeklyHighestScore(int32_t score);
    void ResetHighestScoreTo(int32_t score);

    void RunCompleted();

    int rawMultiplier() const;
    /// (raw + run bonuses) x 2 while double score runs. The run bonuses (score booster, character
    /// day) belong to the run's statistics, which install a source here.
    int scoreMultiplier() const;
    static void SetMultiplierBonusSource(std::function<int()> source);
    bool IsNewUser() const { return rawMultiplier() < 2; }
    void TriggerOnScoreMultiplierChanged() { onScoreMultiplierChanged(); }
    bool doubleScore() const { return doubleScore_; }
    void SetDoubleScore(bool on);

    // ---- Power-ups ----

    /// The consumable's stock; 0 (and an error log) for a kind without a stock.
    int32_t GetUpgradeAmount(PropType type) const;
    void IncreaseUpgradeAmount(PropType type, int32_t amount);
    void UseUpgrade(PropType type);
    int32_t GetCurrentTier(PropType type) const;
    void IncreasePowerupTier(PropType type);
    float GetPowerupDuration(PropType type) const;
    float GetPowerupSpeed(PropType type) const;
    float GetPowerupLandSpeed(PropType type) const;
    float doubleScoreMultiplierDuration() const { return GetPowerupDuration(PropType::doubleMultiplier); }
    float GetHelmCoolDown() const { return 5.0f; }
    const std::map<PropType, int32_t>& upgradeAmounts() const { return upgradeAmounts_; }
    const std::map<PropType, int32_t>& upgradeTiers() const { return upgradeTiers_; }

    // ---- Characters, outfits, helmets ----

    void CollectSymbol(CharacterType character, int32_t amount);
    void DecreaseSymbol(CharacterType character, int32_t amount);
    int32_t GetCollectedSymbols(CharacterType character) const;
    bool IsCollectionComplete(CharacterType character) const;
    bool IsSymbolUseful(CharacterType character) const;
    bool isCharacterActive(CharacterType) const { return true; }
    const std::vector<int32_t>& collectedCharacterTokens() const { return collectedCharacterTokens_; }

    void UnlockTheme(CharacterType character, int32_t index);
    bool IsThemeUnlockedForCharacter(CharacterType character, int32_t index) const;
    void ThemeSeen(CharacterType character, int32_t index);
    bool IsThemeSeenForCharacter(CharacterType character, int32_t index) const;
    void SetLastSelectedTheme(CharacterType character, int32_t index);
    int32_t GetIndexForLastSelectedTheme(CharacterType character) const;
    int32_t currentThemeIndex() const;
    void SetCurrentThemeIndex(int32_t index);
    int HasThemeUnlockedForCharactersNum() const;
    /// For characters 0..5: what can be paid now (outfit index + 1, or 0 for the character itself).
    std::vector<std::vector<int32_t>> CanCharactersPursed(int& sum) const;
    void MarkCharacterAsSeen(CharacterType character);
    bool HasCharacterBeenSeen(CharacterType character) const;

    void UnlockHelmet(HelmType helm);
    void LockHelm(HelmType helm);
    void MarkHelmetAsSeen(HelmType helm);
    bool IsHelmetUnlocked(HelmType helm) const;
    bool HasHelmetBeenSeen(HelmType helm) const;
    void UnlockTheme(HelmType helm, ThemeIdentifier theme);
    HelmetUserData& helmetUserData() { return helmetUserData_; }
    const HelmetUserData& helmetUserData() const { return helmetUserData_; }
    HelmType currentHelmet() const { return currentHelmet_; }
    void SetCurrentHelmet(HelmType helm);
    HelmType previousHelmet() const { return previousHelmet_; }
    void SetPreviousHelmet(HelmType helm);
    const std::map<CharacterType, std::vector<int32_t>>& characterThemesUnlocked() const {
        return characterThemesUnlocked_;
    }

    // ---- Missions ----

    int32_t currentTaskSet() const { return currentTaskSet_; }
    void InitCurrentTaskSet(int32_t taskSet, int32_t taskCount, bool resetProgress);
    int32_t GetCurrentTaskProgress(int32_t task) const;
    bool IncrementCurrentTaskProgress(int32_t task, int32_t target);
    void SetCurrentTaskProgress(int32_t task, int32_t progress);
    const std::vector<int32_t>& currentTaskProgress() const { return currentTaskProgress_; }
    /// The completed-set counter; while none is stored it reads as currentTaskSet() + 1.
    int32_t taskCompletedSum() const;
    void SetTaskCompletedSum(int32_t value);

    // ---- Reward queue ----

    void AddPendingReward(const CelebrationReward& reward);
    void RemovePendingReward(const CelebrationReward& reward);
    const std::vector<CelebrationReward>& pendingRewards() const { return pendingRewards_; }
    void SetPendingRewards(std::vector<CelebrationReward> rewards);
    const std::optional<CelebrationReward>& lastAddedReward() const { return lastAddedReward_; }

    // ---- Daily word state (its rules live with the daily word) ----

    const std::string& dailyWord() const { return dailyWord_; }
    engine::IntMask dailyWordUnlockedMask() const { return dailyWordUnlockedMask_; }
    void SetDailyWordState(std::string word, engine::IntMask mask, DateTime expireTime);
    void SetDailyWordUnlockedMask(engine::IntMask mask);
    /// A fetched word: a new one clears the letters and the payout (the streak stays); the expiry
    /// becomes now (UTC) + secondsLeft. Fires OnDailyWordSet either way.
    void InitDailyWord(const std::string& word, int32_t secondsLeft);
    DateTime dailyWordExpireTime() const { return dailyWordExpireTime_; }
    int32_t dailyWordInRow() const { return dailyWordInRow_; }
    /// Fires OnDailyWordInRowChanged.
    void SetDailyWordInRow(int32_t value);
    /// The first letter of the word, in word order, not yet collected; 0 when all are collected or
    /// there is no word.
    char16_t GetNewDailyLetter() const;
    /// Seconds until the daily word expires (negative once it has); `now` is the wall clock's UTC.
    double dailyWordTimeLeft(DateTime now = DateTime::UtcNow()) const;
    /// A letter pickup was taken: the first uncollected place of that letter is marked and
    /// OnPickedUpLetter fires; a word completed by it is paid out once, by the streak's ladder step.
    void PickedupLetter(char16_t letter);
    /// False for an empty word; else whether every letter is collected.
    bool isDailyWordComplete() const;
    /// The streak as it stands on the word's own day (by day of year, so 31 December runs on into
    /// 1 January); `mostRecentIsToday` tells whether the last payout was on that day.
    int GetDailyWordDaysInARow(bool& mostRecentIsToday) const;
    /// When the missions popup opens: a broken streak takes back the streak mission's progress.
    void CheckIfWeShouldRemoveProgressForDailyQuestInRow();
    /// Where the daily word's mission events go (the missions manager; nothing reported without).
    void SetTasks(ITasksManager* tasks) { tasks_ = tasks; }

    // ---- Lifetime data ----

    Statistics& stats() { return stats_; }
    const Statistics& stats() const { return stats_; }
    TopRunData& topRunData() { return topRunData_; }
    const TopRunData& topRunData() const { return topRunData_; }
    std::vector<int32_t>& achievementProgress() { return achievementProgress_; }

    // ---- Change notifications (each raised after the change) ----

    engine::Event<> onCoinsChanged;
    engine::Event<> onKeysChanged;
    engine::Event<> onScoreMultiplierChanged;
    engine::Event<> OnPickedUpLetter;
    engine::Event<> OnDailyWordInRowChanged;
    /// A word was set or its expiry moved: the letter pickups ask for their wanted letter again.
    engine::Event<> OnDailyWordSet;
    engine::Event<> onPowerupAmountChanged;
    engine::Event<CharacterType> OnCharacterOutfitUnlocked;
    engine::Event<CharacterType> OnSymbolCollected;
    engine::Event<HelmType> OnHelmUnlocked;

    // ---- Simple properties (setters mark dirty on a change) ----

    RW_PROFILE_PROPERTY(int32_t, currentCharacter, SetCurrentCharacter) = 0;
    RW_PROFILE_PROPERTY(bool, dailyWordPayedOut, SetDailyWordPayedOut) = false;
    RW_PROFILE_PROPERTY(int32_t, dailyWordLastPayoutDayOfYear, SetDailyWordLastPayoutDayOfYear) = 0;
    RW_PROFILE_PROPERTY(int32_t, lastTaskCompleted, SetLastTaskCompleted) = -1;
    RW_PROFILE_PROPERTY(bool, tutorialCompleted, SetTutorialCompleted) = false;
    RW_PROFILE_PROPERTY(bool, hasDoubleCoins, SetHasDoubleCoins) = false;
    RW_PROFILE_PROPERTY(bool, isSaveMePopupEnabled, SetIsSaveMePopupEnabled) = false;
    RW_PROFILE_PROPERTY(bool, neverAskForRating, SetNeverAskForRating) = false;
    RW_PROFILE_PROPERTY(bool, remoteNotificationsEnabled, SetRemoteNotificationsEnabled) = true;
    RW_PROFILE_PROPERTY(bool, firstRain, SetFirstRain) = false;
    RW_PROFILE_PROPERTY(bool, hasReceivedFirstMBKey, SetHasReceivedFirstMBKey) = false;
    RW_PROFILE_PROPERTY(bool, hasReceivedFirstSMBKey, SetHasReceivedFirstSMBKey) = false;
    RW_PROFILE_PROPERTY(bool, hasShownHelmetPopup, SetHasShownHelmetPopup) = false;
    RW_PROFILE_PROPERTY(bool, hasShownHelmetCustmoizationPopup, SetHasShownHelmetCustmoizationPopup) = false;
    RW_PROFILE_PROPERTY(bool, hasShownKeysPopup, SetHasShownKeysPopup) = false;
    RW_PROFILE_PROPERTY(bool, hasShownTask1Popup, SetHasShownTask1Popup) = false;
    RW_PROFILE_PROPERTY(bool, hasShownTask2Popup, SetHasShownTask2Popup) = false;
    RW_PROFILE_PROPERTY(bool, hasShownPlayerMenuPopup, SetHasShownPlayerMenuPopup) = false;
    RW_PROFILE_PROPERTY(bool, hasShownTurboHeadstartIntroductionPopup,
                        SetHasShownTurboHeadstartIntroductionPopup) = false;
    RW_PROFILE_PROPERTY(bool, shouldShowHelmetPopup, SetShouldShowHelmetPopup) = false;
    RW_PROFILE_PROPERTY(bool, shouldShowTask1Popup, SetShouldShowTask1Popup) = false;
    RW_PROFILE_PROPERTY(bool, shouldShowTask2Popup, SetShouldShowTask2Popup) = false;
    RW_PROFILE_PROPERTY(bool, shouldShowPlayerMenuPopup, SetShouldShowPlayerMenuPopup) = false;
    RW_PROFILE_PROPERTY(bool, shouldShowDuelsBreadcrumb, SetShouldShowDuelsBreadcrumb) = true;
    RW_PROFILE_PROPERTY(int32_t, amountOfChestesOpened, SetAmountOfChestesOpened) = 0;
    RW_PROFILE_PROPERTY(int32_t, amountOfSuperChestesOpened, SetAmountOfSuperChestesOpened) = 0;
    RW_PROFILE_PROPERTY(int32_t, amountOfMiniChestesOpened, SetAmountOfMiniChestesOpened) = 0;
    RW_PROFILE_PROPERTY(int32_t, numberOfRuns, SetNumberOfRuns) = 0;
    RW_PROFILE_PROPERTY(int32_t, numberOfRunsSinceLastGuideline, SetNumberOfRunsSinceLastGuideline) = 0;
    RW_PROFILE_PROPERTY(int32_t, numberOfBreadCrumbsShownOnFrontPage,
                        SetNumberOfBreadCrumbsShownOnFrontPage) = 0;
    RW_PROFILE_PROPERTY(int32_t, numberOfInterstitialsPerDay, SetNumberOfInterstitialsPerDay) = 0;
    RW_PROFILE_PROPERTY(int32_t, numberOfInterstitialsPerHour, SetNumberOfInterstitialsPerHour) = 0;
    RW_PROFILE_PROPERTY(int32_t, unreportedGames, SetUnreportedGames) = 0;
    RW_PROFILE_PROPERTY(int32_t, lastCharacterSentToServer, SetLastCharacterSentToServer) = 0;
    RW_PROFILE_PROPERTY(int32_t, lastCharacterThemeSentToServer, SetLastCharacterThemeSentToServer) = 0;
    RW_PROFILE_PROPERTY(DateTime, dailyInterstitialsTimeLeft, SetDailyInterstitialsTimeLeft){};
    RW_PROFILE_PROPERTY(DateTime, hourlyInterstitialsTimeLeft, SetHourlyInterstitialsTimeLeft){};
    RW_PROFILE_PROPERTY(DateTime, firstInstallDate, SetFirstInstallDate){};
    RW_PROFILE_PROPERTY(DateTime, unreportedGamesTimestamp, SetUnreportedGamesTimestamp){};
    RW_PROFILE_PROPERTY(std::string, lastVersionRated, SetLastVersionRated);
    RW_PROFILE_PROPERTY(std::string, lastPlayDate, SetLastPlayDate);
    RW_PROFILE_PROPERTY(std::string, lastEventItemID, SetLastEventItemID);
    RW_PROFILE_PROPERTY(int64_t, lastEventID, SetLastEventID) = 0;

public:
    /// Not saved and marks nothing.
    bool willShowSMBAfterDailyChallenge = false;

private:
    // ---- State ----
    // The saved keys are listed once, in PlayerInfo.cpp: each with its member, its text codec and
    // its value when a file lacks it. A fresh profile takes every member's initialiser below.
    struct Schema;
    friend struct Schema;
    /// Only the initialisers below: the fresh values ResetToEmpty copies from.
    struct Initialisers {};
    explicit PlayerInfo(Initialisers) {}
    void ResetToEmpty();
    bool IsConsumable(PropType type) const { return upgradeAmounts_.count(type) > 0; }
    bool IsTiered(PropType type) const { return upgradeTiers_.count(type) > 0; }
    int SymbolIndex(CharacterType character) const;

    int32_t amountOfCoins_ = 0;
    int32_t amountOfKeys_ = 0;
    int32_t highestScore_ = 0;
    int32_t weeklyHighestScore_ = 0;
    int32_t weeklyHighestScoreTmp_ = 0;
    bool doubleScore_ = false;

    void PayOutDailyWord();
    ITasksManager* tasks_ = nullptr;
    std::string dailyWord_;
    engine::IntMask dailyWordUnlockedMask_;
    DateTime dailyWordExpireTime_;
    int32_t dailyWordInRow_ = 0;

    HelmType currentHelmet_ = HelmType::normal;
    HelmType previousHelmet_ = HelmType::normal;

    int32_t currentTaskSet_ = -1;
    std::vector<int32_t> currentTaskProgress_; ///< empty = no progress array
    int32_t taskCompletedSum_ = 0;

    std::vector<int32_t> collectedCharacterTokens_ =
        std::vector<int32_t>(static_cast<size_t>(engine::EnumCount<CharacterType>()), 0);
    std::vector<int32_t> achievementProgress_ = std::vector<int32_t>(kAchievementCount, 0);
    std::map<CharacterType, std::vector<int32_t>> characterThemesUnlocked_;
    std::map<CharacterType, std::vector<int32_t>> characterThemesSeen_;
    std::map<CharacterType, int32_t> lastSelectedThemes_;
    std::map<CharacterType, bool> hasCharacterBeenSeen_;
    std::map<HelmType, bool> hasHelmetBeenSeen_;
    std::map<HelmType, bool> helmetUnlockStatus_;
    HelmetUserData helmetUserData_;

    // The kinds with a stock and the kinds with a tier: only these keys ever exist.
    std::map<PropType, int32_t> upgradeAmounts_ = {{PropType::helmet, 0},
                                                   {PropType::headstart2000, 0},
                                                   {PropType::chest, 0},
                                                   {PropType::scorebooster, 0}};
    std::map<PropType, int32_t> upgradeTiers_ = {{PropType::flypack, 0},
                                                 {PropType::shield, 0},
                                                 {PropType::coinmagnet, 0},
                                                 {PropType::doubleMultiplier, 0}};

    std::vector<CelebrationReward> pendingRewards_;
    std::optional<CelebrationReward> lastAddedReward_;

    TopRunData topRunData_;
    Statistics stats_;

    bool dirty_ = false;
};

#undef RW_PROFILE_PROPERTY

} // namespace game
