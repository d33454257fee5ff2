#pragma once
// RW_ASSERT(condition, message): a broken invariant is a programmer error, so it stops the program
// with the message, the condition and the place. The checks are compiled in when RAILWILD_ASSERTS is
// defined: by default every build type but Release (the test build defines NDEBUG, so the standard
// assert would never run there). In Release the condition is not evaluated at all, so it must have
// no side effects. See docs/engine.md.

namespace engine {

/// Prints "<file>:<line>: assertion failed: <message> (<condition>)" to stderr and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace engine

#if defined(RAILWILD_ASSERTS)
#define RW_ASSERT(condition, message)                                                                        \
    ((condition) ? static_cast<void>(0) : ::engine::AssertFailed(#condition, message, __FILE__, __LINE__))
#else
// Still parsed and type-checked, never evaluated.
#define RW_ASSERT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
