// Marking moved subtrees dirty stops at subtrees already dirty throughout; what may make one clean
// again (a read, a drained change list, a new child, a new watcher) must make the next move reach it.

#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

class TransformMarkTest : public testing_support::SceneFixture {
protected:
    // root -> mid -> leaf, each one unit above its parent.
    void SetUp() override {
        root = &Create("Root")->transform();
        mid = &Create("Mid", root->gameObject())->transform();
        leaf = &Create("Leaf", mid->gameObject())->transform();
        mid->SetLocalPosition({0, 1, 0});
        leaf->SetLocalPosition({0, 1, 0});
    }
    Transform* root = nullptr;
    Transform* mid = nullptr;
    Transform* leaf = nullptr;
};

TEST_F(TransformMarkTest, ReadsAfterRepeatedMovesSeeTheLatestPose) {
    root->SetPosition({1, 0, 0});
    root->SetPosition({2, 0, 0}); // the subtree is still dirty from the first move
    EXPECT_EQ(leaf->position(), Vector3(2, 2, 0));
    // The leaf was read (clean again); the root's next move must reach it.
    root->SetPosition({3, 0, 0});
    EXPECT_EQ(leaf->position(), Vector3(3, 2, 0));
    // Only the middle read: the leaf stays dirty below a clean node, and is reached again.
    EXPECT_EQ(mid->position(), Vector3(3, 1, 0));
    root->SetPosition({4, 0, 0});
    EXPECT_EQ(mid->position(), Vector3(4, 1, 0));
    root->SetPosition({5, 0, 0});
    EXPECT_EQ(leaf->position(), Vector3(5, 2, 0));
}

TEST_F(TransformMarkTest, AWatchedLeafIsQueuedOnceAfterEveryDrain) {
    std::vector<Transform*> sink;
    leaf->AddChangeWatcher(sink);
    root->SetPosition({1, 0, 0});
    root->SetPosition({2, 0, 0});
    ASSERT_EQ(sink, std::vector<Transform*>{leaf});
    // Drained without reading the pose: the subtree is still dirty, but the leaf must queue again.
    leaf->ClearChangeQueued();
    sink.clear();
    root->SetPosition({3, 0, 0});
    EXPECT_EQ(sink, std::vector<Transform*>{leaf});
    leaf->RemoveChangeWatcher();
}

TEST_F(TransformMarkTest, ANewWatcherOrChildInsideADirtySubtreeIsReached) {
    root->SetPosition({1, 0, 0}); // root, mid and leaf dirty
    std::vector<Transform*> sink;
    mid->AddChangeWatcher(sink);
    root->SetPosition({2, 0, 0});
    EXPECT_EQ(sink, std::vector<Transform*>{mid});
    mid->RemoveChangeWatcher();

    Transform* other = &Create("Other")->transform();
    other->SetPosition({0, 5, 0});
    EXPECT_EQ(other->position(), Vector3(0, 5, 0)); // clean
    other->SetParent(leaf, false);                  // under a dirty subtree, local (0, 5, 0)
    EXPECT_EQ(other->position(), Vector3(2, 7, 0));
    root->SetPosition({3, 0, 0});
    EXPECT_EQ(other->position(), Vector3(3, 7, 0));
}

} // namespace
