// The sky's answers to the pieces the runner crosses, and the tunnel and stair sections.

#include "game/track/Sky.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "game/track/Track.h"
#include "game/track/TrackPiece.h"
#include "game/track/Tunnel.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace game {
namespace {

// Plain fields stand in for the state of the run, so a test can switch the tutorial, flight or
// first rain between two calls to the sky.
struct FakeSkyRun final : SkyRun {
    bool tutorialDone = true, flypack = false, firstRain = false;
    float height = 0.0f;
    bool TutorialCompleted() const override { return tutorialDone; }
    bool IsInFlypackMode() const override { return flypack; }
    float CharacterHeight() const override { return height; }
    bool FirstRain() const override { return firstRain; }
};

struct FakeWeather final : WeatherEffects {
    bool rain = false, lightning = false;
    void SetRain(bool on) override { rain = on; }
    void SetLightning(bool on) override { lightning = on; }
};

// Builds a sky with a known colour and zero tint, linked to a fake run and fake weather. The tests
// pass piece changes straight to OnChangeTrackPiece, then step time and read the material, the
// global distortion and the weather flags.
class SkyTest : public testing_support::SceneFixture {
protected:
    SkyTest() {
        engine::GameObject* go = Create("Sky");
        auto* r = go->AddComponent<engine::MeshRenderer>();
        auto m = engine::MakeMaterial("Sky", engine::Shaders::Sky, engine::Color(0.5f, 0.6f, 0.7f, 1.0f));
        m->SetFloat("_TintValue", 0.0f);
        r->SetSharedMaterial(m);
        sky = go->AddComponent<Sky>();
        sky->run = &run;
        sky->effects = &weather;
        sky->normalTexture = engine::Texture::Solid(engine::Colors::white, "Day");
        sky->rainTexture = engine::Texture::Solid(engine::Colors::black, "Rain");
        // The links and textures are set before this first frame, so the sky already has them when
        // it runs.
        Step(1);
        // straight(), intoMine() and outOfMine() pick pieces by index, so this order must match
        // theirs.
        for (PieceType t : {PieceType::ZStaight, PieceType::ZForestToMineEnd, PieceType::ZMineToForestEnd}) {
            auto* p = Create("Piece")->AddComponent<TrackPiece>();
            p->pieceType = t;
            pieces.push_back(p);
        }
        // The distortion is a global shader value, not part of this sky, so one left behind by an
        // earlier test would upset the comparisons with zero.
        engine::Shader::SetGlobalVector("_Distort", engine::Vector4(0.0f));
    }
    // The sky stops the rain on its way out, through the fakes below; the scene must go while
    // they are still here, not in the base class after them.
    ~SkyTest() override { testing_support::ResetWorld(); }
    TrackPiece* straight() const { return pieces[0]; }
    TrackPiece* intoMine() const { return pieces[1]; }
    TrackPiece* outOfMine() const { return pieces[2]; }
    float tint() const { return sky->mat->GetFloat("_TintValue"); }
    engine::Color colour() const { return sky->mat->GetColor("_Color"); }

    FakeSkyRun run;
    FakeWeather weather;
    Sky* sky = nullptr;
    std::vector<TrackPiece*> pieces;
};

TEST_F(SkyTest, IntoTheMineItDarkensAndBendsAndOutOfItClears) {
    sky->OnChangeTrackPiece(straight(), intoMine());
    // The fade is spread over frames; 1.6 seconds is enough for it to reach its end values, which
    // are compared exactly.
    StepSeconds(1.6);
    EXPECT_EQ(colour(), engine::Colors::black);
    EXPECT_FLOAT_EQ(tint(), 1.0f);
    EXPECT_EQ(engine::Shader::GetGlobalVector("_Distort"), Sky::kMineDistort);
    sky->OnChangeTrackPiece(intoMine(), outOfMine());
    StepSeconds(1.6);
    EXPECT_EQ(colour(), engine::Color(0.5f, 0.6f, 0.7f, 1.0f));
    EXPECT_FLOAT_EQ(tint(), 0.0f);
    EXPECT_EQ(engine::Shader::GetGlobalVector("_Distort"), engine::Vector4(0.0f));
}

TEST_F(SkyTest, NonTransitionsAndAnUnfinishedTutorialChangeNothing) {
    sky->OnChangeTrackPiece(straight(), straight());
    // Without a previous piece there is no crossing to judge, so even the mine entrance starts no
    // fade.
    sky->OnChangeTrackPiece(nullptr, intoMine());
    run.tutorialDone = false;
    sky->OnChangeTrackPiece(straight(), intoMine());
    StepSeconds(1.0);
    EXPECT_FALSE(sky->fadeIn || sky->fadeOut);
    EXPECT_FLOAT_EQ(tint(), 0.0f);
    EXPECT_EQ(engine::Shader::GetGlobalVector("_Distort"), engine::Vector4(0.0f));
}

TEST_F(SkyTest, LeavingTheMineInFlightKeepsTheColourButFadesTheDistortion) {
    sky->OnChangeTrackPiece(straight(), intoMine());
    StepSeconds(1.6);
    // The flypack flag stays false, so the height alone makes this count as flight.
    run.height = 120.0f;
    const int chance = sky->random;
    sky->OnChangeTrackPiece(intoMine(), outOfMine());
    StepSeconds(1.6);
    EXPECT_EQ(colour(), engine::Colors::black);
    EXPECT_FLOAT_EQ(tint(), 1.0f);
    EXPECT_FALSE(sky->isRaining);
    // An exit in flight does not count as a dry one: the chance stays put instead of rising by 30.
    EXPECT_EQ(sky->random, chance);
    EXPECT_EQ(engine::Shader::GetGlobalVector("_Distort"), engine::Vector4(0.0f));
}

TEST_F(SkyTest, FadeInAndFadeOutTogetherHoldTheTint) {
    sky->mat->SetFloat("_TintValue", 0.4f);
    // One flag raises the tint and the other lowers it, so with both set neither may win and 0.4
    // has to survive a full second.
    sky->fadeIn = sky->fadeOut = true;
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(tint(), 0.4f);
}

TEST_F(SkyTest, TheRainChanceRisesByThirtyAndFallsBackAfterRain) {
    // Whatever the draws, each dry exit adds 30 (mod 100) and each rainy one resets to 30.
    int expected = Sky::kFirstRainChance;
    int rains = 0;
    for (int i = 0; i < 40; ++i) {
        sky->OnChangeTrackPiece(straight(), intoMine());
        Step(2);
        const int before = sky->random;
        // Read after entering the mine but before leaving it, which shows that only the exit moves
        // the chance.
        ASSERT_EQ(before, expected);
        sky->OnChangeTrackPiece(intoMine(), outOfMine());
        Step(1);
        if (sky->isRaining) {
            ++rains;
            EXPECT_TRUE(weather.rain);
            EXPECT_EQ(sky->random, Sky::kFirstRainChance);
        } else {
            EXPECT_EQ(sky->random, (before + 30) % 100);
        }
        expected = sky->random;
    }
    // Without this, a sky that never rained would pass the loop with its rain branch untested.
    EXPECT_GT(rains, 0);
    // The mine stops the rain; Init clears everything.
    sky->OnChangeTrackPiece(straight(), intoMine());
    // No frame has run since the crossing, so the rain must stop within the call itself and not at
    // the end of the fade.
    EXPECT_FALSE(weather.rain);
    sky->Init();
    EXPECT_EQ(sky->random, Sky::kFirstRainChance);
    EXPECT_FLOAT_EQ(tint(), 0.0f);
}

TEST_F(SkyTest, TheFirstRainOpensWithLightningThenRainsWithFlashes) {
    run.firstRain = true;
    // Short, distinct times make the flashes easy to place. With rain starting at about 10
    // seconds, the first flash runs from about 12 to 13; the checks fall at 10.1, 12.15 and 13.2,
    // each just past a change.
    sky->lightningInterval = 2.0f;
    sky->lightningDuartion = 1.0f;
    sky->StartRain();
    EXPECT_TRUE(weather.lightning);
    EXPECT_FALSE(weather.rain);
    StepSeconds(10.1);
    EXPECT_TRUE(weather.rain);
    EXPECT_FALSE(weather.lightning);
    StepSeconds(2.05);
    EXPECT_TRUE(weather.lightning);
    StepSeconds(1.05);
    EXPECT_FALSE(weather.lightning);
    sky->StopRain();
    EXPECT_FALSE(weather.rain);
}

// Writes every call down as text, so one comparison covers which calls came, their order and their
// lengths. `section` keeps the stair passed last; a plain tunnel passes none and leaves it alone.
struct RecordingRunner final : TunnelRunner {
    std::vector<std::string> calls;
    const Tunnel* section = nullptr;
    // The cast to int drops the decimals that to_string would print for a float, giving "tunnel
    // 300".
    void StartTunnel(float l) override { calls.push_back("tunnel " + std::to_string(static_cast<int>(l))); }
    void EndTunnel() override { calls.push_back("endTunnel"); }
    void StartUpstair(float l, const Tunnel& s) override {
        calls.push_back("up " + std::to_string(static_cast<int>(l)));
        section = &s;
    }
    void EndUpstair() override { calls.push_back("endUp"); }
    void StartDownstair(float l, const Tunnel& s) override {
        calls.push_back("down " + std::to_string(static_cast<int>(l)));
        section = &s;
    }
    void EndDownstair() override { calls.push_back("endDown"); }
    void SetCanJump(bool can) override { calls.push_back(can ? "jump" : "noJump"); }
};

// Links a track to the recording runner and tags a collider as the player. The tests call the
// trigger methods directly, so no physics step or real overlap is involved.
class TunnelTest : public testing_support::SceneFixture {
protected:
    TunnelTest() {
        track = Create("Track")->AddComponent<Track>();
        track->tunnels = &runner;
        player = Create("Player")->AddComponent<engine::BoxCollider>();
        player->gameObject()->tag = "Player";
    }
    // Makes a section with a trigger box 300 deep and, if asked, markers that rise 30 over 200.
    // The type and markers are set before construction finishes, because the section's length and
    // slope are expected to be ready on return.
    Tunnel* Section(Tunnel::TunnelType type, bool markers) {
        engine::GameObject* go = Create("Section");
        scene().BeginConstruction();
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize({60.0f, 40.0f, 300.0f});
        box->SetIsTrigger(true);
        auto* t = go->AddComponent<Tunnel>();
        t->type = type;
        if (markers) {
            engine::GameObject* a = Create("Start", go);
            engine::GameObject* b = Create("End", go);
            a->transform().SetPosition({0.0f, 0.0f, 0.0f});
            b->transform().SetPosition({0.0f, 30.0f, 200.0f});
            t->start = &a->transform();
            t->end = &b->transform();
        }
        scene().FinishConstruction(go);
        return t;
    }
    RecordingRunner runner;
    Track* track = nullptr;
    engine::BoxCollider* player = nullptr;
};

TEST_F(TunnelTest, SectionsTellTheRunnerAndNoneDoesNothing) {
    Tunnel* tunnel = Section(Tunnel::TunnelType::Tunnel, false);
    Tunnel* up = Section(Tunnel::TunnelType::Upstair, true);
    Tunnel* down = Section(Tunnel::TunnelType::Downstair, true);
    Tunnel* none = Section(Tunnel::TunnelType::None, true);
    EXPECT_FLOAT_EQ(tunnel->tunnelLength, 300.0f); // the collider's depth without markers
    // The markers win over the box: 200 between them, not the 300 of the collider. The slope is 30
    // / 200 = 0.15.
    EXPECT_FLOAT_EQ(up->tunnelLength, 200.0f);
    EXPECT_FLOAT_EQ(up->slope, 0.15f);
    // `none` goes first and has markers too, yet the record opens with "tunnel 300", so its type
    // alone silences it.
    for (Tunnel* t : {none, tunnel, up, down}) {
        t->OnTriggerEnter(*player);
        t->OnTriggerExit(*player);
    }
    // Stairs forbid jumping after they report their start and allow it again after their end; a
    // plain tunnel leaves jumping alone.
    EXPECT_EQ(runner.calls, (std::vector<std::string>{"tunnel 300", "endTunnel", "up 200", "noJump", "endUp",
                                                      "jump", "down 200", "noJump", "endDown", "jump"}));
    EXPECT_EQ(runner.section, down);
    // Only the player's capsule counts.
    player->gameObject()->tag = "Untagged";
    up->OnTriggerEnter(*player);
    // Still the ten calls from the loop, so the untagged collider added nothing.
    EXPECT_EQ(runner.calls.size(), 10u);
}

TEST_F(TunnelTest, AStairGivesItsHeightAlongItsLength) {
    Tunnel* up = Section(Tunnel::TunnelType::Upstair, true);
    EXPECT_FLOAT_EQ(up->GetYFromZ(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(up->GetYFromZ(100.0f), 15.0f);
    // The slope alone would give 250 * 0.15 = 37.5, but the height is held at the end marker's 30.
    EXPECT_FLOAT_EQ(up->GetYFromZ(250.0f), 30.0f); // past the end: the end's height
    EXPECT_FLOAT_EQ(up->GetDeltaY(10.0f), 1.5f);
    EXPECT_FLOAT_EQ(up->GetEndY(), 30.0f);
    // The angle is the arctangent of the slope, and atan(0.15) is about 8.53 degrees.
    EXPECT_NEAR(up->SlopeDegrees(), 8.53f, 0.01f);
    // A section without markers has no end to take a height from and answers 0.
    EXPECT_FLOAT_EQ(Section(Tunnel::TunnelType::Tunnel, false)->GetEndY(), 0.0f);
}

} // namespace
} // namespace game
