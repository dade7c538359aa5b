#pragma once
// The transport's small services: a xorshift128 random generator whose state the engine seeds at
// start-up, and the milliseconds since start-up its time stamps are made of.
#include <cstdint>

class InitCleanupRegistry;

namespace QNETUtility
{
// The state's four words (x, y, z, w), allocated under the network label and filled from the
// engine's random seed source; freed by Cleanup. Main thread, at start-up and shutdown.
void Initialize();
void Cleanup();
bool IsInitialized();
// Replaces the state's words (allocating it when needed): a known sequence.
void SetState(const uint32_t words[4]);

// Marsaglia's xorshift128; initialises the state first when it is not.
uint32_t NextRandom();
uint32_t GetMillisecondsSinceStartup();

// The generator's start-up and shutdown entry, order -5000.
constexpr int32_t kRandomInitOrder = -5000;
} // namespace QNETUtility
