#pragma once

namespace app {

/// The commit this build was made from ("git describe", "-dirty" for local edits; "unknown"
/// outside a checkout).
const char* BuildId();

} // namespace app
