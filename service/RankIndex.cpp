/*
 * Keeps a map from player to best score in step with a tree of score-and-player keys. Offer
 * changes both, and Find takes the score from the map to build the key it counts in the tree.
 */
#include "service/RankIndex.h"

namespace service {

bool RankIndex::Offer(const std::string& uid, int64_t score) {
    auto it = scores.find(uid);
    if (it != scores.end()) {
        if (score <= it->second) return false;
        // Erased under the old score, so this must run before the map is overwritten.
        order.erase(Key{it->second, uid});
        it->second = score;
    } else {
        scores.emplace(uid, score);
    }
    order.insert(Key{score, uid});
    return true;
}

std::optional<RankRow> RankIndex::Find(const std::string& uid) const {
    auto it = scores.find(uid);
    if (it == scores.end()) return std::nullopt;
    // Counts the keys sorting ahead: none gives rank 1.
    const int64_t before = static_cast<int64_t>(order.order_of_key(Key{it->second, uid}));
    return RankRow{uid, it->second, before + 1};
}

std::vector<RankRow> RankIndex::Range(int64_t first, int64_t last) const {
    std::vector<RankRow> rows;
    ForRange(first, last, [&](const std::string& uid, int64_t score, int64_t rank) {
        rows.push_back(RankRow{uid, score, rank});
    });
    return rows;
}

} // namespace service
