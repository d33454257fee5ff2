#include "service/RankIndex.h"

namespace service {

bool RankIndex::Offer(const std::string& uid, int64_t score) {
    auto it = scores.find(uid);
    if (it != scores.end()) {
        if (score <= it->second) return false;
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
    const int64_t before = static_cast<int64_t>(order.order_of_key(Key{it->second, uid}));
    return RankRow{uid, it->second, before + 1};
}

std::vector<RankRow> RankIndex::Range(int64_t first, int64_t last) const {
    std::vector<RankRow> rows;
    const int64_t size = static_cast<int64_t>(order.size());
    if (first < 0) first = 0;
    if (last >= size) last = size - 1;
    if (first > last) return rows;
    rows.reserve(static_cast<size_t>(last - first + 1));
    auto it = order.find_by_order(static_cast<size_t>(first));
    for (int64_t r = first; r <= last && it != order.end(); ++r, ++it)
        rows.push_back(RankRow{it->uid, it->score, r + 1});
    return rows;
}

} // namespace service
