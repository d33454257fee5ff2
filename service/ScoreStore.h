#pragma once
// Where players and boards are kept. Two backends answer the same questions: SQLite in one file
// for one machine, and Redis for any number of service processes sharing one store.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace service {

/// One row of a pulled list: the rank row and the player's user-info JSON text.
struct ListRow {
    int64_t rank = 0; ///< 1 for the best score; 0 for a caller without a score on the board
    int64_t score = 0;
    std::string info;
};

/// A lookup that can fail (the store is unreachable) apart from finding nothing.
template <class T> struct Fetched {
    bool ok = false;
    T value{};
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    /// Stores the player's user-info JSON text; true once it is stored durably.
    virtual bool PutPlayer(const std::string& uid, const std::string& info) = 0;
    /// The stored user-info JSON text, or an empty value for an unknown player.
    virtual Fetched<std::optional<std::string>> GetPlayer(const std::string& uid) = 0;
    /// Keeps the higher of the stored and the given score on `board`; true once the board holds a
    /// score at least this high durably.
    virtual bool PushScore(const std::string& board, const std::string& uid, int64_t score) = 0;
    /// Whether the player is registered (cheaper than fetching the info when only that matters).
    virtual Fetched<bool> HasPlayer(const std::string& uid) = 0;
    /// The list answer the game reads (see ListJson): the caller's own row (rank 0 and score 0
    /// without a score on the board) followed by the rows of 0-based positions first .. last, both
    /// included, clipped to the board. Nothing when the caller is not registered.
    virtual Fetched<std::optional<std::string>> PullList(const std::string& board, const std::string& uid,
                                                         int64_t first, int64_t last) = 0;
    /// Whether the store answers at all (for the start-up check).
    virtual bool Healthy() = 0;
};

} // namespace service
