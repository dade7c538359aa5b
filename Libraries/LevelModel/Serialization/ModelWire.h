#pragma once
// Between the serializer's document operations and its per-type writers and readers (ModelWriter.cpp,
// ModelReader.cpp, which alone include libprotobuf's headers). Caller's thread.
#include "Libraries/LevelModel/Serialization/KnownTypes.h"
#include "Libraries/LevelModel/Serialization/ModelSerializationException.h"

#include <cstdint>
#include <vector>

namespace KolvaneProtocolBuffersModel
{
class TessarineSerializer;
}

namespace KolvaneProtocolBuffersModel::ModelWire
{
// The byte count of the value as the key's message (the value already checked against the key).
// Raises the writer's errors (enumerations, cycles), so a value that cannot be written fails here,
// before anything is written.
// Also records the sizes of the sub-messages, in the order the writer meets them, for WriteByKey.
uint32_t MeasureByKey(int32_t key, System::Object* value, std::vector<uint64_t>& subMessageSizes);
// Writes exactly size bytes (MeasureByKey's answer) to out, through the serializer's key operation.
void WriteByKey(TessarineSerializer& serializer, int32_t key, System::Object* value, uint8_t* out, uint32_t size,
                const std::vector<uint64_t>& subMessageSizes);
// Reads the key's message from exactly these bytes, through the serializer's key operation.
ScriptRuntime::Ref<System::Object> ReadByKey(TessarineSerializer& serializer, int32_t key, const uint8_t* data,
                                              uint32_t size);

// Raises the wrong-type error unless the object is of exactly T's class (a boxed T for value types).
template <class T> void CheckKeyClass(System::Object* value)
{
    if constexpr (std::is_same_v<T, KnownTypes::Reserved>)
        ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "the key has no type yet");
    else if (value == nullptr || value->GetClass() != ScriptRuntime::ClassOf<T>())
        ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType,
                                           "the value is not of the key's type");
}
} // namespace KolvaneProtocolBuffersModel::ModelWire
