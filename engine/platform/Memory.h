#pragma once
// The allocator's side of resident memory.

namespace engine {

/// Hands the pages the allocator holds free back to the system. After loading, the scratch of
/// building the scene (merged models before upload, parsed tables, worker threads' buffers) stays
/// in the allocator's arenas, free but resident, unless given back. Costs a few milliseconds:
/// call it between phases, never every frame.
void ReleaseFreeMemory();

} // namespace engine
