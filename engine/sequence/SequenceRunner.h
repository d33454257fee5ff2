#pragma once
// Background sequences of one behaviour, and the hand-stepped "current" sequence slot.

#include "engine/sequence/Sequence.h"

#include <cstdint>
#include <vector>

namespace engine {

using SequenceId = uint32_t; ///< 0 = no sequence

class SequenceRunner {
public:
    SequenceRunner() = default;
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    /// Runs the sequence at once up to its first wait; keeps it if it has not finished.
    /// Returns its id (still valid for StopCoroutine even when it already ended).
    SequenceId Start(Sequence seq);
    void Stop(SequenceId id);
    void StopAll();
    /// Resumes every sequence that was running when the call began, once.
    void StepAll();
    bool IsRunning(SequenceId id) const;
    size_t count() const;
    bool empty() const { return count() == 0; }

private:
    struct Entry {
        SequenceId id = 0;
        Sequence seq;
        bool stopped = false;
    };
    void Compact();
    std::vector<Entry> entries_;
    SequenceId nextId_ = 1;
    int depth_ = 0;
    bool needsCompact_ = false;
};

/// A sequence stepped by hand once per frame (the run controller's current thread). Assigning a new
/// sequence while the current one is being stepped is allowed: the new one takes over when the
/// step returns, and the old coroutine is destroyed only then.
class CurrentSequence {
public:
    void Set(Sequence seq);
    void Clear() { Set(Sequence()); }
    /// Steps the current sequence once. Returns true while it is still running.
    bool Step();
    bool IsRunning() const { return current_.valid() && !current_.IsDone(); }
    bool stepping() const { return stepping_; }
    bool valid() const { return current_.valid() || hasPending_; }

private:
    Sequence current_;
    Sequence pending_;
    bool hasPending_ = false;
    bool stepping_ = false;
};

} // namespace engine
