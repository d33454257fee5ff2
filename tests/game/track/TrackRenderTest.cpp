// Pieces and their renderers: creation on the fading materials, the material swap by name, the
// fade-in as the camera nears and the renderer switches of the activators.

#include "TrackFixture.h"
#include "engine/core/Random.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "game/track/Randomizer.h"
#include "game/track/TrackActivators.h"
#include "game/track/TrackObject.h"

using engine::MeshRenderer;
using game::TrackPiece;
using track_test::FakeCharacter;
using track_test::PieceSpec;

namespace {

// Follows the materials and switches of a piece's renderers from creation, through the approach of
// the camera, to Deactivate. SetUp registers one normal and one fade material, paired by the names
// Ground and Ground_fadeout, and must do so before MakePiece, because creation already swaps
// materials. AddRenderer gives each mesh a second material without a counterpart, so a swap can be
// seen to touch one slot and leave the other. The fade test moves the fake character and camera
// and calls Step to let the piece react.
class TrackRenderTest : public track_test::TrackFixture {
protected:
    void SetUp() override {
        MakeTrack();
        track->TrackMaterials = {engine::MakeMaterial("Ground")};
        track->TrackFadeMaterials = {engine::MakeMaterial("Ground_fadeout")};
        track->character = &character;
    }
    engine::GameObject* Child(engine::GameObject& parent, const std::string& name, engine::Vector3 pos = {}) {
        engine::GameObject* go = Create(name, &parent);
        go->transform().SetLocalPosition(pos);
        return go;
    }
    MeshRenderer* AddRenderer(engine::GameObject& go, float length) {
        auto* r = go.AddComponent<MeshRenderer>();
        // The box is stretched along z alone, and the piece later reports this length as the
        // renderer's zSize.
        r->mesh = engine::Primitives::Box({1, 1, length});
        r->SetSharedMaterials({engine::MakeMaterial("Ground"), engine::MakeMaterial("Rails")});
        return r;
    }
    FakeCharacter character;
};

TEST_F(TrackRenderTest, CreationPreparesRenderersRandomizersAndCheckpoints) {
    MeshRenderer* shown = nullptr;
    MeshRenderer* kept = nullptr;
    engine::GameObject* variant = nullptr;
    auto* piece = MakePiece({}, [&](engine::GameObject& go) {
        shown = AddRenderer(*Child(go, "Ground"), 40);
        engine::GameObject* plain = Child(go, "Sign");
        // This tag keeps the renderer off the piece's list as well as off the fading materials,
        // which is why only one renderer is counted below.
        plain->tag = "DontChangeMat";
        kept = AddRenderer(*plain, 5);
        engine::GameObject* holder = Child(go, "Choice");
        holder->AddComponent<game::RandomizerOne>();
        variant = Child(*holder, "A");
        // Given out of order on purpose: creation sorts checkpoints by z, so the one at 10 comes
        // first.
        go.GetComponent<TrackPiece>()->CheckPoints = {{2, 30}, {0, 10}};
    });
    ASSERT_EQ(piece->renderers().size(), 1u);
    EXPECT_FLOAT_EQ(piece->renderers()[0].zSize, 40.0f);
    EXPECT_EQ(shown->sharedMaterials()[0]->name, "Ground_fadeout");
    EXPECT_EQ(shown->sharedMaterials()[1]->name, "Rails");
    EXPECT_EQ(kept->sharedMaterials()[0]->name, "Ground");
    // Creation switches off the candidates of a chooser; nothing has been picked yet.
    EXPECT_FALSE(variant->activeSelf());
    EXPECT_FALSE(piece->enabled());
    EXPECT_FLOAT_EQ(piece->CheckPoints[0].Z, 10.0f);
    EXPECT_EQ(piece->zMaximum, std::numeric_limits<float>::max());
}

TEST_F(TrackRenderTest, SetMaterialsSwapsOnlyNamedCounterparts) {
    engine::GameObject* go = Create("R");
    auto* r = go->AddComponent<MeshRenderer>();
    game::Track::SetMaterials(track->TrackFadeMaterials, r); // no materials: nothing happens
    EXPECT_TRUE(r->sharedMaterials().empty());
    game::Track::SetMaterials(track->TrackFadeMaterials, nullptr);
    r->SetSharedMaterials(
        {engine::MakeMaterial("Ground"), engine::MakeMaterial("Ground2"), engine::MakeMaterial("Rails")});
    game::Track::SetMaterials(track->TrackFadeMaterials, r);
    // Compared by pointer: the slot gets the very material from the list. Ground2 merely begins
    // with the same name and must not match.
    EXPECT_EQ(r->sharedMaterials()[0], track->TrackFadeMaterials[0]);
    EXPECT_EQ(r->sharedMaterials()[1]->name, "Ground2");
    EXPECT_EQ(r->sharedMaterials()[2]->name, "Rails");
    // The list passed in decides the direction, so the same call turns Ground_fadeout back into
    // Ground.
    game::Track::SetMaterials(track->TrackMaterials, r);
    EXPECT_EQ(r->sharedMaterials()[0], track->TrackMaterials[0]);
}

TEST_F(TrackRenderTest, RenderersFadeInAsTheCameraNears) {
    MeshRenderer* shortOne = nullptr;
    MeshRenderer* longOne = nullptr;
    auto* piece = MakePiece({.zSize = 800}, [&](engine::GameObject& go) {
        shortOne = AddRenderer(*Child(go, "Short"), 50);
        longOne = AddRenderer(*Child(go, "Long"), 700);
    });
    piece->transform().SetPosition({0, 0, 1000});
    track->activeTrackPieces = {piece};
    // Step reaches the fade only while the piece is enabled and is also listed among the active
    // pieces.
    piece->SetUpdateEnabled(true);
    piece->Activate();

    struct Case {
        float characterZ, cameraZ;
        bool shortNormal, longNormal;
    };
    // The short renderer switches when the camera is 550 before it, at 1000 - 450, and that
    // distance is included. The long one ignores even a camera at 2000 and waits until the
    // character reaches the piece at 1000. The cases run in order and build on each other, since a
    // renderer that has switched stays switched.
    for (const Case& c : {Case{400, 449, false, false}, Case{400, 450, true, false},
                          Case{999, 2000, true, false}, Case{1000, 2000, true, true}}) {
        character.z = c.characterZ;
        character.cameraZ = c.cameraZ;
        Step();
        EXPECT_EQ(shortOne->sharedMaterials()[0]->name == "Ground", c.shortNormal) << c.cameraZ;
        EXPECT_EQ(longOne->sharedMaterials()[0]->name == "Ground", c.longNormal) << c.characterZ;
    }
    // Renderers leave the pending list once they have their normal material, so nothing is left to
    // check per frame.
    EXPECT_EQ(piece->pendingFadeRenderers(), 0u);
    piece->Deactivate();
    EXPECT_EQ(shortOne->sharedMaterials()[0]->name, "Ground_fadeout");
    EXPECT_FALSE(piece->enabled());
}

TEST_F(TrackRenderTest, NoFadeInWhileThePieceIsNotLaid) {
    MeshRenderer* r = nullptr;
    // The piece is never added to activeTrackPieces, so even a character far past it starts no
    // fade.
    auto* piece = MakePiece({}, [&](engine::GameObject& go) { r = AddRenderer(*Child(go, "G"), 10); });
    piece->SetUpdateEnabled(true);
    piece->Activate();
    character.z = 10000;
    Step();
    EXPECT_EQ(r->sharedMaterials()[0]->name, "Ground_fadeout");
}

TEST_F(TrackRenderTest, ActivatorsFollowTheirPiece) {
    MeshRenderer *single = nullptr, *trainBody = nullptr, *trainHidden = nullptr;
    auto* piece = MakePiece({}, [&](engine::GameObject& go) {
        engine::GameObject* lamp = Child(go, "Lamp");
        single = AddRenderer(*lamp, 1);
        lamp->AddComponent<game::RendererActivator>();
        engine::GameObject* train = Child(go, "Train");
        // Added before the children that hold its renderers, so the capture has to take place
        // later than AddComponent.
        train->AddComponent<game::TrainRendererActivator>();
        trainBody = AddRenderer(*Child(*train, "Body"), 10);
        engine::GameObject* off = Child(*train, "Off");
        off->SetActive(false);
        trainHidden = AddRenderer(*off, 10);
        // Enabled explicitly, so that the last check can tell an untouched renderer from one that
        // was switched off.
        trainHidden->SetEnabled(true);
        engine::GameObject* tunnel = Child(go, "Tunnel");
        tunnel->AddComponent<game::TunnelActivator>()->id = 1;
        go.GetComponent<TrackPiece>()->CheckPoints = {{0, 5}};
    });
    // Captured renderers are switched off at creation and wait for Activate.
    EXPECT_FALSE(single->enabled());
    EXPECT_FALSE(trainBody->enabled());
    ASSERT_EQ(piece->objects.size(), 3u);
    for (auto* o : piece->objects)
        o->Activate();
    EXPECT_TRUE(single->enabled());
    EXPECT_TRUE(trainBody->enabled());
    // Tunnel id 1 puts the checkpoint on lane 2; it started on 0.
    EXPECT_EQ(piece->CheckPoints[0].TrackNumber, 2);
    piece->Deactivate();
    EXPECT_FALSE(single->enabled());
    EXPECT_FALSE(trainBody->enabled());
    EXPECT_TRUE(trainHidden->enabled()); // not captured: it was inactive when created
}

} // namespace
