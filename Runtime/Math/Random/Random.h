#pragma once
// The process-wide generator behind the script API's Random class, and the entropy that seeds it.
#include "Runtime/Math/Random/Rand.h"

// The process-wide instance, created (and seeded from entropy) on first use or by
// InitializeGlobalRand; null after CleanupGlobalRand. Main thread: the script API natives use it.
Rand* GetGlobalRand();

// Explicit creation and destruction for the start-up and shutdown passes. A static library link
// drops self-registering statics, so nothing registers itself at image load: the start-up code
// calls these (GetGlobalRand also creates the instance when called before them). Idempotent.
void InitializeGlobalRand();
void CleanupGlobalRand();

// Fills 16 bytes with entropy from "/dev/urandom" (else "/dev/random", non-blocking); when neither
// yields 16 bytes, from FillFallbackSeed.
void FillRandomSeed(void* buffer);
// The 128-bit SpookyHash of a record of the wall clock, the monotonic clock, the engine version's
// hash, a process-wide call counter, the process id and the device identifier's hash: differs
// between calls and runs even without an entropy device.
void FillFallbackSeed(void* buffer);
