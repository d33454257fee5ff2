#include "engine/core/Singletons.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void RegisterSingletonReset(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void ResetSingletons() {
    // Copy: a reset may create and register another singleton while we walk the list.
    auto resets = Resets();
    for (auto& r : resets)
        r();
}

} // namespace engine
