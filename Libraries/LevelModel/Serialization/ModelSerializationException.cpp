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
} // namespace KolvaneProtocolBuffersModel
