#pragma once
// The process-wide generator behind the script API's Random class, and the entropy that seeds it.
#include "Runtime/Math/Random/Rand.h"

// The process-wide instance, created (and seeded from entropy) on first use or by
// InitializeGlobalRand; null after CleanupGlobalRand. Main thread: the script API natives use it.
Rand* GetGlobalRand();

// Explicit creation and destruction for the start-up and shutdown passes. A static library link
// drops self-registering statics, so nothing registers itself at image load: the start-up code
// calls these (GetGlobalRand also creates the instance if start-up has not yet). Idempotent.
void InitializeGlobalRand();
void CleanupGlobalRand();

// Fills 16 bytes with entropy from "/dev/urandom" (else "/dev/random", non-blocking); when neither
// yields 16 bytes, from clocks, a call counter and the process id.
void FillRandomSeed(void* buffer);
