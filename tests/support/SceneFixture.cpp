/*
 * Puts the engine's global state back to its start before and after each test, so tests in one
 * process do not inherit objects, clocks or random state.
 */
#include "support/SceneFixture.h"

#include "engine/core/Random.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

namespace testing_support {

void ResetWorld() {
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
    engine::Engine::ResetForTests();
    engine::Time::Reset();
    engine::WallClock::ResetSource();
    engine::Random::InitState(1);
    engine::Log::ClearRecorded();
}

SceneFixture::SceneFixture() {
    engine::Log::SetEcho(false);
    ResetWorld();
}

SceneFixture::~SceneFixture() {
    ResetWorld();
}

void SceneFixture::Step(int n, double dt) {
    const double d = dt > 0.0 ? dt : engine::Engine::fixedFrameTime();
    for (int i = 0; i < n; ++i)
        engine::Engine::Frame(d);
}

void SceneFixture::StepSeconds(double seconds, double dt) {
    const double d = dt > 0.0 ? dt : engine::Engine::fixedFrameTime();
    // Adding 0.5 rounds to the nearest whole frame: 1.0 s at 0.3 s gives 3.83, hence 3 frames.
    const int n = static_cast<int>(seconds / d + 0.5);
    Step(n, d);
}

} // namespace testing_support
