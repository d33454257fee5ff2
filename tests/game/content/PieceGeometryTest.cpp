// Built pieces against the runner's collision rules: obstacles made by PieceBuilder::ToPrefab are
// laid on the ground of a real run (frame loop, collision world, mover) and run into, jumped,
// rolled under and climbed.

#include "engine/assets/Prefab.h"
#include "engine/core/Time.h"
#include "game/content/PieceBuilder.h"
#include "game/track/Tunnel.h"
#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace run_test {
namespace {

using testing_support::EventRecorder;
using C = Character;
using Stumbles = EventRecorder<C::StumbleType, C::StumbleHorizontalHit, C::StumbleVerticalHit, std::string>;

class PieceGeometryTest : public RunFixture {
protected:
    void SetUp() override { StartRun(); }

    /// Builds a piece from grid rows (far end first, as in the text format) with its start at
    /// distance z, centred on the middle lane. It is never drawn, so the track leaves it where
    /// it is put.
    engine::GameObject* Build(const std::string& grid, float z, const std::string& fields = "") {
        std::vector<std::string> errors;
        const std::string text =
            "piece Test\n length 400\n probability 0\n" + fields + " grid\n" + grid + " end\n";
        auto defs = PieceBuilder::Parse(text, "Pieces/Test", errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        if (defs.empty()) return nullptr;
        engine::GameObject* go = engine::InstantiateJson(PieceBuilder::ToPrefab(defs[0]), "Pieces/Test");
        EXPECT_NE(go, nullptr);
        if (go) go->transform().SetPosition(track->GetPosition(track->GetTrackX(1), z));
        return go;
    }
    void RunUntil(float z) {
        for (int i = 0; i < 60 * 10 && character->z < z && !game->isDead; ++i)
            Step(1);
    }
};

TEST_F(PieceGeometryTest, RunningIntoABuiltTrainKillsWithTrain) {
    HoldSpeed(150.0f);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    const float start = character->z + 40.0f;
    Build("| . T . |\n| . T . |\n| . . . |\n", start);
    StepSeconds(1.5);
    ASSERT_EQ(hits.count(), 1u);
    EXPECT_EQ(std::get<0>(hits.calls[0]), C::CriticalHitType::Train);
    EXPECT_TRUE(game->isDead);
    EXPECT_LT(character->z, start + 20.0f + 5.0f) << "stopped at the front of the car";
}

enum class Move { Run, Jump, Roll };

struct BarrierCase {
    char cell;
    Move move;
    float speed;
    bool dies;              ///< with a critical hit of type Barrier
    bool trips;             ///< a foot-height stumble that leaves the runner alive
    C::ObstacleType passed; ///< counted on leaving the pass trigger (None: nothing counted)
};

std::ostream& operator<<(std::ostream& o, const BarrierCase& c) {
    return o << "'" << c.cell << "' move " << static_cast<int>(c.move) << " at " << c.speed;
}

class BuiltBarrier : public PieceGeometryTest, public ::testing::WithParamInterface<BarrierCase> {};

TEST_P(BuiltBarrier, MeetsTheRunnerAsItsKindSays) {
    const BarrierCase& c = GetParam();
    HoldSpeed(c.speed);
    Stumbles stumbles(character->OnStumble);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    EventRecorder<C::ObstacleType> passed(character->OnPassedObstacle);
    // The barrier stands at the start of the piece's second row.
    const float start = character->z + c.speed + 20.0f, front = start + 20.0f;
    Build(std::string("| . . . |\n| . ") + c.cell + " . |\n| . . . |\n", start);
    if (c.move == Move::Jump) {
        // Take off so the top of the arc comes over the barrier.
        RunUntil(front - character->JumpLength(c.speed, character->jumpHeightNormal) / 2);
        running->HandleSwipe(SwipeDir::Up);
    } else if (c.move == Move::Roll) {
        RunUntil(front - c.speed * 0.3f);
        running->HandleSwipe(SwipeDir::Down);
    }
    RunUntil(front + 40.0f);
    StepSeconds(0.2);

    EXPECT_EQ(game->isDead, c.dies);
    if (c.dies) {
        ASSERT_EQ(hits.count(), 1u);
        EXPECT_EQ(std::get<0>(hits.calls[0]), C::CriticalHitType::Barrier);
    } else {
        EXPECT_EQ(hits.count(), 0u);
        EXPECT_GT(character->z, front + 40.0f);
    }
    if (c.trips) {
        ASSERT_EQ(stumbles.count(), 1u);
        EXPECT_EQ(std::get<2>(stumbles.calls[0]), C::StumbleVerticalHit::Lower);
    } else if (!c.dies) {
        EXPECT_EQ(stumbles.count(), 0u);
    }
    if (c.passed == C::ObstacleType::None) {
        EXPECT_EQ(passed.count(), 0u);
    } else {
        ASSERT_EQ(passed.count(), 1u);
        EXPECT_EQ(std::get<0>(passed.calls[0]), c.passed);
    }
}

using OT = C::ObstacleType;
INSTANTIATE_TEST_SUITE_P(Cases, BuiltBarrier,
                         ::testing::Values(
                             // A low barrier trips a runner who meets it; a jump clears it.
                             BarrierCase{'j', Move::Run, 150.0f, false, true, OT::None},
                             BarrierCase{'j', Move::Jump, 150.0f, false, false, OT::JumpBarrier},
                             BarrierCase{'j', Move::Jump, 300.0f, false, false, OT::JumpBarrier},
                             // A barrier at chest height kills; a jump clears it too.
                             BarrierCase{'B', Move::Run, 150.0f, true, false, OT::None},
                             BarrierCase{'B', Move::Jump, 150.0f, false, false, OT::JumpBarrier},
                             BarrierCase{'B', Move::Jump, 300.0f, false, false, OT::JumpBarrier},
                             // A roll barrier meets a standing runner's head and kills; under it, a
                             // rolled runner passes.
                             BarrierCase{'r', Move::Run, 150.0f, true, false, OT::None},
                             BarrierCase{'r', Move::Roll, 150.0f, false, false, OT::RollBarrier},
                             BarrierCase{'r', Move::Roll, 300.0f, false, false, OT::RollBarrier}));

TEST_F(PieceGeometryTest, UpABuiltRampOntoTheRoofAndAlongIt) {
    HoldSpeed(150.0f);
    Stumbles stumbles(character->OnStumble);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    const float start = character->z + 20.0f;
    // The ramp's cell is the fifth row: its slope runs back over the four before it, onto the car
    // of rows 6 to 10 (z 100..200 of the piece).
    engine::GameObject* piece = Build("| . . . |\n| . T . |\n| . T . |\n| . T . |\n| . T . |\n| . T . |\n"
                                      "| . / . |\n| . . . |\n| . . . |\n| . . . |\n| . . . |\n",
                                      start);
    ASSERT_NE(piece, nullptr);
    const engine::Transform* train = piece->transform().Find("Train");
    ASSERT_NE(train, nullptr);
    const engine::Collider* roof = Part(train->gameObject(), "Roof");
    ASSERT_NE(roof, nullptr);

    RunUntil(start + 110.0f);
    EXPECT_EQ(hits.count(), 0u);
    EXPECT_EQ(stumbles.count(), 0u);
    ASSERT_TRUE(mover->isGrounded());
    EXPECT_NEAR(character->height(), 25.0f, 0.3f);
    EXPECT_EQ(mover->groundCollider(), roof);
    // Along the whole car on its roof.
    for (int i = 0; i < 60 * 10 && character->z < start + 195.0f; ++i) {
        Step(1);
        ASSERT_NEAR(character->height(), 25.0f, 0.3f) << "z " << character->z;
    }
    EXPECT_FALSE(game->isDead);
    // Off the far end and back on the ground.
    StepSeconds(1.0);
    EXPECT_NEAR(character->height(), 0.0f, 0.3f);
    EXPECT_EQ(stumbles.count(), 0u);
    EXPECT_FALSE(game->isDead);
}

TEST_F(PieceGeometryTest, UpAndDownBuiltStairsTheHeightFollowsTheSlope) {
    HoldSpeed(150.0f);
    Stumbles stumbles(character->OnStumble);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    // Sections answer the game scene's runner, whose trigger capsule is tagged; the test prefab's is not.
    ASSERT_NE(character->characterColliderTrigger, nullptr);
    character->characterColliderTrigger->gameObject()->tag = "Player";
    const float start = character->z + 20.0f;
    // Up 20 over z 40..140 of the piece, a landing to 200, down to 300; a lane change on the way.
    engine::GameObject* piece = Build("| . . . |\n", start, " stairs 40 100 20 60\n");
    ASSERT_NE(piece, nullptr);
    const engine::Transform* up = piece->transform().Find("Stairs/Upstair");
    const engine::Transform* down = piece->transform().Find("Stairs/Downstair");
    ASSERT_TRUE(up && down);
    const Tunnel* upSection = up->gameObject()->GetComponent<Tunnel>();
    const Tunnel* downSection = down->gameObject()->GetComponent<Tunnel>();
    ASSERT_TRUE(upSection && downSection);
    EXPECT_NEAR(upSection->slope, 0.2f, 1e-4f);
    EXPECT_NEAR(downSection->slope, -0.2f, 1e-4f);

    const float flightStart[2] = {start + 40.0f, start + 200.0f};
    const Tunnel* sections[2] = {upSection, downSection};
    bool seenOnStair[2] = {false, false};
    bool changed = false;
    for (int i = 0; i < 60 * 10 && character->z < start + 340.0f && !game->isDead; ++i) {
        Step(1);
        const float z = character->z;
        if (!changed && z > start + 150.0f) {
            character->ChangeTrack(1, 0.2f);
            changed = true;
        }
        for (int f = 0; f < 2; ++f) {
            // Away from the ends, where the mover rounds the step from flat to slope.
            const float along = z - flightStart[f];
            if (along < 15.0f || along > 85.0f) continue;
            seenOnStair[f] = true;
            ASSERT_TRUE(running->inStair) << "z " << z;
            ASSERT_EQ(running->tunnel.Get(), sections[f]);
            EXPECT_FALSE(character->canJump);
            ASSERT_NEAR(character->height(), sections[f]->GetYFromZ(along), 1.0f)
                << "flight " << f << " at " << along;
        }
        if (z > start + 150.0f && z < start + 190.0f) {
            ASSERT_NEAR(character->height(), 20.0f, 1.0f) << "on the landing at " << z;
            EXPECT_FALSE(running->inStair);
        }
    }
    EXPECT_TRUE(seenOnStair[0] && seenOnStair[1]);
    EXPECT_FALSE(game->isDead);
    EXPECT_EQ(hits.count(), 0u);
    EXPECT_EQ(stumbles.count(), 0u);
    EXPECT_FALSE(running->inStair);
    EXPECT_TRUE(character->canJump);
    EXPECT_NEAR(character->height(), 0.0f, 0.3f);
}

} // namespace
} // namespace run_test
