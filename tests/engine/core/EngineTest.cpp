/*
 * Checks that the list of per-frame systems can change while it is being walked: one system
 * removes itself and adds another from inside its own call.
 */
#include "engine/core/Engine.h"

#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class EngineTest : public testing_support::SceneFixture {};

TEST_F(EngineTest, SystemsMayRemoveThemselvesAndAddOthersWhileRunning) {
    std::vector<std::string> calls;
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "once", [&] {
        calls.push_back("once");
        // The function goes on using its captured reference after this call, so removal must not
        // destroy it while it runs.
        engine::Engine::RemoveSystem("once");
        engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "later", [&] { calls.push_back("later"); });
    });
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "always", [&] { calls.push_back("always"); });
    Step(2);
    // Added during the walk, "later" already runs in the same phase; "once" never again.
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "later", "always", "later"}));
    EXPECT_FALSE(engine::Engine::HasSystem("once"));
}

} // namespace
