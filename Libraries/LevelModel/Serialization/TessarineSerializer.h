#pragma once
// The level model's serializer: each known type (KnownTypes.h) has one hand-written field table (ModelFields.h)
// that its writer and reader walk over libprotobuf's coded streams, with the model's own rules where they differ
// from generated code: fields equal to their defaults (also non-zero ones) are not written, nothing is packed,
// non-member enumeration numbers and bools other than 0 or 1 are refused, an int32 may arrive as 32 or 64 fixed
// bits, a float as a double, a sub-message as a group; reads merge into the constructors' initial values. Every
// failure raises ModelSerializationException. Documents are messages preceded by their byte count as 4
// little-endian bytes. Carries no state; any thread, but a message must not be read into while it is written.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
using ScriptRuntime::Ref;

namespace ModelWire
{
class Writer; // ModelWriter.cpp
class Reader; // ModelReader.cpp
} // namespace ModelWire

class TessarineSerializer final : public System::Object
{
    SCRIPT_CLASS(TessarineSerializer, System::Object)

public:
    void Ctor();

    // The type's key in the known-type table; -1 for any other type (and for null).
    int32_t GetKeyImpl(Ref<System::Type> type);

    // Writes the value as the key's message. The value must be of exactly the key's class (a boxed value
    // for the value types) or the wrong-type error is raised; a key outside 0 to 37 does nothing.
    SCRIPT_HIDDEN void SerializeByKey(int32_t key, System::Object* value, ModelWire::Writer& writer);
    // Reads the key's message, into the given object when there is one (of exactly the key's class, else
    // the wrong-type error); value types come back boxed; null for a key outside 0 to 37.
    SCRIPT_HIDDEN Ref<System::Object> DeserializeByKey(int32_t key, System::Object* value, ModelWire::Reader& reader);

    // One document message: the byte count, then the value as the type's message. Nothing reaches the
    // stream when the value cannot be written. A null value raises ArgumentNullException.
    void WriteDocument(Ref<System::IO::Stream> stream, Ref<System::Object> value, Ref<System::Type> type);
    // The next document message as the type: null at the end of the stream. A count beyond the bytes the
    // stream has left is refused before anything that size is allocated; the stream must be seekable
    // (else ArgumentException), as memory and file streams are.
    Ref<System::Object> ReadDocument(Ref<System::IO::Stream> stream, Ref<System::Type> type);
};
} // namespace KolvaneProtocolBuffersModel
