/*
 * Runs the attachments a character is wearing by stepping each one's sequence once per Update and
 * dropping those whose sequence has ended. Add puts an attachment on the running list or restarts
 * it there, so the list holds it once. RequestStop and StopAll only set flags; the attachment
 * stays listed until Update sees its sequence end. Flight pausing keeps a second list, so that
 * only what the flight paused is resumed. Attachments are held as plain pointers and must outlive
 * their time in these lists.
 */
#include "game/powerups/CharacterAttachmentCollection.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace game {

CharacterAttachmentCollection::CharacterAttachmentCollection() {
    modifiers_.reserve(8);
    finished_.reserve(8);
    pausedForFlight_.reserve(8);
}

void CharacterAttachmentCollection::Set(AttachmentKind kind, CharacterAttachment* attachment) {
    kinds_[static_cast<size_t>(kind)] = attachment;
}

CharacterAttachment* CharacterAttachmentCollection::Get(AttachmentKind kind) const {
    return kinds_[static_cast<size_t>(kind)];
}

void CharacterAttachmentCollection::Add(CharacterAttachment& a) {
    if (IsActive(a))
        a.Restart();
    else
        modifiers_.push_back(&a);
    // Clears a stop left from an earlier use, which the new sequence would otherwise start with.
    a.stop = StopFlag::None;
    a.stoppedByRunEnd = false;
    // A fresh sequence replaces the running one: re-adding restarts instead of stacking.
    a.current = a.Run();
}

bool CharacterAttachmentCollection::IsActive(const CharacterAttachment& a) const {
    return std::find(modifiers_.begin(), modifiers_.end(), &a) != modifiers_.end();
}

void CharacterAttachmentCollection::Update() {
    if (modifiers_.empty()) return;
    finished_.clear();
    // Stepping may add attachments (one effect starting another); index so growth is safe.
    for (size_t i = 0; i < modifiers_.size(); ++i) {
        CharacterAttachment* a = modifiers_[i];
        if (a->paused) continue;
        if (!a->current.Step()) finished_.push_back(a);
    }
    // Removal waits until stepping is over, since erasing inside the indexed loop would shift the
    // entries and skip one.
    for (CharacterAttachment* a : finished_) {
        modifiers_.erase(std::remove(modifiers_.begin(), modifiers_.end(), a), modifiers_.end());
        a->paused = false;
    }
}

void CharacterAttachmentCollection::StopAll() {
    for (CharacterAttachment* a : modifiers_) {
        a->stop = StopFlag::Abort;
        a->stoppedByRunEnd = true;
        // Update skips paused attachments, so one stopped in flight must be unpaused or its
        // sequence would never advance to its end.
        a->paused = false;
    }
    pausedForFlight_.clear();
}

void CharacterAttachmentCollection::PauseInFlypackMode() {
    for (CharacterAttachment* a : modifiers_) {
        // An attachment that is already paused is not recorded, so the end of the flight leaves it
        // paused.
        if (!a->ShouldPauseInFlypack() || a->paused) continue;
        a->Pause();
        pausedForFlight_.push_back(a);
    }
}

void CharacterAttachmentCollection::ResumeAfterFlypack() {
    for (CharacterAttachment* a : pausedForFlight_)
        if (IsActive(*a)) a->Resume();
    pausedForFlight_.clear();
}

bool CharacterAttachmentCollection::IsActive(AttachmentKind kind) const {
    const CharacterAttachment* a = Get(kind);
    return a && IsActive(*a);
}

void CharacterAttachmentCollection::Add(AttachmentKind kind) {
    if (CharacterAttachment* a = Get(kind)) {
        Add(*a);
        return;
    }
    // One flag per kind keeps repeated requests from filling the log.
    bool& reported = reportedUnbuilt_[static_cast<size_t>(kind)];
    if (!reported) {
        reported = true;
        engine::Log::Info("The ", engine::EnumName(kind), " attachment is not built yet; nothing starts");
    }
}

void CharacterAttachmentCollection::ResetHelmetForMenu() {
    if (CharacterAttachment* h = Get(AttachmentKind::helmet)) h->ResetForMenu();
}

void CharacterAttachmentCollection::RequestStop(AttachmentKind kind, StopFlag flag) {
    if (CharacterAttachment* a = Get(kind); a && IsActive(*a)) a->stop = flag;
}

} // namespace game
