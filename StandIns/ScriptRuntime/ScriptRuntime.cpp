/*
 * Starts and stops the script runtime and builds the class records of its core library. Initialize
 * marks the runtime as started, attaches the calling thread and, the first time, registers the
 * core image; RegisterCorlib then makes the base records by hand and the others through
 * DefineClass. The hand-made records go into one table indexed by CorlibClass, from which
 * GetCorlibClass answers. Shutdown leaves the image, the table and the ready-made out-of-memory
 * exception in place, so a later Initialize goes on using them.
 */
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/OwnerBias.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/ThreadState.h"
#include "StandIns/ScriptRuntime/ThreadingLibrary.h"

namespace ScriptRuntime
{
struct Domain
{
    const char* name;
};

namespace ScriptRuntimeCpp
{
// An entry stays null until MakeCorlibClass fills it, so a lookup before registration gives null.
Class* g_Corlib[static_cast<int32_t>(CorlibClass::Count)] = {};
// Null until the first Initialize reaches its end; from then on it holds the reference detached
// there, which nothing here gives back.
System::Exception* g_OutOfMemory = nullptr;
Domain g_RootDomain{"Quarn Root Domain"};

// Makes one record and enters it in the table. The parent is passed as a finished record, so
// callers work from the root down: Object, then ValueType, then Enum and the primitives.
Class* MakeCorlibClass(Image* corlib, CorlibClass which, const char* nameSpace, const char* name, ClassKind kind,
                       Class* parent, int32_t instanceSize, uint8_t typeKind)
{
    Class* cls = Detail::CreateClassRecord(corlib, nameSpace, name, kind, parent, name, nullptr);
    cls->SetInstanceSize(instanceSize);
    cls->SetTypeKind(typeKind);
    // Value types and enums are sealed. Other kinds keep the flags CreateClassRecord gave them
    // unless the caller sets its own afterwards.
    if (kind == ClassKind::ValueType || kind == ClassKind::Enum)
        cls->SetAttributeFlags(kTypePublic | kTypeSealed);
    g_Corlib[static_cast<int32_t>(which)] = cls;
    return cls;
}

template <class T> void DefineException(Image* corlib, const char* nameSpace, const char* name)
{
    DefineClass<T>(corlib, nameSpace, name).Constructor();
}

void RegisterCorlib(Image* corlib)
{
    using C = CorlibClass;
    Class* object =
        MakeCorlibClass(corlib, C::Object, "System", "Object", ClassKind::Reference, nullptr, 16, kTypeObject);
    object->SetFactory(nullptr);
    Class* valueType =
        MakeCorlibClass(corlib, C::ValueType, "System", "ValueType", ClassKind::Reference, object, 16, kTypeClass);
    // Needed although this record is the base of value types: its own kind is Reference, so
    // MakeCorlibClass set no flags.
    valueType->SetAttributeFlags(kTypePublic | kTypeAbstract);
    Class* enumClass =
        MakeCorlibClass(corlib, C::Enum, "System", "Enum", ClassKind::Reference, valueType, 16, kTypeClass);
    enumClass->SetAttributeFlags(kTypePublic | kTypeAbstract);

    struct Primitive
    {
        C which;
        const char* name;
        int32_t size;
        uint8_t kind;
    };
    const Primitive primitives[] = {
        {C::Void, "Void", 0, kTypeVoid},   {C::Boolean, "Boolean", 1, kTypeBoolean},
        {C::Char, "Char", 2, kTypeChar},   {C::SByte, "SByte", 1, kTypeI1},
        {C::Byte, "Byte", 1, kTypeU1},     {C::Int16, "Int16", 2, kTypeI2},
        {C::UInt16, "UInt16", 2, kTypeU2}, {C::Int32, "Int32", 4, kTypeI4},
        {C::UInt32, "UInt32", 4, kTypeU4}, {C::Int64, "Int64", 8, kTypeI8},
        {C::UInt64, "UInt64", 8, kTypeU8}, {C::Single, "Single", 4, kTypeR4},
        {C::Double, "Double", 8, kTypeR8}, {C::IntPtr, "IntPtr", 8, kTypeI},
    };
    // The instance size counts the boxed form, 16 bytes as for a bare Object plus the value: Int32
    // gives 16 + 4 = 20, Double 16 + 8 = 24, and Void stays at 16.
    for (const Primitive& primitive : primitives)
        MakeCorlibClass(corlib, primitive.which, "System", primitive.name, ClassKind::ValueType, valueType,
                        16 + primitive.size, primitive.kind);

    Class* string = MakeCorlibClass(corlib, C::String, "System", "String", ClassKind::String, object, 20, kTypeString);
    string->SetAttributeFlags(kTypePublic | kTypeSealed);
    // String, Array and boxed values do not go through DefineClass here, so their class pointers
    // are set by hand; boxed values share ValueType's record.
    System::String::s_ScriptClass = string;
    Class* array = MakeCorlibClass(corlib, C::Array, "System", "Array", ClassKind::Reference, object, 32, kTypeClass);
    array->SetAttributeFlags(kTypePublic | kTypeAbstract);
    ArrayObject::s_ScriptClass = array;
    BoxedValue::s_ScriptClass = valueType;

    DefineClass<System::Attribute>(corlib, "System", "Attribute")
        .Constructor()
        .Method<&System::Attribute::GetCustomAttribute>("GetCustomAttribute");
    DefineClass<System::SerializableAttribute>(corlib, "System", "SerializableAttribute").Constructor();
    using CreateDelegateByType = Ref<System::Delegate> (*)(Ref<System::Type>, Ref<System::Reflection::MethodInfo>);
    using CreateDelegateOnTarget = Ref<System::Delegate> (*)(Ref<System::Type>, Ref<System::Object>,
                                                             Ref<System::Reflection::MethodInfo>, bool);
    // CreateDelegate is overloaded in C++, so its bare name does not say which function is meant;
    // each cast picks one signature. Both are registered under the same name and differ by their
    // parameters.
    System::Delegate::DescribeClass(
        DefineClass<System::Delegate>(corlib, "System", "Delegate")
            .Method<&System::Delegate::GetMethodInfo>("get_Method")
            .Method<static_cast<CreateDelegateByType>(&System::Delegate::CreateDelegate)>("CreateDelegate")
            .Method<static_cast<CreateDelegateOnTarget>(&System::Delegate::CreateDelegate)>("CreateDelegate"));

    DefineClass<System::Exception>(corlib, "System", "Exception")
        .Constructor()
        .Method<&System::Exception::GetMessage>("get_Message", kMethodPublic | kMethodVirtual)
        .Method<&System::Exception::GetStackTrace>("get_StackTrace")
        .Method<&System::Exception::get_HResult>("get_HResult")
        .Method<&System::Exception::set_HResult>("set_HResult")
        .Method<&System::Exception::ToString>("ToString", kMethodPublic | kMethodVirtual);
    // Base classes come before the classes derived from them: ArithmeticException before
    // OverflowException, ArgumentException before ArgumentNullException.
    DefineException<System::SystemException>(corlib, "System", "SystemException");
    DefineException<System::ApplicationException>(corlib, "System", "ApplicationException");
    DefineException<System::NullReferenceException>(corlib, "System", "NullReferenceException");
    DefineException<System::IndexOutOfRangeException>(corlib, "System", "IndexOutOfRangeException");
    DefineException<System::InvalidOperationException>(corlib, "System", "InvalidOperationException");
    DefineException<System::InvalidCastException>(corlib, "System", "InvalidCastException");
    DefineException<System::NotSupportedException>(corlib, "System", "NotSupportedException");
    DefineException<System::NotImplementedException>(corlib, "System", "NotImplementedException");
    DefineException<System::TypeLoadException>(corlib, "System", "TypeLoadException");
    DefineException<System::FormatException>(corlib, "System", "FormatException");
    DefineException<System::ArithmeticException>(corlib, "System", "ArithmeticException");
    DefineException<System::OverflowException>(corlib, "System", "OverflowException");
    DefineException<System::DivideByZeroException>(corlib, "System", "DivideByZeroException");
    DefineException<System::OutOfMemoryException>(corlib, "System", "OutOfMemoryException");
    DefineException<System::KeyNotFoundException>(corlib, "System.Collections.Generic", "KeyNotFoundException");
    DefineException<System::ObjectDisposedException>(corlib, "System", "ObjectDisposedException");
    DefineException<System::MemberAccessException>(corlib, "System", "MemberAccessException");
    DefineException<System::MissingMemberException>(corlib, "System", "MissingMemberException");
    DefineException<System::MissingMethodException>(corlib, "System", "MissingMethodException");
    DefineException<System::ArgumentException>(corlib, "System", "ArgumentException");
    DefineException<System::ArgumentNullException>(corlib, "System", "ArgumentNullException");
    DefineException<System::ArgumentOutOfRangeException>(corlib, "System", "ArgumentOutOfRangeException");

    using System::Collections::IEnumerator;
    const uint32_t kInterfaceMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    DefineClass<IEnumerator>(corlib, "System.Collections", "IEnumerator")
        .Method<&IEnumerator::MoveNext>("MoveNext", kInterfaceMethod)
        .Method<&IEnumerator::GetCurrent>("get_Current", kInterfaceMethod)
        .Method<&IEnumerator::Reset>("Reset", kInterfaceMethod);
    using System::Collections::IEnumerable;
    DefineClass<IEnumerable>(corlib, "System.Collections", "IEnumerable")
        .Method<&IEnumerable::GetEnumerator>("GetEnumerator", kInterfaceMethod);
    // Virtual to fill the interface's slot, final so that no derived class overrides it again.
    const uint32_t kOverride = kMethodPublic | kMethodVirtual | kMethodFinal;
    CoroutineEnumerator::DescribeClass(
        DefineClass<CoroutineEnumerator>(corlib, "System.Runtime.CompilerServices", "CoroutineEnumerator")
            .Interface<IEnumerator>()
            .Method<&CoroutineEnumerator::MoveNext>("MoveNext", kOverride)
            .Method<&CoroutineEnumerator::GetCurrent>("get_Current", kOverride)
            .Method<&CoroutineEnumerator::Reset>("Reset", kOverride));
    CoroutineEnumerable::DescribeClass(
        DefineClass<CoroutineEnumerable>(corlib, "System.Runtime.CompilerServices", "CoroutineEnumerable")
            .Interface<IEnumerable>()
            .Method<&CoroutineEnumerable::GetEnumerator>("GetEnumerator", kOverride));
    // These come last, when Object, Exception and the enumerator interfaces already have their
    // records.
    Detail::RegisterCorlibLibraryClasses(corlib);
    Detail::RegisterThreadingClasses(corlib);
}
} // namespace ScriptRuntimeCpp

// Null for a value outside 0 to Count - 1, Count itself included, and for a class whose record has
// not been made.
Class* GetCorlibClass(CorlibClass which)
{
    int32_t index = static_cast<int32_t>(which);
    if (index < 0 || index >= static_cast<int32_t>(CorlibClass::Count))
        return nullptr;
    return ScriptRuntimeCpp::g_Corlib[index];
}

bool Initialize()
{
    RuntimeState& runtime = GetRuntimeState();
    // A repeated call leaves before the main thread id is written, so a call from another thread
    // does not take that role over.
    if (runtime.initialized)
        return true;
    runtime.mainThreadId = CurrentThreadId();
    // Set before the core library is built, so IsInitialized already answers true during
    // registration and a nested Initialize returns at once.
    runtime.initialized = true;
    AttachCurrentThread();
    ClaimOwnerBias(); // the main thread counts the objects it makes without locked instructions
    // The image outlives Shutdown; on a restart this test fails, which keeps the core classes from
    // being registered a second time.
    if (runtime.corlib == nullptr)
    {
        runtime.corlib = RegisterImage("mscorlib.dll");
        ScriptRuntimeCpp::RegisterCorlib(runtime.corlib);
        // Made now: when memory runs out there is none left to make it.
        Ref<System::OutOfMemoryException> outOfMemory = New<System::OutOfMemoryException>();
        outOfMemory.Get()->SetMessage(System::String::FromUtf8("Out of memory."));
        // Detaching takes the pointer out of the Ref, whose destructor then releases nothing, so
        // the exception stays alive after this block.
        ScriptRuntimeCpp::g_OutOfMemory = static_cast<System::Exception*>(outOfMemory.DetachObject());
    }
    return true;
}

bool IsInitialized()
{
    return GetRuntimeState().initialized;
}

void Shutdown()
{
    RuntimeState& runtime = GetRuntimeState();
    if (!runtime.initialized)
        return;
    // The collection runs while the runtime still counts as initialized; the flag falls only
    // afterwards.
    CollectGarbage();
    runtime.initialized = false;
}

void ReleaseCurrentThreadState()
{
    ReleaseThreadState(false);
}

Domain* GetRootDomain()
{
    return &ScriptRuntimeCpp::g_RootDomain;
}

namespace Detail
{
// Hands out the one shared instance without allocating; null before the first Initialize has made
// it.
System::Exception* GetOutOfMemoryException()
{
    return ScriptRuntimeCpp::g_OutOfMemory;
}
} // namespace Detail
} // namespace ScriptRuntime
