/*
 * Implements the metadata records of script classes, fields, methods and types, and the lookups
 * made on them: subclass tests, casts, overrides and names. Registration builds records through
 * the Detail functions, and a parent must be set up before its children because the Class
 * constructor copies its tables. Types, array classes and traced offsets are made on first use and
 * then kept, with locks or atomics so that racing threads agree on one result. AddMethod also
 * fills two global tables, from C++ function to method and from method to vtable offset, which
 * FindMethodOfFunction and ResolveInstanceCall read later.
 */
#include "StandIns/ScriptRuntime/Class.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/MemberLookup.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/ResolvedInstanceCall.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace ScriptRuntime
{
namespace ClassCpp
{
// "System.IO" and "Stream" give "System.IO.Stream"; without a namespace the name stands alone,
// with no leading dot.
const char* MakeFullName(const char* nameSpace, const char* name)
{
    if (nameSpace == nullptr || nameSpace[0] == '\0')
        return InternText(name);
    std::string full(nameSpace);
    full += '.';
    full += name;
    return InternText(full);
}

// Interfaces have no case of their own and count as kTypeClass; enumerations share the kind of
// value types.
uint8_t DefaultTypeKind(ClassKind kind)
{
    switch (kind)
    {
    case ClassKind::ValueType:
    case ClassKind::Enum:
        return kTypeValueType;
    case ClassKind::Array:
        return kTypeSZArray;
    case ClassKind::String:
        return kTypeString;
    default:
        return kTypeClass;
    }
}

// Records made here are not freed by this code, so pointers to them can be kept and compared for
// good. The cast forwards each argument as std::forward would.
template <class T> T* NewRecord(auto&&... args)
{
    void* memory = AllocateWithLabel(sizeof(T), kRuntimeLabel, alignof(T), __FILE__, __LINE__);
    return new (memory) T(static_cast<decltype(args)&&>(args)...);
}

// Double-checked creation: the acquire load pairs with the release store below, so a thread that
// skips the lock still sees a finished Type. One record per slot matters because SameParameters
// compares types by address.
Type* LazyType(std::atomic<Type*>& slot, Class* cls, bool byRef, uint16_t attributes)
{
    Type* type = slot.load(std::memory_order_acquire);
    if (type != nullptr)
        return type;
    std::lock_guard<std::mutex> lock(GetRuntimeState().metadataMutex);
    // Another thread may have filled the slot while this one waited. Relaxed is enough here since
    // the mutex already orders the two.
    type = slot.load(std::memory_order_relaxed);
    if (type == nullptr)
    {
        type = NewRecord<Type>(cls, cls->GetTypeKind(), byRef, attributes);
        slot.store(type, std::memory_order_release);
    }
    return type;
}

// Compares types by address, so a by-reference parameter differs from a plain one of the same
// class, and an out parameter from both. Asking for the types may create them.
bool SameParameters(const Method* a, const Method* b)
{
    int32_t count = a->GetParamCount();
    if (count != b->GetParamCount())
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (a->GetParamType(i) != b->GetParamType(i))
            return false;
    return true;
}

// Compares the resolver functions without calling them, so override matching during registration
// creates no types.
bool SameParameterResolvers(const Method* a, const Method* b)
{
    int32_t count = a->GetParamCount();
    if (count != b->GetParamCount())
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (a->GetParamResolver(i) != b->GetParamResolver(i))
            return false;
    return true;
}

// For interface "System.IDisposable" and method "Dispose" this accepts
// "System.IDisposable.Dispose". Once strncmp has matched, candidate has at least fullLength
// characters, so reading the one after them stays within the text or its terminator.
bool IsExplicitImplementationName(const char* candidate, const Class* interfaceClass, const char* methodName)
{
    const char* full = interfaceClass->GetFullName();
    size_t fullLength = std::strlen(full);
    return std::strncmp(candidate, full, fullLength) == 0 && candidate[fullLength] == '.' &&
           std::strcmp(candidate + fullLength + 1, methodName) == 0;
}

// Recurses through elements and generic arguments: a class N.A with arguments N.B and an array of
// N.C reads "N.A<N.B,N.C[]>".
void AppendTypeName(std::string& out, const Class* cls)
{
    if (cls->IsArray())
    {
        AppendTypeName(out, cls->GetElementClass());
        out += "[]";
        return;
    }
    out += cls->GetFullName();
    const RuntimeVector<Class*>& arguments = cls->GetGenericArguments();
    if (!arguments.empty())
    {
        out += '<';
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            if (i > 0)
                out += ',';
            AppendTypeName(out, arguments[i]);
        }
        out += '>';
    }
}

// C++ function key -> the method record registered for it (delegates bound to a C++ function report it).
struct MethodFunctionTable
{
    std::shared_mutex mutex;
    std::unordered_map<const void*, const Method*> methods;
};

// Held through a pointer and not destroyed at exit, so code that runs during static destruction
// can still look methods up.
MethodFunctionTable& GetMethodFunctionTable()
{
    static MethodFunctionTable* const s_Table = NewRecord<MethodFunctionTable>();
    return *s_Table;
}

// Virtual instance methods -> their vtable offsets; (method, C++ function) -> the record resolved to it.
struct ResolvedCallTable
{
    // Both parts are needed: one method resolves to a different function for each overriding
    // class, and one function can serve several methods.
    struct Key
    {
        const Method* method;
        const void* function;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            // The shift keeps two equal hashes from cancelling to 0 and makes the order of the
            // pair count.
            return std::hash<const void*>()(key.method) ^ (std::hash<const void*>()(key.function) << 1);
        }
    };
    std::shared_mutex mutex;
    // A method missing here is one ResolveInstanceCall hands back unchanged.
    std::unordered_map<const Method*, size_t> vtableOffsets;
    std::unordered_map<Key, const Method*, KeyHash> resolved;
};

ResolvedCallTable& GetResolvedCallTable()
{
    static ResolvedCallTable* const s_Table = NewRecord<ResolvedCallTable>();
    return *s_Table;
}

// The record ResolveInstanceCall hands out for method and function (made under the table's lock).
const Method* MakeResolvedMethod(const Method* method, const void* function)
{
    Method* resolved = NewRecord<Method>(method->GetName(), method->GetClass(), method->GetFlags(),
                                         method->GetInvoker(), method->GetIdentity());
    resolved->SetReturnType(&Detail::ResolveReturnType<void>);
    resolved->SetAttributeInfo(method->GetAttributeInfo());
    // The address comes from the vtable slot, so this record's typed call goes directly to the
    // override. The signature stays that of the method, whose arguments the override shares.
    resolved->SetTypedCall(reinterpret_cast<TypedCallFn>(const_cast<void*>(function)), method->GetTypedSignature());
    return resolved;
}

// The extra byte is the terminator. The label has to match the one FreeText releases with.
char* CopyText(const std::string& text)
{
    char* out = static_cast<char*>(AllocateWithLabel(text.size() + 1, kRuntimeLabel, 16, __FILE__, __LINE__));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
} // namespace ClassCpp

Class::Class(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent)
    : m_Name(InternText(name)), m_Namespace(InternText(nameSpace ? nameSpace : "")),
      m_FullName(ClassCpp::MakeFullName(nameSpace, name)), m_Image(image), m_Parent(parent), m_Kind(kind),
      m_TypeKind(ClassCpp::DefaultTypeKind(kind))
{
    // These are copies taken now: an interface or instance size given to the parent afterwards
    // does not reach this class.
    if (parent != nullptr)
    {
        m_Depth = parent->m_Depth + 1;
        m_Ancestors = parent->m_Ancestors;
        m_InterfaceTable = parent->m_InterfaceTable;
        m_InstanceSize = parent->m_InstanceSize;
    }
    // The class closes its own ancestor list, so a class at depth 2 holds its root, its parent and
    // itself at 0, 1 and 2. IsSubclassOf relies on this position.
    m_Ancestors.push_back(this);
}

// True for values that can be copied as plain bytes. An embedded value rules this out even if it
// holds no references itself.
bool Class::IsBlittable() const
{
    return IsValueType() && m_ValueDestroy == nullptr && m_ExtraTracedOffsets.empty() && m_EmbeddedValues.empty();
}

bool Class::IsSubclassOf(const Class* base, bool withInterfaces) const
{
    if (base == nullptr)
        return false;
    if (base == this)
        return true;
    // Constant time: a base at depth 1 can only sit at index 1 of the list. The size check stops a
    // base deeper than this class from reading past the end.
    if (base->m_Depth < static_cast<int32_t>(m_Ancestors.size()) && m_Ancestors[base->m_Depth] == base)
        return true;
    // Interfaces are not in the ancestor list, so they need this scan; inherited ones are in the
    // table too.
    if (withInterfaces && base->IsInterface())
        for (const InterfaceEntry& entry : m_InterfaceTable)
            if (entry.interfaceClass == base)
                return true;
    return false;
}

int32_t Class::GetValueSize() const
{
    // The instance size includes the 16-byte object header: a 12-byte struct has instance size 28.
    return m_InstanceSize - 16;
}

int32_t Class::GetElementSize() const
{
    // For an array this is the size of one element as stored in it, not of the array object.
    if (IsArray())
        return m_ElementClass->GetArrayElementSize();
    return GetValueSize();
}

Class* Class::GetArrayClass(int32_t rank)
{
    if (rank != 1)
        return nullptr; // only one-dimensional arrays exist here
    Class* array = m_ArrayClass.load(std::memory_order_acquire);
    if (array != nullptr)
        return array;
    // One record per element class even when threads race to make it: a spare record would be
    // unreachable (nothing lists it) and never freed.
    static std::mutex s_ArrayClassMutex;
    std::lock_guard<std::mutex> lock(s_ArrayClassMutex);
    // Checked again, as another thread may have made the record while this one waited for the
    // lock.
    array = m_ArrayClass.load(std::memory_order_acquire);
    if (array != nullptr)
        return array;
    std::string name(m_Name);
    name += "[]";
    Class* created = Detail::CreateRuntimeClass(m_Image, m_Namespace, name.c_str(), ClassKind::Array,
                                                GetCorlibClass(CorlibClass::Array));
    created->SetElementClass(this);
    created->SetRank(1);
    created->SetInstanceSize(32);
    created->SetAttributeFlags(kTypePublic | kTypeSealed);
    // Stored last: from here on other threads can take the pointer without the lock, so the
    // setters above must be done.
    m_ArrayClass.store(created, std::memory_order_release);
    return created;
}

Type* Class::GetType()
{
    return ClassCpp::LazyType(m_Type, this, false, 0);
}

Type* Class::GetByRefType()
{
    return ClassCpp::LazyType(m_ByRefType, this, true, 0);
}

// Kept apart from the by-reference type so that the kParamOut attribute tells out from ref.
Type* Class::GetOutType()
{
    return ClassCpp::LazyType(m_OutType, this, true, kParamOut);
}

// Takes no lock: racing threads may each make an object, but one exchange succeeds. A loser
// returns the winner's object, which the failed exchange left in expected, and its own Ref drops
// the spare.
System::Type* Class::GetSystemType()
{
    System::Type* type = m_SystemType.load(std::memory_order_acquire);
    if (type != nullptr)
        return type;
    Ref<System::Type> created = New<System::Type>();
    // Set before the exchange, since the object is visible to other threads right after it.
    created.Get()->m_RuntimeClass = this;
    System::Type* expected = nullptr;
    if (m_SystemType.compare_exchange_strong(expected, created.Get(), std::memory_order_acq_rel))
        return static_cast<System::Type*>(created.DetachObject()); // the class keeps this count for good
    return expected;
}

// Looks at this class's own fields; callers wanting inherited ones must walk the parents.
Field* Class::FindField(const char* name) const
{
    for (Field* field : m_Fields)
        if (std::strcmp(field->GetName(), name) == 0)
            return field;
    return nullptr;
}

// A negative paramCount accepts any number of parameters, so with overloads the first in the list
// is returned. Parents are not searched.
Method* Class::FindMethod(const char* name, int32_t paramCount) const
{
    for (Method* method : m_Methods)
        if (std::strcmp(method->GetName(), name) == 0 && (paramCount < 0 || method->GetParamCount() == paramCount))
            return method;
    return nullptr;
}

void* Class::CastToInterface(System::Object* object, const Class* interfaceClass) const
{
    // An entry without a cast is passed over rather than ending the search, because the same
    // interface can appear again with one, for example when it is listed directly after an
    // interface that extends it.
    for (const InterfaceEntry& entry : m_InterfaceTable)
        if (entry.interfaceClass == interfaceClass && entry.cast != nullptr)
            return entry.cast(object);
    return nullptr;
}

// Links both directions. Calling it twice with the same outer class would list this one twice.
void Class::SetDeclaringClass(Class* outer)
{
    m_DeclaringClass = outer;
    if (outer != nullptr)
        outer->m_NestedClasses.push_back(this);
}

// The interface's own table is read at this moment, so the interfaces it extends must have been
// added to it first. m_Interfaces gets the direct interface alone.
void Class::AddInterface(Class* interfaceClass, InterfaceCastFn cast)
{
    if (interfaceClass == nullptr)
        return;
    m_Interfaces.push_back(interfaceClass);
    m_InterfaceTable.push_back({interfaceClass, cast});
    // Interfaces the interface extends count for subclass tests (casts to them need their own entry).
    for (const InterfaceEntry& inherited : interfaceClass->m_InterfaceTable)
        m_InterfaceTable.push_back({inherited.interfaceClass, nullptr});
}

// The list is fixed by the first call: traced offsets or embedded values added later are not seen.
// Computing it also settles the parent and the embedded value classes.
const RuntimeVector<uint32_t>& Class::GetTracedOffsets()
{
    std::call_once(m_TracedOnce, [this] { ComputeTracedOffsets(); });
    return m_TracedOffsets;
}

void Class::ComputeTracedOffsets()
{
    // Inherited references come first at unchanged offsets, as a child's layout begins with its
    // parent's. An array takes none from its parent.
    if (m_Parent != nullptr && !IsArray())
        m_TracedOffsets = m_Parent->GetTracedOffsets();
    m_TracedOffsets.insert(m_TracedOffsets.end(), m_ExtraTracedOffsets.begin(), m_ExtraTracedOffsets.end());
    for (const EmbeddedValue& value : m_EmbeddedValues)
    {
        Class* valueClass = value.valueClass();
        if (valueClass == nullptr)
            continue;
        // An embedded value at 40 whose boxed copy has a reference at 24 yields 40 + 24 - 16 = 48.
        for (uint32_t inner : valueClass->GetTracedOffsets())
            m_TracedOffsets.push_back(value.offset + inner - 16); // inner offsets are as in a boxed copy
    }
}

// Searches the nearest base first, so the closest override is reported, and then the interfaces. A
// base method must be a virtual instance method, while an interface method matches without that
// flag.
const Method* Class::FindOverriddenMethod(const Method* method) const
{
    for (const Class* base = m_Parent; base != nullptr; base = base->m_Parent)
        for (const Method* candidate : base->m_Methods)
            if (candidate->IsVirtual() && !candidate->IsStatic() &&
                std::strcmp(candidate->GetName(), method->GetName()) == 0 &&
                ClassCpp::SameParameterResolvers(candidate, method))
                return candidate;
    for (const InterfaceEntry& entry : m_InterfaceTable)
        for (const Method* candidate : entry.interfaceClass->m_Methods)
            if (std::strcmp(candidate->GetName(), method->GetName()) == 0 &&
                ClassCpp::SameParameterResolvers(candidate, method))
                return candidate;
    return nullptr;
}

// Gives the byte position of m_UserData, for callers that reach it through a raw class pointer.
size_t Class::GetUserDataOffset()
{
    return offsetof(Class, m_UserData);
}

Class* Type::GetElementClass() const
{
    // A type that is not an array answers with its own class, not null.
    return m_Class->IsArray() ? m_Class->GetElementClass() : m_Class;
}

Type* Field::GetType() const
{
    // Resolved on first request. A null answer is not remembered, so a later call tries again.
    if (m_Type == nullptr)
        m_Type = m_TypeResolver ? m_TypeResolver() : nullptr;
    return m_Type;
}

Type* Method::GetParamType(int32_t index) const
{
    if (index < 0 || index >= GetParamCount())
        return nullptr;
    return m_ParamTypes[static_cast<size_t>(index)]();
}

// A method without a return type resolver counts as void; the result is null if the core library's
// Void class is not available.
Type* Method::GetReturnType() const
{
    if (m_ReturnType != nullptr)
        return m_ReturnType();
    Class* voidClass = GetCorlibClass(CorlibClass::Void);
    return voidClass ? voidClass->GetType() : nullptr;
}

// Finds the implementation to run for object by walking from its class towards the root, so the
// most derived match wins. For an interface method null means that no implementation was found,
// and callers must check for it.
const Method* ResolveVirtualMethod(const System::Object* object, const Method* method)
{
    if (object == nullptr || method == nullptr)
        return method;
    Class* declaring = method->GetClass();
    bool isInterface = declaring->IsInterface();
    if (!isInterface && !method->IsVirtual())
        return method;
    for (Class* cls = object->GetClass(); cls != nullptr; cls = cls->GetParent())
    {
        // Reached when no more derived class overrides the method. An interface is not on the
        // parent chain, so for one the walk goes on to the root.
        if (cls == declaring)
            return method;
        for (Method* candidate : cls->GetMethods())
        {
            if (candidate->IsStatic() || !ClassCpp::SameParameters(candidate, method))
                continue;
            bool sameName = std::strcmp(candidate->GetName(), method->GetName()) == 0;
            if (isInterface)
            {
                // The candidate need not be virtual here: implementing an interface method is
                // enough.
                if (sameName ||
                    ClassCpp::IsExplicitImplementationName(candidate->GetName(), declaring, method->GetName()))
                    return candidate;
            }
            else if (sameName && candidate->IsVirtual())
                return candidate;
        }
    }
    return isInterface ? nullptr : method;
}

const Method* FindMethodOfFunction(const void* functionKey)
{
    ClassCpp::MethodFunctionTable& table = ClassCpp::GetMethodFunctionTable();
    std::shared_lock<std::shared_mutex> lock(table.mutex);
    const auto found = table.methods.find(functionKey);
    return found != table.methods.end() ? found->second : nullptr;
}

// Swaps a virtual method for a record bound to the function that target's own vtable holds, so
// later calls skip the dispatch. The common case needs the shared lock alone. target must not be
// null when the method has a recorded slot, as its first bytes are read.
const Method* ResolveInstanceCall(const Method* method, const System::Object* target)
{
    ClassCpp::ResolvedCallTable& table = ClassCpp::GetResolvedCallTable();
    ClassCpp::ResolvedCallTable::Key key{method, nullptr};
    {
        std::shared_lock<std::shared_mutex> lock(table.mutex);
        const auto offset = table.vtableOffsets.find(method);
        if (offset == table.vtableOffsets.end())
            return method;
        // The object starts with its vtable (Object.h). When it is also where its C++ object starts (the
        // vtable's offset to the top is 0), it is the C++ this of the method's class too, and the slot
        // holds the function the entry's virtual call reaches, which takes the object as it is.
        const char* vtable = nullptr;
        std::memcpy(&vtable, static_cast<const void*>(target), sizeof vtable);
        std::ptrdiff_t offsetToTop = 0;
        // In the Itanium C++ ABI the offset to the top lies two words before the address the
        // vtable pointer holds.
        std::memcpy(&offsetToTop, vtable - 2 * sizeof(void*), sizeof offsetToTop);
        if (offsetToTop != 0)
            return method;
        std::memcpy(&key.function, vtable + offset->second, sizeof key.function);
        const auto found = table.resolved.find(key);
        if (found != table.resolved.end())
            return found->second;
    }
    // A shared lock cannot be upgraded, so it was released at the end of the block. Another thread
    // may have added the record in between, hence the null test below.
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    const Method*& resolved = table.resolved[key];
    if (resolved == nullptr)
        resolved = ClassCpp::MakeResolvedMethod(method, key.function);
    return resolved;
}

// A value type must match exactly; for other classes a subclass or an implementer of the interface
// will do.
bool IsTargetOf(const Method* method, const System::Object* target)
{
    const Class* cls = method->GetClass();
    return target != nullptr && (cls->IsValueType() ? target->GetClass() == cls : IsInstanceOfClass(target, cls));
}

bool IsInstanceOfClass(const System::Object* object, const Class* cls)
{
    return object != nullptr && object->GetClass()->IsSubclassOf(cls, true);
}

void* CastToInterface(System::Object* object, Class* interfaceClass)
{
    if (object == nullptr || interfaceClass == nullptr)
        return nullptr;
    return object->GetClass()->CastToInterface(object, interfaceClass);
}

Class* GetArrayClassOf(Class* elementClass)
{
    return elementClass ? elementClass->GetArrayClass(1) : nullptr;
}

// The caller owns the text and releases it with FreeText. A by-reference array of N.C reads
// "N.C[]&".
char* GetTypeName(const Type* type)
{
    std::string name;
    ClassCpp::AppendTypeName(name, type->GetClass());
    if (type->IsByRef())
        name += '&';
    return ClassCpp::CopyText(name);
}

// Appends the image's name after the type name, as in "N.C[], Image"; the caller releases the
// result with FreeText.
char* GetTypeAssemblyQualifiedName(const Type* type)
{
    std::string name;
    ClassCpp::AppendTypeName(name, type->GetClass());
    if (type->IsByRef())
        name += '&';
    name += ", ";
    name += type->GetClass()->GetImage() ? type->GetClass()->GetImage()->GetName() : "";
    return ClassCpp::CopyText(name);
}

void FreeText(char* text)
{
    if (text != nullptr)
        FreeWithLabel(text, kRuntimeLabel);
}

void Method::SettlePlainInstanceCall()
{
    // The signature must equal that of void before the cast to PlainCallFn, since calling through
    // a mismatched function type is undefined. The result reflects the flags and typed call as
    // they are now, so it has to be settled again if they change.
    const bool plain = IsInstance() && m_Class != nullptr && !m_Class->IsValueType() && !m_Class->IsInterface() &&
                       m_TypedCall != nullptr && m_TypedSignature == Detail::TypedSignatureOf<void>();
    m_PlainInstanceCall = plain ? reinterpret_cast<PlainCallFn>(m_TypedCall) : nullptr;
}

namespace Detail
{
Class* CreateRuntimeClass(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent)
{
    return ClassCpp::NewRecord<Class>(image, nameSpace, name, kind, parent);
}

Field* CreateField(Class* cls, const char* name, TypeResolver type, int32_t offset, uint32_t flags, void* staticAddress)
{
    Field* field = ClassCpp::NewRecord<Field>(InternText(name), cls, type, offset, flags, staticAddress);
    cls->AddField(field);
    return field;
}

Method* CreateMethod(Class* cls, const char* name, uint32_t flags, InvokerFn invoker, const void* identity)
{
    Method* method = ClassCpp::NewRecord<Method>(InternText(name), cls, flags, invoker, identity);
    NoteMethodName(name);
    cls->AddMethod(method);
    return method;
}

void RecordMethodFunction(Method* method, const void* functionKey)
{
    ClassCpp::MethodFunctionTable& table = ClassCpp::GetMethodFunctionTable();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    // emplace keeps an existing entry, so when several methods share one C++ function the first
    // registered is the one reported.
    table.methods.emplace(functionKey, method);
}

// Turns a registration entry into a complete method record. An entry without a member function
// pointer becomes static and skips the virtual handling.
Method* AddMethod(Class* cls, const char* name, uint32_t flags, const MethodEntry& entry)
{
    if (entry.memberFunction == nullptr)
        flags |= kMethodStatic;
    Method* method = CreateMethod(cls, name, flags, entry.invoker, reinterpret_cast<const void*>(entry.invoker));
    // Has to precede SettleVirtual, which compares parameters to find the overridden method.
    entry.addParameters(*method);
    method->SetReturnType(entry.returnType);
    method->SetTypedCall(entry.typedCall, entry.typedSignature());
    RecordMethodFunction(method, entry.functionKey);
    if (entry.memberFunction != nullptr)
    {
        // The member function pointer's two words: the function or its vtable offset plus one, and the
        // adjustment of the object's address.
        uintptr_t words[2];
        std::memcpy(words, entry.memberFunction, sizeof words);
        // The low bit marks a virtual function: a first word of 17 means the slot at byte 16 of
        // the vtable.
        const bool cppVirtual = (words[0] & 1) != 0;
        SettleVirtual(method, cppVirtual);
        // A nonzero adjustment means the slot belongs to another base's vtable, while
        // ResolveInstanceCall reads the one at the object's start. Such methods keep their
        // ordinary virtual call.
        if (cppVirtual && words[1] == 0)
            RecordVirtualSlot(method, words[0] - 1);
    }
    return method;
}

// Stores a function rather than the class itself, so the value class is asked for when the traced
// offsets are computed, not during registration.
void AddEmbeddedValueField(Class* cls, uint32_t offset, Class* (*valueClass)())
{
    cls->AddEmbeddedValue(offset, valueClass);
}

void RecordVirtualSlot(const Method* method, size_t vtableOffset)
{
    ClassCpp::ResolvedCallTable& table = ClassCpp::GetResolvedCallTable();
    std::unique_lock<std::shared_mutex> lock(table.mutex);
    table.vtableOffsets[method] = vtableOffset;
}

// Reconciles three facts: the registered flag, whether C++ dispatches the method virtually, and
// whether it overrides a registered one. A missing flag is reported and added; a flag C++ does not
// back is reported and left.
void SettleVirtual(Method* method, bool cppVirtual)
{
    const Class* cls = method->GetClass();
    const Method* overridden = cls->FindOverriddenMethod(method);
    std::string problem;
    if (!method->IsVirtual() && overridden != nullptr)
        problem = std::string("overrides ") + overridden->GetClass()->GetFullName() + "." + overridden->GetName() +
                  " but is registered without kMethodVirtual; it is made virtual";
    else if (!method->IsVirtual() && cppVirtual)
        problem = "is virtual in C++ but registered without kMethodVirtual; it is made virtual";
    else if (method->IsVirtual() && !cppVirtual)
        problem = "is registered virtual but C++ calls it directly, so no override of it runs";
    // Without the flag ResolveVirtualMethod would return the base method at once and never look
    // for overrides.
    if (!method->IsVirtual() && (overridden != nullptr || cppVirtual))
        method->AddFlags(kMethodVirtual);
    if (!problem.empty())
    {
        std::string text = std::string("Script method ") + cls->GetFullName() + "." + method->GetName() + " " + problem;
        // Passed as an argument and not as the format, so a percent sign in a name is printed as
        // it is.
        ReportRegistrationError("%s", text.c_str());
    }
}
} // namespace Detail
} // namespace ScriptRuntime
