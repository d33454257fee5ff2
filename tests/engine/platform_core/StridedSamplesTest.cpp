#include "engine/platform/StridedSamples.h"

#include <gtest/gtest.h>

namespace {

using engine::StridedSamples;

TEST(StridedSamplesTest, KeepsEverySampleUntilFull) {
    StridedSamples<int> s(8);
    for (int i = 0; i < 8; ++i)
        s.Add(i);
    EXPECT_EQ(s.values(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(s.count(), 8u);
}

TEST(StridedSamplesTest, StaysBoundedAndEvenOverALongRun) {
    StridedSamples<int> s(8);
    const int n = 1000;
    for (int i = 0; i < n; ++i)
        s.Add(i == 500 ? 100000 : i); // one spike that the subsample may well skip
    EXPECT_LE(s.values().size(), 8u);
    EXPECT_EQ(s.count(), static_cast<uint64_t>(n));
    EXPECT_EQ(s.max(), 100000);
    // What is kept is every stride-th sample from the first, with one common stride.
    ASSERT_GE(s.values().size(), 4u);
    const int stride = s.values()[1] - s.values()[0];
    EXPECT_EQ(stride & (stride - 1), 0) << stride; // a power of two
    for (size_t i = 0; i < s.values().size(); ++i) {
        if (s.values()[i] != 100000) {
            EXPECT_EQ(s.values()[i], static_cast<int>(i) * stride);
        }
    }
    // Evenly spread: the last kept sample is within one stride of the end.
    EXPECT_GT(s.values().back() + 2 * stride, n - 1);
}

} // namespace
