#include "app/BuildId.h"

// Kept out of the unity batches: the id changes with every commit, and only this file should
// recompile for it.
#include "BuildIdValue.h"

namespace app {

const char* BuildId() {
    return RAILWILD_BUILD_ID;
}

} // namespace app
