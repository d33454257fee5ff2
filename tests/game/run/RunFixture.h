#pragma once
// A headless run scene on the real engine: input, camera, collision world, clip player and the real
// Track (lanes 20 apart, left lane at x -20). The character and the obstacles come from the test
// prefabs in data/Prefabs/Test; track, camera, running state and controller are built in the order
// the main scene uses, and the character runs on a long ground piece. The track lays nothing unless
// a test builds a course (CoursePiece) before the run starts. The run's contracts outside its room
// are the recording fake `fake`.

#include "engine/anim/Animation.h"
#include "engine/assets/LayerNames.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "game/run/Character.h"
#include "game/run/CharacterCamera.h"
#include "game/run/Flypack.h"
#include "game/run/Game.h"
#include "game/run/RunContracts.h"
#include "game/run/Running.h"
#include "game/track/Track.h"
#include "game/track/TrackPiece.h"
#include "support/RecordingContracts.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace run_test {

using namespace game;
using engine::Vector3;

/// A clip of `length` seconds that nods the model's body (enough for the player to time it).
inline std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length,
                                                   engine::WrapMode wrap = engine::WrapMode::Once) {
    auto c = std::make_shared<engine::AnimationClip>(name);
    c->wrapMode = wrap;
    c->AddKey("Body", engine::AnimProperty::localEulerAngles, 0.0f, Vector3(0.0f));
    c->AddKey("Body", engine::AnimProperty::localEulerAngles, length, Vector3(10.0f, 0.0f, 0.0f));
    return c;
}

class RunFixture : public testing_support::SceneFixture {
protected:
    static constexpr float kRollClip = 0.8f;

    RunFixture() {
        engine::Input::Install();
        Create("RunWiring")->AddComponent<RunWiring>()->contracts = fake.Contracts();
        scene().BeginConstruction();
        engine::GameObject* trackObject = Create("Track");
        Create("TrackLeft", trackObject)->transform().SetPosition(Vector3(-20.0f, 0.0f, 0.0f));
        Create("TrackRight", trackObject)->transform().SetPosition(Vector3(20.0f, 0.0f, 0.0f));
        track = trackObject->AddComponent<Track>();
        track->trackLeft = trackObject->transform().Find("TrackLeft");
        track->trackRight = trackObject->transform().Find("TrackRight");
        scene().FinishConstruction(trackObject);
        engine::GameObject* cam = Create("Camera");
        cam->tag = "MainCamera";
        lens = cam->AddComponent<engine::Camera>();
        camera = cam->AddComponent<CharacterCamera>();
        ground = engine::Instantiate("Prefabs/Test/Ground");
        engine::GameObject* ch = engine::Instantiate("Prefabs/Test/Character");
        character = ch->GetComponent<Character>();
        particles = ch->AddComponent<testing_support::RecordingPickupParticles>();
        mover = ch->GetComponent<engine::CharacterController>();
        anim = ch->GetComponentInChildren<engine::Animation>();
        anim->AddClip(Clip("introRun", 0.5f));
        anim->AddClip(Clip("roll", kRollClip));
        anim->AddClip(Clip("run", 0.6f, engine::WrapMode::Loop));
        running = Create("Running")->AddComponent<Running>();
        flypack = Create("Flypack")->AddComponent<Flypack>();
        game = Create("Game")->AddComponent<Game>();
        Step(1); // scene start: the menu
    }

    /// From the menu through the intro into the running state.
    void StartRun() {
        game->StartNewRun();
        for (int i = 0; i < 120 && game->characterState() != running; ++i)
            Step(1);
        ASSERT_EQ(game->characterState(), running);
        Step(1);
    }
    /// A straight Forest piece of the course, drawn from the start of a run on; `build` fills it
    /// before it wakes (children are placed relative to the piece's start, lane 1 at x 0). Pieces
    /// made before StartRun are laid by the run's intro.
    TrackPiece* CoursePiece(float length, const std::function<void(engine::GameObject&)>& build = {},
                            PieceType type = PieceType::ZStaight) {
        scene().BeginConstruction();
        engine::GameObject* go = Create("Piece" + std::to_string(++pieceCount_));
        auto* p = go->AddComponent<TrackPiece>();
        p->pieceType = type;
        p->envType = EnvType::Forest;
        p->zSize = length;
        p->isNative = false;
        p->isTutorial = type == PieceType::Tutorial;
        if (build) build(*go);
        scene().FinishConstruction(go);
        return p;
    }
    /// Holds the level speed at `speed` (the curve moves a little between frames).
    void HoldSpeed(float speed) {
        game->currentSpeedInfo = {speed, speed, 200.0f};
        game->currentLevelSpeed = speed;
    }

    /// A test piece ("StandingTrain", "LowBarrier", ...) with its origin on `lane` at distance z.
    engine::GameObject* Piece(const std::string& name, int lane, float z,
                              engine::Transform* parent = nullptr) {
        engine::GameObject* go = engine::Instantiate("Prefabs/Test/" + name, parent);
        EXPECT_NE(go, nullptr) << name;
        if (go) go->transform().SetPosition(track->GetPosition(track->GetTrackX(lane), z));
        return go;
    }
    /// The collider of the piece's child `child`.
    static engine::Collider* Part(engine::GameObject* piece, const std::string& child) {
        engine::Transform* t = piece ? piece->transform().Find(child) : nullptr;
        return t ? t->gameObject()->GetComponent<engine::Collider>() : nullptr;
    }
    /// Puts the character at world x / distance z on the ground, without moving it through the world.
    void Place(float worldX, float z, float y = 0.0f) {
        character->transform().SetPosition(Vector3(worldX, y, z));
        character->z = z;
        character->x = worldX + track->trackSpacing;
    }

    Track* track = nullptr;
    engine::Camera* lens = nullptr;
    CharacterCamera* camera = nullptr;
    engine::GameObject* ground = nullptr;
    engine::CharacterController* mover = nullptr;
    Character* character = nullptr;
    engine::Animation* anim = nullptr;
    Running* running = nullptr;
    Flypack* flypack = nullptr;
    Game* game = nullptr;
    testing_support::RecordingContracts fake;
    testing_support::RecordingPickupParticles* particles = nullptr;

private:
    int pieceCount_ = 0;
};

} // namespace run_test
