#pragma once
// A headless run scene: track, camera, character with its model, running state and controller,
// built in the order the main scene uses. Records every call the run makes to rooms that are not
// there yet (RunServices::OnCall).

#include "engine/core/LayerNames.h"
#include "engine/core/Time.h"
#include "game/run/Character.h"
#include "game/run/CharacterCamera.h"
#include "game/run/Game.h"
#include "game/run/RunInput.h"
#include "game/run/RunSeams.h"
#include "game/run/Running.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace run_test {

using namespace game;
using engine::Vector3;

class RunFixture : public testing_support::SceneFixture {
protected:
    RunFixture() {
        RunInput::Reset();
        track = Create("Track")->AddComponent<RunTrack>();
        engine::GameObject* cam = Create("Camera");
        lens = cam->AddComponent<RunLens>();
        camera = cam->AddComponent<CharacterCamera>();
        engine::GameObject* ch = Create("Character");
        mover = ch->AddComponent<RunMover>();
        character = ch->AddComponent<Character>();
        engine::GameObject* model = Create("Model", ch);
        model->AddComponent<CharacterModel>();
        anim = model->AddComponent<RunAnimation>();
        anim->clipLengths["introRun"] = 0.5f;
        running = Create("Running")->AddComponent<Running>();
        game = Create("Game")->AddComponent<Game>();
        callLink = RunServices::OnCall().Connect([this](const std::string& s) { calls.push_back(s); });
        Step(1); // scene start: the menu
    }
    ~RunFixture() override { RunInput::Reset(); }

    /// From the menu through the intro into the running state.
    void StartRun() {
        game->StartNewRun();
        for (int i = 0; i < 120 && game->characterState() != running; ++i)
            Step(1);
        ASSERT_EQ(game->characterState(), running);
        Step(1);
    }
    bool Called(const std::string& s) const {
        return std::find(calls.begin(), calls.end(), s) != calls.end();
    }
    int CountCalls(const std::string& s) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), s));
    }

    /// A solid box with its bottom-centre at (x, y, z).
    RunCollider* Box(const std::string& name, const std::string& tag, const char* layer, Vector3 at,
                     Vector3 size, bool trigger = false) {
        engine::GameObject* go = Create(name);
        go->tag = tag;
        go->SetLayer(engine::LayerNames::NameToLayer(layer));
        go->transform().SetPosition(at);
        auto* c = go->AddComponent<RunCollider>();
        c->center = Vector3(0.0f, size.y / 2.0f, size.z / 2.0f);
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    /// Puts the character at lane x offset / distance z on the ground, without moving it through the world.
    void Place(float worldX, float z, float y = 0.0f) {
        character->transform().SetPosition(Vector3(worldX, y, z));
        character->z = z;
        character->x = worldX + track->trackSpacing;
    }

    RunTrack* track = nullptr;
    RunLens* lens = nullptr;
    CharacterCamera* camera = nullptr;
    RunMover* mover = nullptr;
    Character* character = nullptr;
    RunAnimation* anim = nullptr;
    Running* running = nullptr;
    Game* game = nullptr;
    std::vector<std::string> calls;
    engine::ScopedConnection callLink;
};

} // namespace run_test
