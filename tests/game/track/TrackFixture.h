#pragma once
// Builds pieces and a Track in a fresh scene for the track tests.

#include "engine/core/GameObject.h"
#include "game/track/Track.h"
#include "game/track/TrackLinks.h"
#include "game/track/TrackPiece.h"
#include "support/SceneFixture.h"

#include <functional>

namespace track_test {

/// The runner as the track sees it: a z the test moves by hand.
struct FakeCharacter : game::TrackCharacterLink {
    bool HasCharacterAndCamera() const override { return true; }
    float CharacterZ() const override { return z; }
    float CharacterY() const override { return 0; }
    float CameraZ() const override { return cameraZ; }
    void ClearOnTrackPiece() override { ++cleared; }
    float z = 0, cameraZ = 0;
    int cleared = 0;
};

struct PieceSpec {
    game::PieceType type = game::PieceType::ZStaight;
    game::EnvType env = game::EnvType::Forest;
    float zSize = 100.0f;
    float zMinimum = 0.0f;
    bool isNative = false;
    int probability = 1;
    bool zMaximumActive = false;
    float zMaximum = 0.0f;
    bool isTutorial = false;
};

class TrackFixture : public testing_support::SceneFixture {
protected:
    game::Track* MakeTrack() {
        scene().BeginConstruction();
        engine::GameObject* go = Create("Track");
        track = go->AddComponent<game::Track>();
        scene().FinishConstruction(go);
        return track;
    }

    /// A piece whose fields are set before it wakes (as a prefab's would be); `build` may add
    /// children and components to the piece's object first.
    game::TrackPiece* MakePiece(const PieceSpec& s,
                                const std::function<void(engine::GameObject&)>& build = {}) {
        scene().BeginConstruction();
        engine::GameObject* go = Create("Piece" + std::to_string(++pieceCount_));
        auto* p = go->AddComponent<game::TrackPiece>();
        p->pieceType = s.type;
        p->envType = s.env;
        p->zSize = s.zSize;
        p->zMinimum = s.zMinimum;
        p->isNative = s.isNative;
        p->probability = s.probability;
        p->zMaximumActive = s.zMaximumActive;
        p->zMaximum = s.zMaximum;
        p->isTutorial = s.isTutorial;
        if (build) build(*go);
        scene().FinishConstruction(go);
        return p;
    }

    game::Track* track = nullptr;

private:
    int pieceCount_ = 0;
};

} // namespace track_test
