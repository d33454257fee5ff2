#pragma once
// Base of game objects and components: a slot in the handle table, so that a Handle<T>
// can tell whether its target still exists after it was destroyed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

/// The table behind every Handle. Slot 0 is never used, so a default handle is invalid.
class HandleTable {
public:
    static uint32_t Acquire(Object* obj, uint32_t& generationOut);
    static void Release(uint32_t index);
    static Object* Resolve(uint32_t index, uint32_t generation);
    static size_t liveCount();
};

/// Index + generation reference to a GameObject or Component; Get() is null once the target is gone.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(const T* target) {
        if (target) {
            index_ = target->handleIndex();
            generation_ = target->handleGeneration();
        }
    }
    T* Get() const { return static_cast<T*>(HandleTable::Resolve(index_, generation_)); }
    bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    T* operator->() const { return Get(); }
    bool operator==(const Handle& o) const = default;
    void Reset() { index_ = generation_ = 0; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine
