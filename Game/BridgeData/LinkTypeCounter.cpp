/*
 * Holds one count per link type in a fixed array indexed by the type's number. Get and Set check
 * the index, since a LinkType can be cast from any number.
 */
#include "Game/BridgeData/LinkTypeCounter.h"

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

int32_t LinkTypeCounter::Get(LinkType type)
{
    const int32_t index = LinkTypes::ToKind(type);
    return index >= 0 && index < kTypeCount ? counts->Data()[index] : 0;
}

void LinkTypeCounter::Set(LinkType type, int32_t count)
{
    const int32_t index = LinkTypes::ToKind(type);
    if (index >= 0 && index < kTypeCount)
        counts->Data()[index] = count;
}
} // namespace Brenvik
