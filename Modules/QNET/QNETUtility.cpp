/*
 * Keeps the generator's state in one heap block, and a non-null pointer to it is what counts as
 * initialised. Initialize and SetState reuse an existing block and overwrite its words, while
 * Cleanup frees it and clears the pointer. A draw after Cleanup therefore allocates and seeds
 * again.
 */
#include "Modules/QNET/QNETUtility.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <cstring>

namespace QNETUtilityCpp
{
struct RandomState
{
    uint32_t x, y, z, w;
};
static_assert(sizeof(RandomState) == 16, "the seed source fills 16 bytes");

RandomState* s_State = nullptr;

RandomState& State()
{
    if (s_State == nullptr)
        QNETUtility::Initialize();
    return *s_State;
}
} // namespace QNETUtilityCpp

void QNETUtility::Initialize()
{
    using namespace QNETUtilityCpp;
    if (s_State == nullptr)
        s_State = static_cast<RandomState*>(QUARN_MALLOC(kMemNetwork, sizeof(RandomState)));
    FillRandomSeed(s_State);
}

void QNETUtility::Cleanup()
{
    using namespace QNETUtilityCpp;
    QUARN_FREE(kMemNetwork, s_State);
    s_State = nullptr;
}

bool QNETUtility::IsInitialized()
{
    return QNETUtilityCpp::s_State != nullptr;
}

void QNETUtility::SetState(const uint32_t words[4])
{
    using namespace QNETUtilityCpp;
    if (s_State == nullptr)
        s_State = static_cast<RandomState*>(QUARN_MALLOC(kMemNetwork, sizeof(RandomState)));
    std::memcpy(s_State, words, sizeof(RandomState));
}

uint32_t QNETUtility::NextRandom()
{
    QNETUtilityCpp::RandomState& s = QNETUtilityCpp::State();
    // From the state 1, 2, 3, 4: t is 1 ^ 2048 = 2049, and the new w is 4 ^ 0 ^ 2049 ^ 8 = 2061,
    // leaving 2, 3, 4, 2061.
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

uint32_t QNETUtility::GetMillisecondsSinceStartup()
{
    // The fraction is dropped: 1.2345 seconds gives 1234.
    return static_cast<uint32_t>(GetTimeSinceStartup() * 1000.0);
}
