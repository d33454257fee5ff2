#include "engine/platform/Memory.h"

#include <malloc.h>

namespace engine {

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    // Trims every arena, not only the main heap's top: free runs inside them go back too.
    malloc_trim(0);
#elif defined(M_PURGE)
    // Android's allocators (Scudo, jemalloc) release their cached free pages on this.
    mallopt(M_PURGE, 0);
#endif
}

} // namespace engine
