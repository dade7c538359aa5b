#pragma once
// The level model's tests: messages written to and read from plain byte vectors (a message's bytes
// without the document's count), and the kind of serializer error a call raises. The binary's
// environment starts the runtime and registers the engine's core module and the level model.
#include "Libraries/LevelModel/Serialization/ModelSerializationException.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LevelModelTests
{
using Bytes = std::vector<uint8_t>;
using KolvaneProtocolBuffersModel::ModelSerializationErrorKind;
using ScriptRuntime::Ref;

// The message bytes the serializer writes for the value as the type (its document without the count).
Bytes WriteMessage(const Ref<System::Object>& value, const Ref<System::Type>& type);
// The value the serializer reads from these message bytes as the type.
Ref<System::Object> ReadMessage(const Bytes& message, const Ref<System::Type>& type);

template <class T> Bytes Write(const Ref<T>& message)
{
    return WriteMessage(Ref<System::Object>(message), ScriptRuntime::TypeOf<T>());
}
template <class T> Ref<T> Read(const Bytes& message)
{
    return ScriptRuntime::Cast<T>(ReadMessage(message, ScriptRuntime::TypeOf<T>()));
}

// The kind of ModelSerializationException the call raised; none when it raised nothing. Any other
// exception fails the test.
template <class Call> std::optional<ModelSerializationErrorKind> KindRaisedBy(Call&& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        auto* failure = raised.As<KolvaneProtocolBuffersModel::ModelSerializationException>();
        if (failure == nullptr)
            throw;
        return failure->get_Kind();
    }
    return std::nullopt;
}

// A script text from UTF-8.
Ref<System::String> Utf8(std::string_view text);

// Between our byte vectors and the generated classes' strings.
inline std::string AsString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
inline Bytes AsBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A varint's bytes, for assembling messages by hand.
Bytes Varint(uint64_t value);
Bytes Concat(std::initializer_list<Bytes> parts);
} // namespace LevelModelTests
