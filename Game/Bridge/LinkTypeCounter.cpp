/*
 * Keeps one count per link type in a fixed array; a type outside 0 to kTypeCount - 1 reads as 0
 * and is not stored.
 */
#include "Game/Bridge/LinkTypeCounter.h"

namespace Brenvik
{
void LinkTypeCounter::Ctor()
{
    counts = System::Array<int32_t>::New(kTypeCount);
}

void LinkTypeCounter::Reset()
{
    for (int32_t i = 0; i < kTypeCount; ++i)
        counts->Data()[i] = 0;
}

int32_t LinkTypeCounter::Get(int32_t type)
{
    return type >= 0 && type < kTypeCount ? counts->Data()[type] : 0;
}

void LinkTypeCounter::Set(int32_t type, int32_t count)
{
    if (type >= 0 && type < kTypeCount)
        counts->Data()[type] = count;
}
} // namespace Brenvik
