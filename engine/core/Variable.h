#pragma once
// Observable values: Variable<T> tells its listeners whenever its value changes;
// VariableBool is true while any owner holds it.

#include "engine/core/Event.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

template <class T> class Variable {
public:
    Variable() = default;
    explicit Variable(T initial) : value_(std::move(initial)) {}
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    const T& Get() const { return value_; }
    operator const T&() const { return value_; }
    /// Listeners are told only when the value actually changes.
    void Set(const T& v) {
        if (value_ == v) return;
        value_ = v;
        OnChange.Invoke(value_);
    }
    Variable& operator=(const T& v) {
        Set(v);
        return *this;
    }

    Event<const T&> OnChange;

private:
    T value_{};
};

/// A set of owners; `value` is true while the set is not empty. OnChange fires only when value flips.
class VariableBool {
public:
    VariableBool() = default;
    VariableBool(const VariableBool&) = delete;
    VariableBool& operator=(const VariableBool&) = delete;

    bool value() const { return !owners_.empty(); }
    operator bool() const { return value(); }

    void Add(const void* owner) {
        const bool before = value();
        if (std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
        Notify(before);
    }
    void Remove(const void* owner) {
        const bool before = value();
        std::erase(owners_, owner);
        Notify(before);
    }
    void Clear() {
        const bool before = value();
        owners_.clear();
        Notify(before);
    }
    bool Contains(const void* owner) const {
        return std::find(owners_.begin(), owners_.end(), owner) != owners_.end();
    }
    size_t count() const { return owners_.size(); }

    Event<bool> OnChange;

private:
    void Notify(bool before) {
        if (before != value()) OnChange.Invoke(value());
    }
    std::vector<const void*> owners_;
};

} // namespace engine
