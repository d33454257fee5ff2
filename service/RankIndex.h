#pragma once
// An order-statistics index of one board: every player's best score, ordered best first, with the
// rank of a player and the rows of a rank range each found in O(log n). The database stays the
// record; this is rebuilt from it at start.

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace service {

struct RankRow {
    std::string uid;
    int64_t score = 0;
    int64_t rank = 0; ///< 1 for the best score
};

class RankIndex {
public:
    /// Keeps the higher of the stored and the given score. Returns true when the board changed.
    bool Offer(const std::string& uid, int64_t score);
    /// The player's 1-based rank and score, or nothing when the player has no score here.
    std::optional<RankRow> Find(const std::string& uid) const;
    /// Rows of ranks first+1 .. last+1 (0-based, both included), clipped to the board.
    std::vector<RankRow> Range(int64_t first, int64_t last) const;
    /// The same rows handed to `visit(uid, score, rank)` in order, without copying them.
    template <class Visit> void ForRange(int64_t first, int64_t last, Visit&& visit) const {
        const int64_t size = static_cast<int64_t>(order.size());
        if (first < 0) first = 0;
        if (last >= size) last = size - 1;
        if (first > last) return;
        auto it = order.find_by_order(static_cast<size_t>(first));
        for (int64_t r = first; r <= last && it != order.end(); ++r, ++it)
            visit(it->uid, it->score, r + 1);
    }
    size_t Size() const { return scores.size(); }

private:
    // Higher scores first; equal scores by player id, higher id first (the order a sorted set read
    // in reverse gives, so both storage backends rank ties alike).
    struct Key {
        int64_t score;
        std::string uid;
        bool operator<(const Key& o) const { return score != o.score ? score > o.score : uid > o.uid; }
    };
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    Tree order;
    std::unordered_map<std::string, int64_t> scores;
};

} // namespace service
