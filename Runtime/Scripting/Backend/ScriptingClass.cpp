#include "Runtime/Scripting/Backend/ScriptingClass.h"

#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <atomic>
#include <cstring>

namespace ScriptingClassDetail
{
std::atomic<bool> g_OffsetsKnown{false};
std::atomic<size_t> g_UserDataOffset{0};
std::atomic<size_t> g_SystemTypeClassOffset{0};
} // namespace ScriptingClassDetail

namespace ScriptingClassCpp
{
bool ParameterTypesMatch(ScriptingMethodPtr method, int32_t count, const ScriptingTypePtr* types)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The runtime keeps one type record per class and form, so records compare by identity.
        if (method->GetParamType(i) != types[i])
            return false;
    }
    return true;
}

bool PassesFlags(ScriptingMethodPtr method, int32_t flags)
{
    if ((flags & kScriptingMethodInstanceOnly) != 0 && !method->IsInstance())
        return false;
    if ((flags & kScriptingMethodStaticOnly) != 0 && method->IsInstance())
        return false;
    if ((flags & kScriptingMethodNoParameters) != 0 && method->GetParamCount() > 0)
        return false;
    return true;
}
} // namespace ScriptingClassCpp

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    return image->FindClass(nameSpace ? nameSpace : "", name);
}

const char* ScriptingClassGetName(ScriptingClassPtr klass)
{
    return klass->GetName();
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr klass)
{
    return klass->GetNamespace();
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr klass)
{
    return klass->GetParent();
}

ScriptingClassPtr ScriptingClassGetDeclaringType(ScriptingClassPtr klass)
{
    return klass->GetDeclaringClass();
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr klass)
{
    return klass->GetImage();
}

const char* ScriptingClassGetAssemblyName(ScriptingClassPtr klass)
{
    ScriptingImagePtr image = klass->GetImage();
    return image != nullptr ? image->GetName() : "";
}

int32_t ScriptingClassGetFlags(ScriptingClassPtr klass)
{
    return static_cast<int32_t>(klass->GetAttributeFlags());
}

bool ScriptingClassIsValueType(ScriptingClassPtr klass)
{
    return klass->IsValueType();
}

bool ScriptingClassIsEnum(ScriptingClassPtr klass)
{
    return klass->IsEnum();
}

bool ScriptingClassIsBlittable(ScriptingClassPtr klass)
{
    return klass->IsBlittable();
}

bool ScriptingClassIsAbstract(ScriptingClassPtr klass)
{
    return klass->IsAbstract();
}

bool ScriptingClassIsInterface(ScriptingClassPtr klass)
{
    return klass->IsInterface();
}

bool ScriptingClassIsGeneric(ScriptingClassPtr klass)
{
    return klass->IsGenericDefinition();
}

bool ScriptingClassIsInflated(ScriptingClassPtr klass)
{
    return klass->IsGenericInstance();
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass->IsSubclassOf(base, true);
}

bool ScriptingClassHasParent(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass->IsSubclassOf(base, false);
}

int32_t ScriptingClassGetInstanceSize(ScriptingClassPtr klass)
{
    return klass->GetInstanceSize();
}

int32_t ScriptingSystemTypeGetInstanceDataSize(ScriptingSystemTypePtr systemType)
{
    return systemType->GetRuntimeClass()->GetInstanceSize() - kScriptingObjectHeaderSize;
}

int32_t ScriptingClassGetElementSize(ScriptingClassPtr klass)
{
    return klass->GetElementSize();
}

int32_t ScriptingClassGetArrayElementSize(ScriptingClassPtr klass)
{
    return klass->GetArrayElementSize();
}

ScriptingTypePtr ScriptingClassGetEnumBaseType(ScriptingClassPtr klass)
{
    return klass->GetEnumBaseType();
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr klass)
{
    return klass->GetType();
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr type)
{
    return type->GetClass();
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingSystemTypePtr systemType)
{
    return systemType != nullptr ? systemType->GetRuntimeClass() : nullptr;
}

ScriptingSystemTypePtr ScriptingClassGetSystemType(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->GetSystemType() : nullptr;
}

ScriptingClassPtr ScriptingClassGetArrayClass(ScriptingClassPtr elementClass, int32_t rank)
{
    return elementClass->GetArrayClass(rank);
}

ScriptingClassPtr ScriptingClassGetArrayElementClass(ScriptingClassPtr arrayClass)
{
    return arrayClass != nullptr && arrayClass->IsArray() ? arrayClass->GetElementClass() : nullptr;
}

namespace ScriptingClassDetail
{
thread_local constinit RememberedUserData t_RememberedUserData{};
// Starts above the zero of a thread's first entry, whose null type answers null as the read does.
std::atomic<uint32_t> g_UserDataGeneration{1};
} // namespace ScriptingClassDetail

void ScriptingForgetRememberedClassUserData()
{
    ScriptingClassDetail::g_UserDataGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void ScriptingClassSetUserData(ScriptingClassPtr klass, void* data)
{
    klass->SetUserData(data);
    ScriptingForgetRememberedClassUserData();
}

void* ScriptingClassGetUserData(ScriptingClassPtr klass)
{
    void* data;
    std::memcpy(&data, reinterpret_cast<const char*>(klass) + ScriptingClassGetUserDataOffset(), sizeof(data));
    return data;
}

void ScriptingInitializeClassUserDataOffset()
{
    using namespace ScriptingClassDetail;
    g_UserDataOffset.store(ScriptRuntime::Class::GetUserDataOffset(), std::memory_order_relaxed);
    g_SystemTypeClassOffset.store(System::Type::GetRuntimeClassOffset(), std::memory_order_relaxed);
    g_OffsetsKnown.store(true, std::memory_order_release);
}

size_t ScriptingClassGetUserDataOffset()
{
    using namespace ScriptingClassDetail;
    if (!g_OffsetsKnown.load(std::memory_order_acquire))
        ScriptingInitializeClassUserDataOffset();
    return g_UserDataOffset.load(std::memory_order_relaxed);
}

bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return ScriptRuntime::AttributesContain(klass->GetAttributeInfo(), attributeClass);
}

ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr klass, const char* name)
{
    return klass->FindField(name);
}

void ScriptingClassGetFields(ScriptingClassPtr klass, dynamic_array<ScriptingFieldPtr>& fields)
{
    for (ScriptRuntime::Field* field : klass->GetFields())
        fields.push_back(field);
}

void ScriptingClassGetNestedTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& nested)
{
    for (ScriptRuntime::Class* inner : klass->GetNestedClasses())
        nested.push_back(inner);
}

void ScriptingClassGetMethods(ScriptingClassPtr klass, dynamic_array<ScriptingMethodPtr>& methods)
{
    for (ScriptRuntime::Method* method : klass->GetMethods())
        methods.push_back(method);
}

ScriptingMethodPtr ScriptingClassIterateMethods(ScriptingClassPtr klass, void** iterator)
{
    // The cookie holds the index of the next method, plus one so that the first call sees null.
    const auto& methods = klass->GetMethods();
    uintptr_t next = reinterpret_cast<uintptr_t>(*iterator);
    size_t index = next == 0 ? 0 : static_cast<size_t>(next - 1);
    if (index >= methods.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(static_cast<uintptr_t>(index + 2));
    return methods[index];
}

// The search walks the class's own methods in declaration order; a first match wins, so overloads
// are told apart only by parameter count unless types are given. Types are compared only on the
// class itself: the walk up the base chain drops them.
ScriptingMethodPtr ScriptingClassGetMethodWithFlags(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                                    int32_t flags, const ScriptingTypePtr* parameterTypes)
{
    using namespace ScriptingClassCpp;
    for (ScriptingClassPtr current = klass; current != nullptr; current = current->GetParent())
    {
        for (ScriptRuntime::Method* method : current->GetMethods())
        {
            if (std::strcmp(method->GetName(), name) != 0)
                continue;
            if (parameterCount != -1)
            {
                if (method->GetParamCount() != parameterCount)
                    continue;
                if (parameterTypes != nullptr && parameterCount > 0 &&
                    !ParameterTypesMatch(method, parameterCount, parameterTypes))
                    continue;
            }
            if (method->IsGeneric() && !method->IsInflated())
                continue;
            if (PassesFlags(method, flags))
                return method;
        }
        if ((flags & kScriptingMethodThisClassOnly) != 0)
            return nullptr;
        parameterTypes = nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr ScriptingClassGetMethodByName(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    return ScriptingClassGetMethodWithFlags(klass, name, parameterCount, 0, nullptr);
}

bool ScriptingClassIsGenericList(ScriptingClassPtr klass)
{
    return std::strcmp(klass->GetName(), "List`1") == 0 && klass->GetImage() == ScriptRuntime::GetCorlib();
}

ScriptingFieldPtr ScriptingListGetItemsField(ScriptingClassPtr klass)
{
    if (!ScriptingClassIsGenericList(klass))
        return nullptr;
    for (ScriptRuntime::Field* field : klass->GetFields())
    {
        if (field->GetOffset() == kScriptingObjectHeaderSize)
            return field;
    }
    return nullptr;
}
