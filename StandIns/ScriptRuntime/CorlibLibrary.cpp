#include "StandIns/ScriptRuntime/CorlibLibrary.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/Stack.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Stream.h"
#include "StandIns/ScriptRuntime/StringBuilder.h"
#include "StandIns/ScriptRuntime/TextWriter.h"

namespace ScriptRuntime::Detail
{
void RegisterCorlibLibraryClasses(Image* corlib)
{
    const uint32_t kInterfaceMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    DefineClass<System::MulticastDelegate>(corlib, "System", "MulticastDelegate");
    DefineClass<System::IDisposable>(corlib, "System", "IDisposable")
        .Method<&System::IDisposable::Dispose>("Dispose", kInterfaceMethod);
    DefineClass<System::AttributeUsageAttribute>(corlib, "System", "AttributeUsageAttribute")
        .Field("m_attributeTarget", &System::AttributeUsageAttribute::m_attributeTarget, kFieldPrivate)
        .Field("m_allowMultiple", &System::AttributeUsageAttribute::m_allowMultiple, kFieldPrivate)
        .Field("m_inherited", &System::AttributeUsageAttribute::m_inherited, kFieldPrivate);
    DefineClass<System::ObsoleteAttribute>(corlib, "System", "ObsoleteAttribute")
        .Field("m_Message", &System::ObsoleteAttribute::m_Message, kFieldPrivate)
        .Field("m_Error", &System::ObsoleteAttribute::m_Error, kFieldPrivate);
    RegisterReflectionClasses(corlib);
    RegisterDateTimeClasses(corlib);
    RegisterStreamClasses(corlib);
    DefineClass<System::Runtime::CompilerServices::FixedBufferAttribute>(corlib, "System.Runtime.CompilerServices",
                                                                         "FixedBufferAttribute")
        .Constructor();
    DefineClass<System::Collections::IList>(corlib, "System.Collections", "IList");
    DefineClass<System::Collections::IDictionary>(corlib, "System.Collections", "IDictionary");
    DefineClass<System::Collections::ArrayList>(corlib, "System.Collections", "ArrayList")
        .Interface<System::Collections::IList>()
        .Constructor();
    DefineClass<System::Collections::Hashtable>(corlib, "System.Collections", "Hashtable")
        .Interface<System::Collections::IDictionary>()
        .Constructor();
    System::Collections::RegisterStackClass(corlib);

    using System::Text::StringBuilder;
    DefineClass<StringBuilder>(corlib, "System.Text", "StringBuilder")
        .Field("m_ChunkChars", &StringBuilder::m_ChunkChars, kFieldPrivate)
        .Field("m_ChunkPrevious", &StringBuilder::m_ChunkPrevious, kFieldPrivate)
        .Field("m_ChunkLength", &StringBuilder::m_ChunkLength, kFieldPrivate)
        .Field("m_ChunkOffset", &StringBuilder::m_ChunkOffset, kFieldPrivate)
        .Field("m_Capacity", &StringBuilder::m_Capacity, kFieldPrivate)
        .Constructor()
        .Method<static_cast<ScriptRuntime::Ref<StringBuilder> (StringBuilder::*)(ScriptRuntime::Ref<System::String>)>(
            &StringBuilder::Append)>("Append")
        .Method<&StringBuilder::get_Length>("get_Length")
        .Method<&StringBuilder::ToString>("ToString", kMethodPublic | kMethodVirtual);
    DefineClass<System::Text::Encoding>(corlib, "System.Text", "Encoding")
        .Field("m_CodePage", &System::Text::Encoding::m_CodePage, kFieldPrivate)
        .Method<&System::Text::Encoding::get_UTF8>("get_UTF8")
        .Method<&System::Text::Encoding::get_WebName>("get_WebName");
    using System::IO::TextWriter;
    DefineClass<TextWriter>(corlib, "System.IO", "TextWriter")
        .Method<static_cast<void (TextWriter::*)(char16_t)>(&TextWriter::Write)>("Write", kInterfaceMethod)
        .Method<static_cast<void (TextWriter::*)(ScriptRuntime::Ref<System::String>)>(&TextWriter::Write)>(
            "Write", kMethodPublic | kMethodVirtual)
        .Method<static_cast<void (TextWriter::*)(ScriptRuntime::Ref<System::Array<char16_t>>, int32_t, int32_t)>(
            &TextWriter::Write)>("Write", kMethodPublic | kMethodVirtual)
        .Method<&TextWriter::WriteLine>("WriteLine", kMethodPublic | kMethodVirtual)
        .Method<&TextWriter::get_Encoding>("get_Encoding", kInterfaceMethod);
    DefineClass<System::Console>(corlib, "System", "Console")
        .StaticField("s_Out", &System::Console::s_Out, kFieldPrivate | kFieldStatic)
        .Method<&System::Console::get_Out>("get_Out")
        .Method<&System::Console::SetOut>("SetOut")
        .Method<&System::Console::Write>("Write")
        .Method<&System::Console::WriteLine>("WriteLine");
}
} // namespace ScriptRuntime::Detail
