// Piece art: what the builder attaches in code, and a laid course drawn offscreen through the real
// window path (SDL offscreen driver, Mesa GLES), with its draw calls counted.

#include "game/content/PieceArt.h"

#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/display/Display.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "game/content/PieceBuilder.h"
#include "game/powerups/Pickups.h"
#include "game/track/Track.h"
#include "game/track/TrackObject.h"
#include "support/SceneFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>

using game::ArtKind;
using game::PieceArt;
using game::PieceBuilder;
using game::PieceDef;

namespace {

const char* kPiece = R"(
piece Art
  type ZStaight
  env Rock
  length 200
  grid
    | . . T |
    | . . T |
    | T . / |
    | T r . |
    | T B . |
    | . . . |
    | . j . |
    | T . . |
    | T . . |
    | . . . |
  end
)";

PieceDef ParseOne(const char* text) {
    std::vector<std::string> errors;
    auto defs = PieceBuilder::Parse(text, "Pieces/Art", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return defs.at(0);
}

struct PieceArtTestRunner : game::TrackCharacterLink {
    bool HasCharacterAndCamera() const override { return true; }
    float CharacterZ() const override { return z; }
    float CharacterY() const override { return 0; }
    float CameraZ() const override { return z - 33; }
    void ClearOnTrackPiece() override {}
    float z = 0;
};

class PieceArtTest : public testing_support::SceneFixture {
protected:
    game::Track* MakeTrack() {
        engine::Scene& scene = engine::Scene::Current();
        scene.BeginConstruction();
        engine::GameObject* go = scene.CreateGameObject("Track");
        auto* track = go->AddComponent<game::Track>();
        scene.FinishConstruction(go);
        return track;
    }
};

TEST_F(PieceArtTest, MaterialsPairWithTheirFadeCounterparts) {
    const auto& opaque = PieceArt::OpaqueMaterials();
    const auto& fade = PieceArt::FadeMaterials();
    ASSERT_EQ(opaque.size(), fade.size());
    std::set<std::string> names;
    for (size_t i = 0; i < opaque.size(); ++i) {
        EXPECT_EQ(fade[i]->name, opaque[i]->name + "_fadeout");
        EXPECT_EQ(fade[i]->shader(), engine::Shaders::Fade);
        EXPECT_FALSE(opaque[i]->transparent());
        names.insert(opaque[i]->name);
    }
    EXPECT_EQ(names.size(), opaque.size());
    EXPECT_EQ(PieceArt::SceneryKind(game::EnvType::Mine), ArtKind::Mine);
}

TEST_F(PieceArtTest, DressedPieceHasOneMergedStaticRendererAndSharedObstacleModels) {
    MakeTrack(); // the pieces take the track's fading materials when they are created
    const PieceDef def = ParseOne(kPiece);
    auto built = PieceBuilder::Instantiate({def});
    ASSERT_EQ(built.size(), 1u);
    auto* piece = built[0]->GetComponent<game::TrackPiece>();

    // Only the merged static model and the obstacles are left to draw (and to fade).
    std::map<std::string, int> byMaterial;
    std::set<const engine::Mesh*> trainMeshes;
    int mergedCount = 0;
    for (const auto& r : piece->renderers()) {
        auto* mr = dynamic_cast<engine::MeshRenderer*>(r.render.Get());
        ASSERT_NE(mr, nullptr);
        ASSERT_NE(mr->mesh, nullptr);
        if (mr->gameObject()->name == "Combined") {
            ++mergedCount;
            // Ground, rails and the environment's scenery: one sub-mesh each.
            EXPECT_EQ(mr->mesh->subMeshCount(), 3);
            EXPECT_EQ(mr->sharedMaterials().size(), 3u);
            EXPECT_EQ(mr->sharedMaterials()[0]->name, "Rock_fadeout");
            continue;
        }
        ++byMaterial[mr->sharedMaterial()->name];
        if (mr->gameObject()->name == "Train") trainMeshes.insert(mr->mesh.get());
    }
    EXPECT_EQ(mergedCount, 1);
    // Created on the fading materials; two train cars of 40 share a model, the one of 60 has its own.
    EXPECT_EQ(byMaterial["Train_fadeout"], 3);
    EXPECT_EQ(trainMeshes.size(), 2u);
    EXPECT_EQ(byMaterial["Ramp_fadeout"], 1);
    EXPECT_EQ(byMaterial["Barrier_fadeout"], 1);
    EXPECT_EQ(byMaterial["LowBarrier_fadeout"], 1);
    EXPECT_EQ(byMaterial["HighBarrier_fadeout"], 1);
    // Models span their hit boxes: the car of three rows is 60 long, the others 40.
    for (const engine::Mesh* m : trainMeshes) {
        const float len = m->bounds().size().z;
        EXPECT_TRUE(std::abs(len - 40.0f) < 0.01f || std::abs(len - 60.0f) < 0.01f) << len;
    }
    // What you see is what you hit: each model covers its unit's solid colliders (the roll
    // barrier's posts stand outside its sign, so it may be wider).
    int checked = 0;
    for (engine::Transform* child : piece->transform().children()) {
        engine::GameObject* go = child->gameObject();
        auto* mr = go->GetComponent<engine::MeshRenderer>();
        std::vector<engine::Collider*> colliders;
        go->GetComponentsInChildren<engine::Collider>(colliders, true);
        std::optional<engine::ColliderBounds> b;
        for (const engine::Collider* c : colliders) {
            if (c->isTrigger()) continue;
            engine::ColliderBounds cb = c->bounds();
            if (b) {
                b->min = glm::min(b->min, cb.min);
                b->max = glm::max(b->max, cb.max);
            } else {
                b = cb;
            }
        }
        if (!mr || !b) continue;
        ++checked;
        const engine::Vector3 at = go->transform().position();
        const auto& mb = mr->mesh->bounds();
        EXPECT_GE(mb.size().x, b->size().x - 0.01f) << go->name;
        EXPECT_LE(mb.size().x, b->size().x + (go->name == "HighBarrier" ? 3.0f : 1.0f)) << go->name;
        EXPECT_NEAR(mb.max().y + at.y, b->max.y, 0.3f) << go->name;
        EXPECT_NEAR(mb.min().z + at.z, b->min.z, 0.3f) << go->name;
        EXPECT_NEAR(mb.max().z + at.z, b->max.z, 0.3f) << go->name;
    }
    EXPECT_EQ(checked, 7); // 3 cars, 3 barriers, the ramp
    // The ramp's slope rises to the roof over its length.
    const engine::Mesh* ramp = PieceArt::ObstacleMesh(ArtKind::Ramp, game::ObstacleSizes::kRampRun).get();
    EXPECT_NEAR(ramp->bounds().size().z, game::ObstacleSizes::kRampRun, 0.01f);
    EXPECT_NEAR(ramp->bounds().max().y, game::ObstacleSizes::kRoofTop, 0.5f);
    EXPECT_EQ(PieceArt::ObstacleMesh(ArtKind::Train, 40), PieceArt::ObstacleMesh(ArtKind::Train, 40));
    EXPECT_EQ(PieceArt::ObstacleMesh(ArtKind::Ground, 40), nullptr);
}

std::string OutPath(const std::string& name) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "railwild-render";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The catalogue's static models are made on worker threads: every piece must get its own.
TEST_F(PieceArtTest, EveryPieceGetsTheStaticModelOfItsOwnDefinition) {
    MakeTrack();
    std::vector<std::string> errors;
    const std::vector<PieceDef> defs = PieceBuilder::LoadCatalogue(errors);
    ASSERT_GT(defs.size(), 20u);
    const auto built = PieceBuilder::Instantiate(defs);
    ASSERT_EQ(built.size(), defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        const engine::Transform* combined = built[i]->transform().Find("Static/Combined");
        ASSERT_NE(combined, nullptr) << defs[i].name;
        const auto* mr = combined->gameObject()->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(mr && mr->mesh) << defs[i].name;
        const engine::MeshPtr expected = PieceArt::StaticModel(defs[i]);
        EXPECT_EQ(mr->mesh->positions, expected->positions) << defs[i].name;
        EXPECT_EQ(mr->mesh->indices, expected->indices) << defs[i].name;
    }
}

class PieceArtRenderTest : public PieceArtTest {
protected:
    void SetUp() override {
        engine::DisplayOptions o;
        o.window.width = 360;
        o.window.height = 640;
        o.window.offscreen = true;
        o.window.vsync = false;
        o.frameCap = 0;
        if (!engine::Display::Open(o))
            GTEST_SKIP() << "no GLES 3.0 context can be created here (SDL offscreen + Mesa)";
    }
    void TearDown() override {
        engine::Display::Close();
        engine::RenderSettings::Reset();
        engine::Screen::Reset();
    }
    engine::Camera* MakeCamera(float z) {
        engine::GameObject* go = Create("Main Camera");
        go->tag = "MainCamera";
        go->transform().SetPosition({0, 33, z - 33});
        go->transform().SetRotation(engine::Euler(22, 0, 0));
        auto* cam = go->AddComponent<engine::Camera>();
        cam->fieldOfView = 60.0f;
        cam->farClipPlane = 1000.0f;
        cam->backgroundColor = engine::RenderSettings::fogColor;
        engine::GameObject* sun = Create("Sun");
        sun->transform().SetRotation(engine::Euler(50, 30, 0));
        sun->AddComponent<engine::Light>();
        return cam;
    }
};

TEST_F(PieceArtRenderTest, OnePieceCostsADrawPerStaticMaterialAndPerObstacleModel) {
    MakeCamera(0);
    game::Track* track = MakeTrack();
    PieceArtTestRunner runner;
    track->character = &runner;
    const PieceDef def = ParseOne(kPiece);
    auto built = PieceBuilder::Instantiate({def});
    auto* piece = built[0]->GetComponent<game::TrackPiece>();
    built[0]->transform().SetPosition({0, 0, 0});
    EXPECT_FALSE(piece->renderers()[0].render.Get()->enabled()) << "a parked piece draws nothing";
    track->activeTrackPieces = {piece};
    for (game::TrackObject* o : piece->objects) // what laying does, one object a frame
        o->Activate();
    piece->SetUpdateEnabled(true);
    piece->Activate();
    Step(2); // the fade-in switches every renderer: the camera is on the piece
    EXPECT_EQ(piece->pendingFadeRenderers(), 0u);
    engine::Display::RequestScreenshot(OutPath("piece-art-one.png"));
    Step(1);
    const engine::RenderStats& s = engine::Display::lastFrameStats();
    // 3 static materials; trains of two lengths, ramp, barrier, low and high barrier: 6 models.
    EXPECT_EQ(s.drawCalls, 3 + 6);
    EXPECT_EQ(s.instancedBatches, 1); // the two 40-long cars
}

TEST_F(PieceArtRenderTest, LaidCourseThroughEveryEnvironmentDraws) {
    std::vector<std::string> errors;
    engine::Random::InitState(3);
    game::Track* track = MakeTrack();
    PieceBuilder::Instantiate(PieceBuilder::LoadCatalogue(errors));
    ASSERT_TRUE(errors.empty()) << errors.front();
    PieceArtTestRunner runner;
    track->character = &runner;
    track->Restart();
    track->LayTrackPieces(0);
    engine::Camera* cam = MakeCamera(0);
    std::map<std::string, std::string> shots;
    // Run the course at top speed until each environment has been on screen once. The software
    // renderer is slow, so frames are drawn only to take a picture.
    const float speed = 240.0f;
    engine::Display::SetRenderingPaused(true);
    for (int frame = 0; frame < 60 * 200 && shots.size() < 3; ++frame) {
        runner.z += speed / 60.0f;
        track->LayTrackPieces(runner.z);
        cam->transform().SetPosition({0, 33, runner.z - 33});
        Step(1);
        const game::TrackPiece* here = nullptr;
        for (const game::TrackPiece* p : track->activeTrackPieces)
            if (p->CheckIfOnTrackPiece(runner.z + 100) && p->CheckIfOnTrackPiece(runner.z)) here = p;
        if (!here || here->pieceType != game::PieceType::ZStaight || !here->enabled()) continue;
        const std::string env = engine::EnumName(here->envType);
        if (shots.count(env) || runner.z - here->transform().position().z < 60) continue;
        // Shot once the piece has been turned on and has switched to its normal materials.
        if (here->pendingFadeRenderers() > 0) continue;
        engine::Display::SetRenderingPaused(false);
        shots[env] = OutPath("piece-art-" + env + ".png");
        engine::Display::RequestScreenshot(shots[env]);
        Step(1);
        const engine::Image img = engine::Display::lastScreenshot();
        const engine::RenderStats& s = engine::Display::lastFrameStats();
        size_t laid = track->activeTrackPieces.size();
        std::cout << env << ": " << s.drawCalls << " draw calls, " << s.triangles << " triangles, " << laid
                  << " pieces laid, " << s.visibleRenderers << " renderers visible -> " << shots[env] << "\n";
        // A handful of draws per laid piece, not one per part.
        EXPECT_LE(s.drawCalls, static_cast<int>(laid) * 12) << env;
        // The lower half of the view is track and scenery, not sky.
        int sky = 0, total = 0;
        for (int y = img.height / 2; y < img.height; y += 8)
            for (int x = 0; x < img.width; x += 8, ++total) {
                const engine::Color c = img.GetPixel(x, y);
                sky += glm::distance(engine::Vector3(c), engine::Vector3(engine::RenderSettings::fogColor)) <
                       0.03f;
            }
        EXPECT_LT(sky, total / 10) << env;
        engine::Display::SetRenderingPaused(true);
    }
    engine::Display::SetRenderingPaused(false);
    EXPECT_EQ(shots.size(), 3u) << "every environment was reached and drawn";
}

// Each obstacle kind of the text format, alone on a piece in every environment at the phone's
// portrait size: one model kind is one (instanced) draw beside the piece's three static ones.
class PieceArtKindsTest : public PieceArtRenderTest {
protected:
    void SetUp() override {
        engine::DisplayOptions o;
        o.window.width = 540;
        o.window.height = 960;
        o.window.offscreen = true;
        o.window.vsync = false;
        o.frameCap = 0;
        if (!engine::Display::Open(o))
            GTEST_SKIP() << "no GLES 3.0 context can be created here (SDL offscreen + Mesa)";
    }
};

TEST_F(PieceArtKindsTest, EveryObstacleKindDrawsAsOneModel) {
    struct Kind {
        const char* name;
        const char* env;
        const char* rows; // nearest row last, three lanes per row
        int models = 1;
    };
    const Kind kinds[] = {
        {"train-ramp", "Forest", ". T .\n. T .\n. T .\n. / .\n. . .\n. . .\n. . .\n. . .\n", 2},
        {"barrier", "Rock", "B B B\n. . .\n. . .\n. . .\n"},
        {"low-barrier", "Mine", "j j j\n. . .\n. . .\n. . .\n"},
        {"roll-barrier", "Forest", "r r r\n. . .\n. . .\n. . .\n"},
        {"bush", "Forest", "b b b\n. . .\n. . .\n. . .\n"},
        {"light-signal", "Mine", "i i i\n. . .\n. . .\n. . .\n"},
        {"power-box", "Rock", "o o o\n. . .\n. . .\n. . .\n"},
        {"underpass", "Rock", "u u u\n u u u\n. . .\n. . .\n. . .\n"},
        {"falling-barrier", "Forest", "F F F\n. . .\n. . .\n. . .\n"}, // hanging, before it drops
        {"rolling-train", "Mine", ". . .\n. . .\n. . .\n. . .\nM M M\nM M M\n. . .\n. . .\n"},
    };
    engine::Camera* cam = MakeCamera(0);
    game::Track* track = MakeTrack();
    PieceArtTestRunner runner;
    track->character = &runner;
    float z = 0.0f;
    for (const Kind& k : kinds) {
        // Each piece far beyond the last one's view, so every picture shows one kind.
        z += 3000.0f;
        runner.z = z;
        cam->transform().SetPosition({0, 33, z - 33});
        std::string text = std::string("piece Kind\n  env ") + k.env + "\n  length 400\n  grid\n";
        std::istringstream rows(k.rows);
        for (std::string row; std::getline(rows, row);)
            text += "    | " + row + " |\n";
        text += "    | . . . |\n    | . . . |\n    | . . . |\n  end\n";
        const PieceDef def = ParseOne(text.c_str());
        auto built = PieceBuilder::Instantiate({def});
        auto* piece = built[0]->GetComponent<game::TrackPiece>();
        built[0]->transform().SetPosition({0, 0, z - 60}); // the ground reaches under the camera
        track->activeTrackPieces = {piece};
        for (game::TrackObject* o : piece->objects)
            o->Activate();
        piece->SetUpdateEnabled(true);
        piece->Activate();
        Step(2);
        const std::string shot = OutPath(std::string("kind-") + k.name + ".png");
        engine::Display::RequestScreenshot(shot);
        Step(1);
        const engine::RenderStats& s = engine::Display::lastFrameStats();
        std::cout << k.name << " (" << k.env << "): " << s.drawCalls << " draw calls -> " << shot << "\n";
        EXPECT_EQ(s.drawCalls, 3 + k.models) << k.name;
    }
}

} // namespace

namespace {

// The corners of a model, in order: two letters drawn alike would give the same list.
std::vector<float> Outline(const engine::Mesh& mesh) {
    std::vector<float> out;
    for (const auto& p : mesh.positions)
        out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

} // namespace

TEST_F(PieceArtTest, EveryDailyLetterHasItsOwnModel) {
    const auto& letters = PieceArt::LetterMeshes();
    ASSERT_EQ(letters.size(), 26u);
    std::set<std::vector<float>> outlines;
    for (const auto& mesh : letters) {
        ASSERT_NE(mesh, nullptr);
        outlines.insert(Outline(*mesh));
    }
    EXPECT_EQ(outlines.size(), 26u) << "two letters share a model";
    // Built once: the pickups of every piece share them.
    EXPECT_EQ(PieceArt::LetterMeshes()[0].get(), letters[0].get());
}

TEST_F(PieceArtTest, LetterPickupShowsTheLetterItIsGiven) {
    MakeTrack();
    auto built = PieceBuilder::Instantiate({ParseOne(R"(
piece Letters
  type ZStaight
  env Forest
  length 100
  grid
    | . P . |
    | . . . |
  end
)")});
    ASSERT_EQ(built.size(), 1u);
    auto* pickup = built[0]->GetComponentInChildren<game::DailyLetterPickup>(true);
    ASSERT_NE(pickup, nullptr);
    ASSERT_NE(pickup->LetterMesh, nullptr);
    const engine::MeshPtr generic = pickup->LetterMesh->mesh;
    ASSERT_NE(generic, nullptr);

    const auto& letters = PieceArt::LetterMeshes();
    pickup->SetLetter(u'C');
    EXPECT_EQ(pickup->LetterMesh->mesh, letters[2]);
    pickup->SetLetter(u'Z');
    EXPECT_EQ(pickup->LetterMesh->mesh, letters[25]);
    // A character with no model keeps the letter shown before it.
    pickup->SetLetter(u'a');
    EXPECT_EQ(pickup->LetterMesh->mesh, letters[25]);
    EXPECT_NE(letters[25], generic);
}
