/*
 * Folds numbers byte by byte into one running 64-bit value, with HashRun and MixRunHash sharing
 * the same Mix helpers. The result depends on the order of the calls, so moving or adding one
 * changes every fingerprint.
 */
#include "Game/Simulation/WorldHash.h"

#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/World.h"

#include <bit>

namespace Brenvik
{
namespace WorldHashDetail
{
constexpr uint64_t kPrime = 1099511628211ull;

void Mix(uint64_t& hash, uint64_t value)
{
    // Shifting takes the lowest byte first, whatever the machine's byte order.
    for (int i = 0; i < 8; ++i)
    {
        hash ^= (value >> (8 * i)) & 0xFFu;
        hash *= kPrime;
    }
}

void Mix(uint64_t& hash, float value)
{
    // Widened to 64 bits, a float also takes eight rounds; the four zero bytes still multiply the
    // hash. 0.0 and -0.0 differ in bits and so in hash.
    Mix(hash, static_cast<uint64_t>(std::bit_cast<uint32_t>(value)));
}
} // namespace WorldHashDetail

uint64_t HashRun(const ScriptRuntime::Ref<GamePhysics::World>& world, int32_t arrivals, int32_t brokenLinks)
{
    using namespace WorldHashDetail;
    uint64_t hash = kRunHashStart;
    if (world)
    {
        ScriptRuntime::Ref<System::Collections::Generic::List<GamePhysics::Body>> bodies = world->get_BodyList();
        for (int32_t i = 0; i < bodies->Count(); ++i)
        {
            GamePhysics::Body& body = *(*bodies)[i];
            Mix(hash, body.get_Position().x);
            Mix(hash, body.get_Position().y);
            Mix(hash, body.get_Rotation());
            Mix(hash, body.get_LinearVelocity().x);
            Mix(hash, body.get_LinearVelocity().y);
            Mix(hash, body.get_AngularVelocity());
        }
    }
    Mix(hash, static_cast<uint64_t>(arrivals));
    Mix(hash, static_cast<uint64_t>(brokenLinks));
    return hash;
}

void MixRunHash(uint64_t& hash, float value)
{
    WorldHashDetail::Mix(hash, value);
}
} // namespace Brenvik
