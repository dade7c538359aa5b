/*
 * Builds the serializer's exception as a script object, its text converted from UTF-8, and raises
 * it through the script runtime; neither static helper returns.
 */
#include "Libraries/LevelModel/Serialization/ModelSerializationException.h"

namespace KolvaneProtocolBuffersModel
{
void ModelSerializationException::Ctor(ModelSerializationErrorKind kind, ScriptRuntime::Ref<System::String> message)
{
    System::Exception::Ctor(std::move(message));
    m_Kind = kind;
}

void ModelSerializationException::Raise(ModelSerializationErrorKind kind, const char* message)
{
    ScriptRuntime::Raise(ScriptRuntime::New<ModelSerializationException>(kind, System::String::FromUtf8(message)));
}

void ModelSerializationException::RaiseNotMember(int64_t number, const char* message)
{
    ScriptRuntime::Ref<ModelSerializationException> failure = ScriptRuntime::New<ModelSerializationException>(
        ModelSerializationErrorKind::Enumeration, System::String::FromUtf8(message));
    // Set before the raise because Ctor takes no number: if 7 is read and is no member, the
    // catcher gets 7 from get_Number().
    failure->m_Number = number;
    ScriptRuntime::Raise(failure);
}
} // namespace KolvaneProtocolBuffersModel
