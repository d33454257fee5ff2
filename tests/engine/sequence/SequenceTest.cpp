/*
 * Runs coroutine sequences on a host behaviour and records what they do in vectors and counters,
 * stepping the scene frame by frame in between. A sequence started on the host runs at once to its
 * first wait, later frames resume it, and disabling, deactivating or destroying the host ends it.
 * CurrentSequence is stepped by hand instead, and tweens call back with a progress value. The last
 * test counts the heap blocks behind coroutine frames to show that ended sequences give theirs
 * back for reuse. Expected counts depend on frames of 1/60 s.
 */
#include "engine/sequence/myTween.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Adds nothing to Behaviour; it is only an owner for the sequences under test.
class Host : public Behaviour {};

class SequenceTest : public testing_support::SceneFixture {
protected:
    // A member initialiser may call Create because the SceneFixture base is built before the
    // members.
    Host* host = Create("host")->AddComponent<Host>();
    std::vector<std::string> log_;
};

// The coroutine frame keeps a reference to out but its own copy of seconds, so the vector must
// outlive the sequence.
Sequence WaitThenMark(std::vector<std::string>& out, float seconds) {
    out.push_back("begin");
    co_await WaitSeconds(seconds);
    out.push_back("end@" + std::to_string(Time::frameCount()));
}

TEST_F(SequenceTest, StartedSequenceRunsToItsFirstWaitAtOnce) {
    host->StartCoroutine(WaitThenMark(log_, 0.5f));
    EXPECT_EQ(log_, (std::vector<std::string>{"begin"}));
}

TEST_F(SequenceTest, ScaledWaitResumesAtFirstFrameWhoseClockReachedItsEnd) {
    host->StartCoroutine(WaitThenMark(log_, 0.5f));
    // After 29 frames the clock is at 29/60, about 0.483, still short of 0.5.
    Step(29);
    EXPECT_EQ(log_.size(), 1u);
    Step(1); // frame 30: clock = 30/60 = 0.5 exactly
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[1], "end@30");
}

TEST_F(SequenceTest, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
    std::vector<std::string> real;
    host->StartCoroutine(WaitThenMark(log_, 0.1f));
    // Captures nothing and takes its vector as a parameter. The lambda is a temporary that is gone
    // by the time the sequence resumes; parameters are kept in the coroutine frame, whereas
    // captures would be lost with the lambda.
    host->StartCoroutine([](std::vector<std::string>& out) -> Sequence {
        co_await WaitRealSeconds(0.1f);
        out.push_back("real");
    }(real));
    Time::SetTimeScale(0.0f);
    Step(120);
    // Only "begin" is there: 120 frames passed, but the scaled clock stood still.
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(real, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1.0f);
    // Six frames of 1/60 s make up the whole 0.1 s, so the frozen frames counted for nothing.
    Step(6);
    EXPECT_EQ(log_.size(), 2u);
}

TEST_F(SequenceTest, NestedSequencesAndWaitUntil) {
    bool go = false;
    auto child = [](std::vector<std::string>& out) -> Sequence {
        out.push_back("child");
        co_await NextFrame();
        out.push_back("child done");
    };
    // This lambda may capture by reference because it is a named local, as are go and child, and
    // all of them outlive the sequence.
    auto parent = [&](std::vector<std::string>& out) -> Sequence {
        co_await WaitUntil([&] { return go; });
        out.push_back("released");
        co_await child(out);
        out.push_back("parent done");
    };
    host->StartCoroutine(parent(log_));
    Step(3);
    EXPECT_TRUE(log_.empty());
    go = true;
    // The released parent goes straight on into the child, which runs to its own first wait within
    // the same frame.
    Step();
    EXPECT_EQ(log_, (std::vector<std::string>{"released", "child"}));
    // The child's end resumes the parent in the same frame, so awaiting a child costs no extra
    // frame.
    Step();
    EXPECT_EQ(log_, (std::vector<std::string>{"released", "child", "child done", "parent done"}));
    EXPECT_EQ(host->runningCoroutines(), 0u);
}

TEST_F(SequenceTest, DisablingOrDestroyingTheBehaviourStopsItsSequences) {
    auto ticker = [](int& n) -> Sequence {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    };
    int a = 0;
    host->StartCoroutine(ticker(a));
    Step(2);
    // One pass when started and one for each of the two frames.
    EXPECT_EQ(a, 3);
    host->SetEnabled(false);
    Step(2);
    EXPECT_EQ(a, 3);

    host->SetEnabled(true);
    int b = 0;
    host->StartCoroutine(ticker(b));
    host->gameObject()->SetActive(false);
    Step();
    // Only the pass made at the start: the object was inactive before any frame could resume the
    // sequence.
    EXPECT_EQ(b, 1);

    host->gameObject()->SetActive(true);
    int c = 0;
    host->StartCoroutine(ticker(c));
    scene().Destroy(host->gameObject());
    Step(3);
    EXPECT_EQ(c, 2); // ran once at start and once in the frame whose end destroyed it
}

TEST_F(SequenceTest, StopCoroutineFromInsideAnotherSequence) {
    int n = 0;
    // The victim is started first, so it counts to 1 at once and to 2 in the next frame, before
    // the second sequence stops it in that same frame.
    SequenceId victim = host->StartCoroutine([](int& n) -> Sequence {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    }(n));
    host->StartCoroutine([](Host* h, SequenceId id) -> Sequence {
        co_await NextFrame();
        h->StopCoroutine(id);
        h->StopAllCoroutines(); // also stops this very sequence, after this step returns
        co_await NextFrame();
        // Reached only if a sequence that stopped itself were resumed.
        ADD_FAILURE() << "resumed after StopAllCoroutines";
    }(host, victim));
    Step(3);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(host->runningCoroutines(), 0u);
}

TEST_F(SequenceTest, CurrentSequenceMayReplaceItselfWhileStepped) {
    CurrentSequence current;
    std::vector<std::string>& out = log_;
    struct Ctx {
        CurrentSequence* slot;
        std::vector<std::string>* out;
    } ctx{&current, &out};
    auto second = [](Ctx c) -> Sequence {
        c.out->push_back("second");
        co_await NextFrame();
        c.out->push_back("second again");
    };
    // Takes a copy of second. The context goes in as a parameter, so it lives in the coroutine
    // frame.
    auto first = [second](Ctx c) -> Sequence {
        c.out->push_back("first");
        c.slot->Set(second(c));
        // The old frame lives until this step returns, so it may finish its work.
        c.out->push_back("first still running");
        co_await NextFrame();
        c.out->push_back("first resumed");
    };
    // Set only stores the sequence: nothing is recorded until Step runs it.
    current.Set(first(ctx));
    current.Step();
    EXPECT_EQ(out, (std::vector<std::string>{"first", "first still running"}));
    // The first sequence was replaced while running, so this step begins the second one and "first
    // resumed" is not recorded.
    current.Step();
    EXPECT_EQ(out, (std::vector<std::string>{"first", "first still running", "second"}));
    current.Step();
    EXPECT_EQ(out.back(), "second again");
    EXPECT_FALSE(current.IsRunning());
}

TEST_F(SequenceTest, TweenCallsBelowOneEveryFrameThenExactlyOneOnce) {
    std::vector<float> ts;
    // 0.1 s is six frames. The first call comes at the start with t = 0, so there are six values
    // below one and then the final 1.
    myTween::To(*host, 0.1f, [&](float t) { ts.push_back(t); });
    Step(10);
    // Frames of 1/60 s: t = 0, 1/6, ... 5/6 and then the closing 1.
    ASSERT_EQ(ts.size(), 7u);
    // Leaves out the last element; i + 1 < size() also avoids the wrap that size() - 1 would give
    // on an empty vector.
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        EXPECT_LT(ts[i], 1.0f);
        EXPECT_NEAR(ts[i], static_cast<float>(i) / 6.0f, 1e-4f);
    }
    EXPECT_EQ(ts.back(), 1.0f);
    EXPECT_EQ(std::count(ts.begin(), ts.end(), 1.0f), 1);

    std::vector<float> zero;
    // With no duration there is no progress to divide up: the callback gets 1 once, before any
    // frame is stepped.
    myTween::To(*host, 0.0f, [&](float t) { zero.push_back(t); });
    EXPECT_EQ(zero, (std::vector<float>{1.0f}));
}

} // namespace

namespace {
TEST(SequenceFramePoolTest, EndedSequencesLendTheirFramesToTheNextOnes) {
    auto once = []() -> engine::Sequence { co_await engine::NextFrame(); };
    // Earlier tests in this process may have left frames in the pool: hold sequences alive until
    // the pool has to grow, so it is known to be empty for this frame size.
    std::vector<engine::Sequence> alive;
    alive.reserve(4096);
    const std::size_t start = engine::SequenceFramePool::heapBlocks();
    // Creating a sequence allocates its frame without running it. The loop ends when a request
    // first has to go to the heap, and the limit of 4000 stops it if that never happens.
    while (engine::SequenceFramePool::heapBlocks() == start && alive.size() < 4000)
        alive.push_back(once());
    const std::size_t full = engine::SequenceFramePool::heapBlocks();
    ASSERT_EQ(full, start + 1);
    alive.push_back(once());
    EXPECT_EQ(engine::SequenceFramePool::heapBlocks(), full + 1) << "an empty pool grows by one block";
    const std::size_t held = alive.size();
    // Destroying the sequences returns all their frames, so the hundred made one at a time below
    // need no new block.
    alive.clear();
    for (int i = 0; i < 100; ++i) {
        engine::Sequence s = once();
        // Runs the sequence to its end; Step returns false once it has finished.
        while (s.Step()) {
        }
    }
    EXPECT_EQ(engine::SequenceFramePool::heapBlocks(), full + 1);
    // As many sequences as the earlier peak are alive again, the most the blocks already made can
    // serve.
    for (std::size_t i = 0; i < held; ++i)
        alive.push_back(once());
    EXPECT_EQ(engine::SequenceFramePool::heapBlocks(), full + 1)
        << "as many alive again reuse the same blocks";
}
} // namespace
