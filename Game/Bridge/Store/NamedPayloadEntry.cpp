/*
 * Builds the record either with an empty key and no payload, or around the two given references.
 */
#include "Game/Bridge/Store/NamedPayloadEntry.h"

namespace Brenvik
{
void NamedPayloadEntry::Ctor()
{
    Object::Ctor();
    key = System::String::FromUtf8("");
}

void NamedPayloadEntry::Ctor(Ref<System::String> key_, Ref<System::Object> payload_)
{
    Object::Ctor();
    key = key_;
    payload = payload_;
}
} // namespace Brenvik
