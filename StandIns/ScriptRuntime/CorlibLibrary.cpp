#include "StandIns/ScriptRuntime/CorlibLibrary.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Delegate.h"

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
    DefineClass<System::DateTime>(corlib, "System", "DateTime").Field("m_Ticks", &System::DateTime::m_Ticks);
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
}
} // namespace ScriptRuntime::Detail
