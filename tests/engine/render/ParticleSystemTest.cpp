/*
 * Runs particle effects without drawing them and checks emission, lifetime, motion, billboards and
 * repeatability. Make builds a quiet system with a fixed lifetime of one second; a test then sets
 * its fields, starts it and moves time on, by frames with Step or by seconds with Simulate. Sixty
 * steps make one second.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/render/Camera.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ParticleSystemTest : public testing_support::SceneFixture {
protected:
    ParticleSystem* Make(bool playOnAwake = false) {
        GameObject* go = Create("Fx");
        go->transform().SetPosition({0, 10, 0});
        // Holding construction open until the fields are set lets the component wake with the
        // caller's playOnAwake; set after waking, it would come too late.
        scene().BeginConstruction();
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        // With no steady emission, a test gets just the particles it asks for.
        ps->emissionRate = 0;
        ps->startLifetime = {1, 1};
        scene().FinishConstruction(go);
        return ps;
    }
};

TEST_F(ParticleSystemTest, BurstsRatesAndLifetimes) {
    ParticleSystem* ps = Make();
    ps->burstCount = 5;
    ps->emissionRate = 30;
    ps->duration = 1.0f;
    ps->looping = false;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    Step(30); // half a second
    // A burst of 5 plus 30 per second for half a second makes 20, give or take one at a frame's
    // edge.
    EXPECT_NEAR(ps->particleCount(), 5 + 15, 1);
    Step(60);
    EXPECT_FALSE(ps->isEmitting()) << "a non-looping system stops emitting after its duration";
    EXPECT_TRUE(ps->isPlaying()) << "but plays on while particles live";
    Step(60);
    // At 2.5 seconds, the last particles, born near second 1, have outlived their one second.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeLoopsAndStopLetsParticlesRunOut) {
    ParticleSystem* ps = Make(true);
    ps->emissionRate = 10;
    ps->duration = 0.5f;
    EXPECT_TRUE(ps->isPlaying());
    Step(120);
    EXPECT_TRUE(ps->isEmitting()) << "looping";
    // At 10 per second and one second of life, births and deaths balance at about 10, however
    // often the half-second cycle repeats.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    ps->Stop();
    ps->Simulate(0.5f);
    EXPECT_GT(ps->particleCount(), 0);
    // This brings the time since Stop to 1.1 seconds, past the longest life left.
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, MotionColourAndSizeOverLife) {
    ParticleSystem* ps = Make();
    ps->shape = ParticleShape::Box;
    // A box of no size and a speed of zero start the particle exactly at the emitter, so gravity
    // alone moves it.
    ps->boxSize = Vector3(0.0f);
    ps->startSpeed = {0, 0};
    ps->gravity = {0, -10, 0};
    ps->startLifetime = {2, 2};
    ps->colorOverLifetimeStart = Colors::white;
    ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
    ps->sizeOverLifetimeStart = 1;
    ps->sizeOverLifetimeEnd = 3;
    ps->Play();
    ps->Emit(1);
    ps->Simulate(1.0f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    // Falling for one second at 10 covers half of 10, so y goes from 10 to 5; the tolerance leaves
    // room for stepwise integration.
    EXPECT_NEAR(p.position.y, 10.0f - 5.0f, 0.2f) << "fell under gravity from the emitter";
    // The billboard at half-life is twice the start size and half transparent.
    GameObject* camGo = Create("Cam");
    camGo->transform().SetPosition({0, 5, -10});
    Camera* cam = camGo->AddComponent<Camera>();
    const Mesh* quads = ps->DrawMesh(*cam);
    ASSERT_NE(quads, nullptr);
    ASSERT_EQ(quads->vertexCount(), 4u);
    // Corners 0 and 2 are opposite, so a square of side 2 puts them 2 times the root of 2 apart.
    EXPECT_NEAR(glm::length(quads->positions[2] - quads->positions[0]), 2.0f * std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(quads->colors[0].w, 0.5f, 1e-3f);
    EXPECT_TRUE(ps->bounds().Contains(p.position));
}

TEST_F(ParticleSystemTest, SameSeedSameEffect) {
    auto run = [&](uint32_t seed) {
        ParticleSystem* ps = Make();
        // Seeding comes before Play and Emit, since the random start values are drawn when
        // particles are born.
        ps->Seed(seed);
        ps->shape = ParticleShape::Sphere;
        ps->startSpeed = {1, 5};
        ps->Play();
        ps->Emit(10);
        ps->Simulate(0.3f);
        return ps->particles()[3].position;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

} // namespace
