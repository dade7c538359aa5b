#include "StandIns/ScriptRuntime/Delegate.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <mutex>
#include <string>

namespace System
{
namespace DelegateCpp
{
using Entries = ScriptRuntime::RuntimeVector<Delegate*>;

void AppendEntries(Entries& out, Delegate* source)
{
    if (source == nullptr)
        return;
    int32_t count = source->GetInvocationCount();
    for (int32_t i = 0; i < count; ++i)
        out.push_back(source->GetInvocationEntry(i));
}

struct MakerEntry
{
    const ScriptRuntime::Class* delegateClass;
    ScriptRuntime::Detail::DelegateMaker maker;
};

struct MakerTable
{
    std::mutex mutex;
    ScriptRuntime::RuntimeVector<MakerEntry> entries;
};

MakerTable& GetMakerTable()
{
    static MakerTable* const s_Table = new (AllocateWithLabel(
        sizeof(MakerTable), ScriptRuntime::kRuntimeLabel, alignof(MakerTable), __FILE__, __LINE__)) MakerTable();
    return *s_Table;
}

ScriptRuntime::Detail::DelegateMaker FindMaker(const ScriptRuntime::Class* delegateClass)
{
    MakerTable& table = GetMakerTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const MakerEntry& entry : table.entries)
        if (entry.delegateClass == delegateClass)
            return entry.maker;
    return nullptr;
}

// A value passes from one declared type to the other: the same type, or references along derivation.
bool Passes(const ScriptRuntime::Type* from, const ScriptRuntime::Type* to)
{
    if (from == to)
        return true;
    if (from == nullptr || to == nullptr || from->IsByRef() || to->IsByRef())
        return false;
    const ScriptRuntime::Class* fromClass = from->GetClass();
    return !fromClass->IsValueType() && !to->GetClass()->IsValueType() && fromClass->IsSubclassOf(to->GetClass(), true);
}

bool SignatureBinds(const ScriptRuntime::Method* invoke, const ScriptRuntime::Method* method)
{
    if (invoke->GetParamCount() != method->GetParamCount() || !Passes(method->GetReturnType(), invoke->GetReturnType()))
        return false;
    for (int32_t i = 0; i < invoke->GetParamCount(); ++i)
        if (!Passes(invoke->GetParamType(i), method->GetParamType(i)))
            return false;
    return true;
}

bool TargetBinds(const ScriptRuntime::Method* method, const Object* target)
{
    // A static method closed over its first argument is not supported.
    return method->IsStatic() ? target == nullptr : ScriptRuntime::IsTargetOf(method, target);
}
} // namespace DelegateCpp

int32_t Delegate::GetInvocationCount() const
{
    return m_InvocationList.IsNull() ? 1 : m_InvocationList.Get()->Length();
}

Delegate* Delegate::GetInvocationEntry(int32_t index) const
{
    if (m_InvocationList.IsNull())
        return index == 0 ? const_cast<Delegate*>(this) : nullptr;
    const Array<Delegate>* list = m_InvocationList.Get();
    return index >= 0 && index < list->Length() ? (*list)[index].Get() : nullptr;
}

bool Delegate::EqualsSingle(const Delegate* other) const
{
    return GetClass() == other->GetClass() && m_Target.GetObject() == other->m_Target.GetObject() &&
           m_Identity == other->m_Identity;
}

bool Delegate::Equals(Object* other)
{
    if (other == this)
        return true;
    if (other == nullptr || other->GetClass() != GetClass())
        return false;
    Delegate* that = static_cast<Delegate*>(other);
    int32_t count = GetInvocationCount();
    if (count != that->GetInvocationCount())
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!GetInvocationEntry(i)->EqualsSingle(that->GetInvocationEntry(i)))
            return false;
    return true;
}

int32_t Delegate::GetHashCode()
{
    uintptr_t hash = reinterpret_cast<uintptr_t>(m_Target.GetObject()) * 31u + reinterpret_cast<uintptr_t>(m_Identity);
    return static_cast<int32_t>(hash ^ (hash >> 32));
}

ScriptRuntime::Ref<Delegate> Delegate::FromEntries(Delegate* shape, Delegate* const* entries, int32_t count)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
        return ScriptRuntime::Ref<Delegate>(entries[0]);
    ScriptRuntime::Ref<Array<Delegate>> list = Array<Delegate>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*list.Get())[i] = entries[i];
    System::Object* object = ScriptRuntime::AllocateObject(shape->GetClass());
    if (object == nullptr)
        ScriptRuntime::Detail::ThrowOutOfMemory();
    ScriptRuntime::Ref<Delegate> combined = ScriptRuntime::Ref<Delegate>::FromObject(object);
    // A multicast delegate answers Target and Method with its last entry, as script code expects.
    Delegate* last = entries[count - 1];
    Delegate* self = combined.Get();
    self->m_Target = last->m_Target;
    self->m_Identity = last->m_Identity;
    self->m_Function = last->m_Function;
    self->m_Method = last->m_Method;
    self->m_InvocationList = std::move(list);
    return combined;
}

ScriptRuntime::Ref<Delegate> Delegate::Combine(Delegate* a, Delegate* b)
{
    if (a == nullptr)
        return ScriptRuntime::Ref<Delegate>(b);
    if (b == nullptr)
        return ScriptRuntime::Ref<Delegate>(a);
    if (a->GetClass() != b->GetClass())
        ScriptRuntime::ThrowArgument("Delegates must be of the same type.");
    DelegateCpp::Entries entries;
    DelegateCpp::AppendEntries(entries, a);
    DelegateCpp::AppendEntries(entries, b);
    return FromEntries(a, entries.data(), static_cast<int32_t>(entries.size()));
}

ScriptRuntime::Ref<Delegate> Delegate::Remove(Delegate* source, Delegate* value)
{
    if (source == nullptr || value == nullptr)
        return ScriptRuntime::Ref<Delegate>(source);
    // One pair taken from one pair, the usual unsubscribe: the same answer without the entry lists.
    if (source->m_InvocationList.IsNull() && value->m_InvocationList.IsNull())
        return source->EqualsSingle(value) ? ScriptRuntime::Ref<Delegate>() : ScriptRuntime::Ref<Delegate>(source);
    DelegateCpp::Entries entries;
    DelegateCpp::Entries removed;
    DelegateCpp::AppendEntries(entries, source);
    DelegateCpp::AppendEntries(removed, value);
    // The last occurrence of value's whole invocation list, as Delegate.Remove does.
    for (size_t start = entries.size() >= removed.size() ? entries.size() - removed.size() + 1 : 0; start-- > 0;)
    {
        bool match = true;
        for (size_t i = 0; i < removed.size() && match; ++i)
            match = entries[start + i]->EqualsSingle(removed[i]);
        if (match)
        {
            entries.erase(entries.begin() + static_cast<ptrdiff_t>(start),
                          entries.begin() + static_cast<ptrdiff_t>(start + removed.size()));
            return FromEntries(source, entries.data(), static_cast<int32_t>(entries.size()));
        }
    }
    return ScriptRuntime::Ref<Delegate>(source);
}

ScriptRuntime::Ref<Reflection::MethodInfo> Delegate::GetMethodInfo() const
{
    return Reflection::MethodInfo::For(m_Method);
}

ScriptRuntime::Ref<Delegate> Delegate::CreateDelegate(ScriptRuntime::Ref<Type> type,
                                                     ScriptRuntime::Ref<Reflection::MethodInfo> method)
{
    return CreateDelegate(std::move(type), nullptr, std::move(method), true);
}

ScriptRuntime::Ref<Delegate> Delegate::CreateDelegate(ScriptRuntime::Ref<Type> type,
                                                     ScriptRuntime::Ref<Reflection::MethodInfo> method,
                                                     bool throwOnBindFailure)
{
    return CreateDelegate(std::move(type), nullptr, std::move(method), throwOnBindFailure);
}

ScriptRuntime::Ref<Delegate> Delegate::CreateDelegate(ScriptRuntime::Ref<Type> type, ScriptRuntime::Ref<Object> target,
                                                     ScriptRuntime::Ref<Reflection::MethodInfo> method)
{
    return CreateDelegate(std::move(type), std::move(target), std::move(method), true);
}

ScriptRuntime::Ref<Delegate> Delegate::CreateDelegate(ScriptRuntime::Ref<Type> type, ScriptRuntime::Ref<Object> target,
                                                     ScriptRuntime::Ref<Reflection::MethodInfo> method,
                                                     bool throwOnBindFailure)
{
    if (type.IsNull())
        ScriptRuntime::ThrowArgumentNull("type");
    if (method.IsNull())
        ScriptRuntime::ThrowArgumentNull("method");
    const ScriptRuntime::Class* delegateClass = type->GetRuntimeClass();
    const ScriptRuntime::Detail::DelegateMaker maker = DelegateCpp::FindMaker(delegateClass);
    const ScriptRuntime::Method* invoke = delegateClass->FindMethod("Invoke", -1);
    if (maker == nullptr || invoke == nullptr)
        ScriptRuntime::ThrowArgument("Type must derive from Delegate.", "type");
    const ScriptRuntime::Method* record = method->GetRuntimeMethod();
    if (!DelegateCpp::SignatureBinds(invoke, record) || !DelegateCpp::TargetBinds(record, target.GetObject()))
    {
        if (throwOnBindFailure)
            ScriptRuntime::ThrowArgument(
                "Cannot bind to the target method because its signature is not compatible with that of the delegate type.");
        return nullptr;
    }
    return maker(target.GetObject(), record);
}

size_t Delegate::ObjectSizeOf(const Object* object)
{
    return 16 + static_cast<const Delegate*>(object)->InstanceBytes();
}

void Delegate::DescribeClass(ScriptRuntime::Class* cls)
{
    cls->AddTracedOffset(static_cast<uint32_t>(ScriptRuntime::Detail::MemberOffset(&Delegate::m_Target)));
    cls->AddTracedOffset(static_cast<uint32_t>(ScriptRuntime::Detail::MemberOffset(&Delegate::m_InvocationList)));
    cls->SetInstanceSize(static_cast<int32_t>(sizeof(Delegate)));
}
} // namespace System

namespace ScriptRuntime::Detail
{
Class* GetDelegateClass(bool returnsVoid, std::initializer_list<Class*> arguments, ObjectFactory factory)
{
    int32_t arity = static_cast<int32_t>(arguments.size()) + (returnsVoid ? 0 : 1);
    std::string name = returnsVoid ? "Action" : "Func";
    if (arity > 0)
        name += "`" + std::to_string(arity);
    Class* cls =
        CreateRuntimeClass(GetCorlib(), "System", name.c_str(), ClassKind::Reference,
                           System::MulticastDelegate::StaticClass());
    for (Class* argument : arguments)
        if (argument != nullptr)
            cls->AddGenericArgument(argument);
    cls->SetInstanceSize(static_cast<int32_t>(sizeof(System::Delegate)));
    cls->SetAttributeFlags(kTypePublic | kTypeSealed);
    cls->SetFactory(factory);
    cls->SetObjectSize(&System::Delegate::ObjectSizeOf);
    return cls;
}

void AddDelegateInvokeMethod(Class* cls, InvokerFn invoker, void (*addParameters)(Method&), TypeResolver returnType)
{
    Method* method = CreateMethod(cls, "Invoke", kMethodPublic, invoker, reinterpret_cast<const void*>(invoker));
    addParameters(*method);
    method->SetReturnType(returnType);
}

void RegisterDelegateMaker(Class* cls, DelegateMaker maker)
{
    System::DelegateCpp::MakerTable& table = System::DelegateCpp::GetMakerTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.entries.push_back({cls, maker});
}

bool CanCallTyped(const Method* method, const System::Object* target, const void* typedSignature)
{
    if (method == nullptr || typedSignature == nullptr || method->GetTypedSignature() != typedSignature ||
        method->GetTypedCall() == nullptr)
        return false;
    return method->IsStatic() || IsTargetOf(method, target);
}
} // namespace ScriptRuntime::Detail
