#include "engine/sequence/SequenceRunner.h"

#include <algorithm>

namespace engine {

SequenceId SequenceRunner::Start(Sequence seq) {
    const SequenceId id = nextId_++;
    if (!seq.valid()) return id;
    entries_.push_back({id, std::move(seq), false});
    const size_t index = entries_.size() - 1;
    ++depth_;
    // Step through a moved-out local: the sequence may start others, growing entries_.
    Sequence local = std::move(entries_[index].seq);
    const bool running = local.Step();
    --depth_;
    // Find the entry again by id: StopAll during the step may have flagged it, and the vector may
    // have been reallocated.
    for (auto& e : entries_) {
        if (e.id == id) {
            if (running && !e.stopped)
                e.seq = std::move(local);
            else {
                e.stopped = true;
                needsCompact_ = true;
            }
            break;
        }
    }
    if (depth_ == 0 && needsCompact_) {
        // Destroying `local` (if not kept) happens at scope end, after it finished stepping.
        Compact();
    }
    return id;
}

void SequenceRunner::Stop(SequenceId id) {
    for (auto& e : entries_) {
        if (e.id == id && !e.stopped) {
            e.stopped = true;
            needsCompact_ = true;
        }
    }
    if (depth_ == 0) Compact();
}

void SequenceRunner::StopAll() {
    for (auto& e : entries_)
        e.stopped = true;
    needsCompact_ = !entries_.empty();
    if (depth_ == 0) Compact();
}

void SequenceRunner::StepAll() {
    ++depth_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].stopped) continue;
        // Move the sequence out while it runs so that entries_ may grow (or the entry be stopped)
        // under it without touching the running coroutine.
        Sequence local = std::move(entries_[i].seq);
        const bool running = local.Step();
        if (running && !entries_[i].stopped)
            entries_[i].seq = std::move(local);
        else {
            entries_[i].stopped = true;
            needsCompact_ = true;
        }
    }
    --depth_;
    if (depth_ == 0 && needsCompact_) Compact();
}

bool SequenceRunner::IsRunning(SequenceId id) const {
    for (const auto& e : entries_)
        if (e.id == id) return !e.stopped;
    return false;
}

size_t SequenceRunner::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

void SequenceRunner::Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
    needsCompact_ = false;
}

void CurrentSequence::Set(Sequence seq) {
    if (stepping_) {
        pending_ = std::move(seq);
        hasPending_ = true;
    } else {
        current_ = std::move(seq);
        hasPending_ = false;
    }
}

bool CurrentSequence::Step() {
    if (stepping_) return true; // re-entrant step from inside the sequence: ignore
    stepping_ = true;
    current_.Step();
    stepping_ = false;
    if (hasPending_) {
        hasPending_ = false;
        current_ = std::move(pending_); // the old frame dies here, after its step returned
    }
    return IsRunning();
}

} // namespace engine
