// RW_ASSERT runs in this build (the test build defines NDEBUG), and the scene's immediate destroy is
// refused where it would free what the engine is walking.

#include "engine/core/Assert.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

#if defined(RAILWILD_ASSERTS)

class AssertDeathTest : public testing_support::SceneFixture {
protected:
    AssertDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

/// Destroys another object at once from its own OnDestroy.
class DestroysOtherOnDestroy : public Component {
public:
    GameObject* other = nullptr;
    void OnDestroy() override { Scene::Current().DestroyImmediate(other); }
};

TEST_F(AssertDeathTest, FailedAssertStopsWithItsMessageAndPlace) {
    const int lanes = 3;
    EXPECT_DEATH(RW_ASSERT(lanes == 4, "three lanes expected"),
                 "AssertTest.cpp:[0-9]+: assertion failed: three lanes expected \\(lanes == 4\\)");
    RW_ASSERT(lanes == 3, "holds, so nothing happens");
}

TEST_F(AssertDeathTest, ImmediateDestroyIsRefusedWhereTheEngineWalksTheScene) {
    // From a destroy hook: the pass that runs the hook still walks the object being freed.
    EXPECT_DEATH(
        {
            GameObject* a = Create("a");
            a->AddComponent<DestroysOtherOnDestroy>()->other = Create("b");
            scene().Destroy(a);
            Step();
        },
        "DestroyImmediate from a destroy hook");
    // From a step of a phase that walks components.
    for (FramePhase phase :
         {FramePhase::PlatformEvents, FramePhase::Animation, FramePhase::Render, FramePhase::Audio}) {
        SCOPED_TRACE(static_cast<int>(phase));
        EXPECT_DEATH(
            {
                GameObject* a = Create("a");
                Engine::SetSystem(phase, "destroyer", [a] { Scene::Current().DestroyImmediate(a); });
                Step();
            },
            "DestroyImmediate during a frame phase that walks components");
    }
}

TEST_F(AssertDeathTest, ImmediateDestroyIsAllowedInPhysicsAndAtTheEndOfTheFrame) {
    GameObject* a = Create("a");
    GameObject* b = Create("b");
    Engine::SetSystem(FramePhase::Physics, "destroyer", [a] { Scene::Current().DestroyImmediate(a); });
    Engine::SetSystem(FramePhase::EndOfFrame, "destroyer2", [b] { Scene::Current().DestroyImmediate(b); });
    Handle<GameObject> ha(a), hb(b);
    Step();
    EXPECT_FALSE(ha.IsValid());
    EXPECT_FALSE(hb.IsValid());
}

#else

TEST(AssertTest, ChecksAreOffInThisBuild) {
    GTEST_SKIP() << "RW_ASSERT is compiled out (RAILWILD_ASSERTS not defined)";
}

#endif

} // namespace
