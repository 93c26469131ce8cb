#pragma once

// The core shared libraries build with hidden visibility: only what is marked
// here is exported, for the programs, the plug-ins, the other libraries and
// the library's own tests that use it. Unmarked code stays inside, so no two
// libraries bind each other's internals.
#define KVR_EXPORT __attribute__((visibility("default")))
