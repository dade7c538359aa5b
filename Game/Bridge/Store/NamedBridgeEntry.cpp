/*
 * Fills the record; the default constructor leaves the bytes null, the other keeps the references
 * it is given.
 */
#include "Game/Bridge/Store/NamedBridgeEntry.h"

namespace Brenvik
{
void NamedBridgeEntry::Ctor()
{
    Object::Ctor();
    key = System::String::FromUtf8("");
}

void NamedBridgeEntry::Ctor(Ref<System::String> key_, Ref<System::Array<uint8_t>> bridgeData_)
{
    Object::Ctor();
    key = key_;
    bridgeData = bridgeData_;
}
} // namespace Brenvik
