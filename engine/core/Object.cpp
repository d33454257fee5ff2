/*
 * Keeps the table that lets a handle notice its target is gone. Each Object takes a slot on
 * construction and gives it back on destruction; a handle stores the slot index plus the
 * generation seen then, and Resolve returns the object only while both still match.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
struct Slot {
    Object* obj = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
    size_t live = 0;
};
// Never destroyed: objects owned by other static holders may die after this file's statics at exit.
Table& ObjectTable() {
    static Table* t = new Table;
    return *t;
}
} // namespace

uint32_t HandleTable::Acquire(Object* obj, uint32_t& generationOut) {
    Table& t = ObjectTable();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].obj = obj;
    generationOut = t.slots[index].generation;
    ++t.live;
    return index;
}

void HandleTable::Release(uint32_t index) {
    Table& t = ObjectTable();
    if (index == 0 || index >= t.slots.size()) return;
    t.slots[index].obj = nullptr;
    // Makes old handles stale before the slot is reused: if slot 5 is released at generation 1,
    // its next object gets generation 2, and a handle holding (5, 1) resolves to null.
    ++t.slots[index].generation;
    t.free.push_back(index);
    --t.live;
}

Object* HandleTable::Resolve(uint32_t index, uint32_t generation) {
    Table& t = ObjectTable();
    if (index == 0 || index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.obj : nullptr;
}

size_t HandleTable::liveCount() {
    return ObjectTable().live;
}

Object::Object() {
    index_ = HandleTable::Acquire(this, generation_);
}
Object::~Object() {
    HandleTable::Release(index_);
}

} // namespace engine
