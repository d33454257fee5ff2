#pragma once
// Shared test tools: a fresh scene stepped with a fixed frame time, an event recorder and
// (through engine::LogCapture) a log capture.

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace testing_support {

/// Every test starts from an empty scene, zeroed clocks, no engine systems and fresh singletons.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture();
    ~SceneFixture() override;

    engine::Scene& scene() { return engine::Scene::Current(); }
    engine::GameObject* Create(const std::string& name, engine::GameObject* parent = nullptr) {
        return scene().CreateGameObject(name, parent ? &parent->transform() : nullptr);
    }
    /// Steps `n` frames of `dt` seconds each (default: the engine's fixed frame time).
    void Step(int n = 1, double dt = 0.0);
    /// Steps until `seconds` of real frame time have passed.
    void StepSeconds(double seconds, double dt = 0.0);

    engine::LogCapture log;
};

void ResetWorld();

/// Records every raise of an event with its arguments.
template <class... Args> class EventRecorder {
public:
    explicit EventRecorder(engine::Event<Args...>& ev)
        : conn_(ev.Connect([this](Args... a) { calls.emplace_back(std::decay_t<Args>(a)...); })) {}
    std::vector<std::tuple<std::decay_t<Args>...>> calls;
    size_t count() const { return calls.size(); }

private:
    engine::ScopedConnection conn_;
};

} // namespace testing_support
