#pragma once
// Every singleton registers a reset so tests can start from nothing (ResetSingletons).

#include <functional>
#include <memory>

namespace engine {

/// Registers a function that puts one singleton back to its never-used state.
void RegisterSingletonReset(std::function<void()> reset);
/// Resets every registered singleton (tests call this between cases, through the scene fixture).
void ResetSingletons();

/// A plain singleton created on first use.
template <class T> class Singleton {
public:
    static T& Instance() {
        if (!instance_) {
            instance_ = std::make_unique<T>();
            if (!registered_) {
                registered_ = true;
                RegisterSingletonReset([] { instance_.reset(); });
            }
        }
        return *instance_;
    }
    static bool Exists() { return instance_ != nullptr; }

private:
    static inline std::unique_ptr<T> instance_;
    static inline bool registered_ = false;
};

} // namespace engine
