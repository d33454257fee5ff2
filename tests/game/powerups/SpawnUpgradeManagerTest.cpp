/*
 * Drives the pickup chooser along the track with rising z values and checks which kind comes out,
 * with M::kKinds standing for no pickup. The fixture holds a table of equal weights that a test
 * edits before building its manager, because the manager is constructed from it. State builds up
 * inside one manager: each call to Spot depends on the spots asked before it, so the order of the
 * z values matters. Distances in the table are metres while z is in world units, 8 to a metre.
 */
#include "game/powerups/SpawnUpgradeManager.h"

#include "game/powerups/Upgrade.h"
#include "support/SceneFixture.h"

#include <algorithm>

using M = game::SpawnUpgradeManager;
using game::PropType;

namespace {

class Letters final : public game::SpawnLetterSource {
public:
    char16_t GetNewDailyLetter() const override { return letter; }
    double DailyWordSecondsLeft() const override { return secondsLeft; }
    char16_t letter = 0;
    double secondsLeft = 0.0;
};

class SpawnUpgradeManagerTest : public testing_support::SceneFixture {
protected:
    static game::Upgrade Row(int weight, int metres) {
        game::Upgrade u;
        u.spawnProbability = weight;
        u.minimumMeters = metres;
        return u;
    }
    /// Every kind equally likely, 100 m apart unless a test changes it.
    std::map<PropType, game::Upgrade> table = {
        {PropType::letters, Row(1, 100)},    {PropType::doubleMultiplier, Row(1, 100)},
        {PropType::flypack, Row(1, 100)},    {PropType::shield, Row(1, 100)},
        {PropType::coinmagnet, Row(1, 100)}, {PropType::gem, Row(1, 100)},
        {PropType::chest, Row(1, 100)},
    };
    // Runs one selection with no scene objects and throws the visit list away, so a test sees just
    // the index of the chosen kind.
    int Spot(M& m, float z, bool outTunnel = true) {
        std::vector<engine::GameObject*> visit;
        return m.PerformSelection(z, outTunnel, {}, visit);
    }
    Letters letters;
};

TEST_F(SpawnUpgradeManagerTest, FirstPickupAfter250MetresThenEvery300) {
    M m(table);
    EXPECT_EQ(Spot(m, 1000.0f), M::kKinds);
    EXPECT_EQ(Spot(m, 2000.0f), M::kKinds);
    // The first limit is exclusive: 250 m is 2000 units, so 2000 gives nothing and 2001 does. The
    // next spot must lie more than 2400 units on, hence 2001 + 2401 = 4402.
    EXPECT_NE(Spot(m, 2001.0f), M::kKinds);
    EXPECT_EQ(Spot(m, 3001.0f), M::kKinds); // 1000 on: inside the 2400 spacing
    EXPECT_NE(Spot(m, 4402.0f), M::kKinds);
}

TEST_F(SpawnUpgradeManagerTest, AChosenKindSitsOutItsOwnMinimumDistance) {
    table[PropType::doubleMultiplier] = Row(1000, 500); // nearly always wins, 4000 units apart
    M m(table);
    ASSERT_EQ(Spot(m, 2001.0f), M::doubleScoreMultiplier);
    // 4402 is 2401 past the last pick, enough for the general spacing but short of this kind's own
    // 4000. At 6803 the gap is 4802, so the heavy weight wins again.
    EXPECT_NE(Spot(m, 4402.0f), M::doubleScoreMultiplier);
    EXPECT_EQ(Spot(m, 6803.0f), M::doubleScoreMultiplier); // past its 4000 and the spacing
}

TEST_F(SpawnUpgradeManagerTest, NoFlypackInsideATunnel) {
    for (auto& [type, row] : table)
        row = Row(type == PropType::flypack ? 1 : 0, 0);
    M m(table);
    EXPECT_EQ(Spot(m, 2001.0f, false), M::kKinds); // only weight 0 left: nothing, but the spacing moves
    // 3000 is just 999 past the empty spot at 2001. Flypack is allowed here, so the refusal shows
    // that a spot without a pickup still restarts the spacing.
    EXPECT_EQ(Spot(m, 3000.0f, true), M::kKinds);
    EXPECT_EQ(Spot(m, 4402.0f, true), M::flypackPickup);
}

TEST_F(SpawnUpgradeManagerTest, PendingLetterWinsEverySpotAndExpiryIsSaidOnce) {
    M m(table);
    m.SetLetterSource(&letters);
    letters.letter = u'K';
    letters.secondsLeft = 3600;
    for (float z = 2001.0f; z < 20000.0f; z += 2401.0f)
        EXPECT_EQ(Spot(m, z), M::dailyLetter) << z;
    // The letter stays set and just the time runs out. Several spots follow, so the count of one
    // below shows that the message isn't repeated at each of them.
    letters.secondsLeft = 0;
    for (float z = 30000.0f; z < 50000.0f; z += 2401.0f)
        EXPECT_NE(Spot(m, z), M::dailyLetter);
    const auto said =
        std::count_if(log.entries().begin(), log.entries().end(), [](const engine::LogEntry& e) {
            return e.text == "time ran out sorry, no more letters for you";
        });
    EXPECT_EQ(said, 1);
}

TEST_F(SpawnUpgradeManagerTest, OnlyTheChosenObjectIsVisitedTheOthersGoOff) {
    M m(table);
    std::array<engine::GameObject*, M::kKinds> objects{};
    for (auto& o : objects)
        o = Create("kind");
    std::vector<engine::GameObject*> visit;
    const int chosen = m.PerformSelection(2001.0f, true, objects, visit);
    // This has to stop the test on failure: with no pickup, chosen would be kKinds, one past the
    // end of objects.
    ASSERT_EQ(visit.size(), 1u);
    EXPECT_EQ(visit[0], objects[static_cast<size_t>(chosen)]);
    for (int k = 0; k < M::kKinds; ++k)
        EXPECT_EQ(objects[static_cast<size_t>(k)]->activeSelf(), k == chosen) << k;
}

} // namespace
