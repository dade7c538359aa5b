#pragma once
// The fingerprint of a run, the same for the same run on every machine and in every process: FNV-1a
// (64 bits) over every body of the world, in the physics layer's body order, its position, angle and
// linear and angular velocity (the bits of each float), then the outcome's arrivals and broken links.
// A null world hashes the outcome alone. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace GamePhysics
{
class World;
}

namespace Brenvik
{
uint64_t HashRun(const ScriptRuntime::Ref<GamePhysics::World>& world, int32_t arrivals, int32_t brokenLinks);

// The same FNV-1a for other fingerprints of a run: its start, and the fold of one float's bits.
inline constexpr uint64_t kRunHashStart = 14695981039346656037ull;
void MixRunHash(uint64_t& hash, float value);
} // namespace Brenvik
