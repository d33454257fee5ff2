#pragma once
// Per-frame samples of a run of any length in bounded memory. Every sample is kept until the store
// is full; then every other one is dropped and from there on only every second frame is kept, and
// so on, so what remains is an even subsample of the whole run. Medians and percentiles read from
// it stay representative; the count and the maximum are exact. A soak run of a billion frames
// holds no more than a short one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

template <class T> class StridedSamples {
public:
    static constexpr size_t kDefaultCapacity = 65536;

    explicit StridedSamples(size_t capacity = kDefaultCapacity) : capacity_(std::max<size_t>(capacity, 2)) {}

    void Add(T v) {
        max_ = count_ == 0 ? v : std::max(max_, v);
        // Sample i is kept when i is a multiple of the stride: after a compaction the kept ones are
        // exactly the multiples of the doubled stride, so the rule never needs a phase of its own.
        if (count_++ % stride_ != 0) return;
        if (values_.size() == capacity_) {
            size_t w = 0;
            for (size_t r = 0; r < values_.size(); r += 2)
                values_[w++] = values_[r];
            values_.resize(w);
            stride_ *= 2;
            if ((count_ - 1) % stride_ != 0) return;
        }
        if (values_.capacity() == 0) values_.reserve(std::min<size_t>(capacity_, 4096));
        values_.push_back(v);
    }
    void Clear() {
        values_.clear();
        count_ = 0;
        stride_ = 1;
        max_ = T{};
    }

    /// Every sample added, kept or not.
    uint64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    /// The largest sample added (T{} when none).
    T max() const { return max_; }
    /// The kept subsample, in the order added.
    const std::vector<T>& values() const { return values_; }
    size_t capacity() const { return capacity_; }

private:
    size_t capacity_;
    std::vector<T> values_;
    uint64_t count_ = 0;
    uint64_t stride_ = 1;
    T max_{};
};

} // namespace engine
