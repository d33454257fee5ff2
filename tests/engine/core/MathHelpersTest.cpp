/*
 * Checks the engine's small maths helpers against values worked out by hand: easing and
 * interpolation, Hermite curves, damped smoothing, a bit mask and seeded random streams. Each test
 * builds its own objects, so none depends on another. Order matters within a test: curve keys go
 * in before sampling, a damper's target is set before its updates, and two random streams are
 * stepped in lockstep.
 */
#include "engine/core/Curve.h"
#include "engine/core/IntMask.h"
#include "engine/core/Random.h"
#include "engine/core/SmoothDamp.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(MathHelpersTest, BellAndSmoothStep) {
    EXPECT_FLOAT_EQ(pMath::Bell(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(pMath::Bell(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(pMath::Bell(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(pMath::Bell(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(2.0f, 4.0f, 0.5f), 3.0f);
    // The factor is clamped to 0..1; unclamped, these two calls would give 15 and -10.
    EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
}

TEST(MathHelpersTest, CurveTunnelDipShape) {
    // The camera's tunnel dip: 0 at both ends, the delta at the middle, constant outside.
    const float L = 100.0f, delta = -12.0f;
    Curve c;
    c.AddKey(0.0f, Vector3(0), Vector3(0, -1, 0), Vector3(0, -1, 0));
    c.AddKey(L / 2, Vector3(0, delta, 0));
    c.AddKey(L, Vector3(0), Vector3(0, 0.001f, 0), Vector3(0, 0.001f, 0));
    // End tangents are not extended past the keys: following the slope of -1 back to -5 would give
    // 5.
    EXPECT_FLOAT_EQ(c.Evaluate(-5.0f).y, 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(L / 2).y, delta);
    EXPECT_FLOAT_EQ(c.Evaluate(L + 30.0f).y, 0.0f);
    EXPECT_FLOAT_EQ(c.minTime(), 0.0f);
    EXPECT_FLOAT_EQ(c.maxTime(), L);
    // Hermite on the first half: h00·0 + h10·dt·(-1) + h01·delta + h11·dt·0 at u = 0.5.
    const float dt = L / 2;
    // The start slope adds -6.25 and the middle key -6, so the expected -12.25 lies slightly below
    // delta.
    EXPECT_NEAR(c.Evaluate(L / 4).y, 0.125f * dt * -1.0f + 0.5f * delta, 1e-4f);
    // The smooth middle key is flat: both neighbours are 0.
    EXPECT_NEAR(c.x.keys()[1].inTangent, 0.0f, 1e-6f);
}

TEST(MathHelpersTest, CurveAutoTangentsAreMeanOfSlopes) {
    KeyframeCurve k;
    k.AddKey(0.0f, 0.0f);
    k.AddKey(1.0f, 2.0f);
    k.AddKey(3.0f, 2.0f);
    EXPECT_FLOAT_EQ(k.keys()[0].outTangent, 2.0f);
    // The slopes either side are 2 and 0, mean 1; an end key takes its only neighbouring slope.
    EXPECT_FLOAT_EQ(k.keys()[1].inTangent, 1.0f);
    EXPECT_FLOAT_EQ(k.keys()[2].inTangent, 0.0f);
    EXPECT_FLOAT_EQ(k.Evaluate(1.0f), 2.0f);
}

TEST(MathHelpersTest, SmoothDampMatchesTheFormula) {
    SmoothDampFloat s(0.0f, 0.5f);
    s.target = 10.0f;
    const float dt = 1.0f / 60.0f;
    // One step by hand.
    const float omega = 2.0f / 0.5f, x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Measured from the target, hence negative: temp is about -0.667 and the first step lands near
    // 0.02.
    const float change = 0.0f - 10.0f;
    const float temp = (0.0f + omega * change) * dt;
    const float expectRate = (0.0f - omega * temp) * decay;
    const float expectValue = 10.0f + (change + temp) * decay;
    EXPECT_FLOAT_EQ(s.Update(dt), expectValue);
    EXPECT_FLOAT_EQ(s.rate, expectRate);
    for (int i = 0; i < 600; ++i)
        s.Update(dt);
    EXPECT_NEAR(s.value, 10.0f, 1e-3f);
    EXPECT_LE(s.value, 10.0f); // never overshoots
}

TEST(MathHelpersTest, SmoothDampDiscardsNaNAndWorksPerComponent) {
    SmoothDampFloat s(3.0f, 0.0f); // smooth time 0 gives inf / NaN arithmetic
    s.target = 5.0f;
    s.Update(1.0f / 60.0f);
    EXPECT_FALSE(std::isnan(s.value));

    SmoothDampVector3 v(Vector3(0), 0.2f);
    v.target = Vector3(1, -1, 0);
    const Vector3 r = v.Update(0.1f);
    EXPECT_GT(r.x, 0.0f);
    EXPECT_LT(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.z, 0.0f);
    EXPECT_FLOAT_EQ(r.x, -r.y);
}

TEST(MathHelpersTest, IntMaskBits) {
    IntMask m;
    m.Set(0);
    m.Set(31);
    m.Set(40); // ignored
    EXPECT_TRUE(m.IsSet(31));
    // Bit 31 is the sign bit of the stored int.
    EXPECT_LT(m.value, 0);
    EXPECT_FALSE(m.IsSet(32));
    EXPECT_EQ(m.CountSet(), 2);
    m.Set(1);
    // The argument counts bits from bit 0: bits 0 and 1 are set, but bit 2 is clear, so 3 fails.
    EXPECT_TRUE(m.AllSet(2));
    EXPECT_FALSE(m.AllSet(3));
}

TEST(MathHelpersTest, RandomIsSeededAndInRange) {
    RandomStream a(7), b(7);
    bool sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        const int r = a.Range(0, 3);
        EXPECT_EQ(r, b.Range(0, 3));
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        sawMax |= r == 2;
        const float f = a.Range(-1.0f, 1.0f);
        // Mirrors a's draw; skipping it would put the streams out of step and break the next
        // integer comparison.
        b.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(glm::length(a.insideUnitSphere()), 1.0f + 1e-6f);
        b.insideUnitSphere();
    }
    EXPECT_TRUE(sawMax);
    // An empty integer range returns its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

} // namespace
