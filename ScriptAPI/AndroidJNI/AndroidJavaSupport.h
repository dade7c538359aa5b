#pragma once
// Small helpers the Java bridge's sources share: texts of script strings and types, the bridge's base
// exception, empty argument lists and exact box tests.
#include "ScriptAPI/AndroidJNI/AndroidJava.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <string>

namespace QuarnEngine::AndroidJavaSupport
{
inline ScriptRuntime::Ref<System::String> Utf8(const std::string& text)
{
    return System::String::FromUtf8(text);
}

inline std::string TextOf(const ScriptRuntime::Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text.Get()->ToUtf8();
}

inline std::string TypeName(const ScriptRuntime::Ref<System::Type>& type)
{
    return type.IsNull() ? std::string("null") : TextOf(type.Get()->get_FullName());
}

// The runtime's base exception with the message: the bridge's failures of unsupported types and
// missing handles.
[[noreturn]] inline void RaiseBase(const std::string& message)
{
    ScriptRuntime::Raise(ScriptRuntime::New<System::Exception>(Utf8(message)));
}

inline ScriptRuntime::Ref<ObjectArray> NoArgs()
{
    return ObjectArray::New(0);
}

// A box of exactly T.
template <class T> bool IsBox(System::Object* value)
{
    return value != nullptr && value->GetClass() == ScriptRuntime::ClassOf<T>();
}
} // namespace QuarnEngine::AndroidJavaSupport
