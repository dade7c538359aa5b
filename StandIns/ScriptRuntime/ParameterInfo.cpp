/*
 * Keeps the names and attributes of method parameters in one process-wide table and builds the
 * reflection objects that read it. Registration fills the table under the exclusive lock, through
 * Writable; lookups copy one entry out under the shared lock, through Read. A ParameterInfo holds
 * only a method record and a position, so it asks the table again on each name or attribute
 * request and also sees descriptions written after it was made.
 */
#include "StandIns/ScriptRuntime/ParameterInfo.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace ScriptRuntime
{
namespace ParameterInfoCpp
{
struct Description
{
    // Only the pointer is kept, so the text given to DescribeParameter must outlive later lookups,
    // as a string literal does.
    const char* name = "";
    // Stays -1 until the first attribute is added.
    int32_t attributeInfo = -1;
};

struct DescriptionTable
{
    // Guards the map and the vectors inside it.
    std::shared_mutex mutex;
    std::unordered_map<const Method*, RuntimeVector<Description>> methods;
};

DescriptionTable& GetTable()
{
    // Allocated once and never destroyed, so a lookup during process exit still finds a live
    // table.
    static DescriptionTable* const s_Table =
        new (AllocateWithLabel(sizeof(DescriptionTable), kRuntimeLabel, alignof(DescriptionTable), __FILE__, __LINE__))
            DescriptionTable();
    return *s_Table;
}

// The description to write, made for every parameter of the method on its first description; null (and
// reported) for a position the method does not have.
Description* Writable(const Method* method, int32_t position)
{
    // The caller must hold the mutex exclusively, because the lookup below may insert into the
    // map.
    if (method == nullptr || position < 0 || position >= method->GetParamCount())
    {
        Detail::ReportRegistrationError("a parameter description of %s for a position it has no parameter at",
                                        method != nullptr ? method->GetName() : "no method");
        return nullptr;
    }
    RuntimeVector<Description>& parameters = GetTable().methods[method];
    // Describing position 2 of a three-parameter method first also creates entries 0 and 1 with
    // the defaults. Later calls resize to the same count and keep what is there.
    parameters.resize(static_cast<size_t>(method->GetParamCount()));
    return &parameters[static_cast<size_t>(position)];
}

// Returns a copy, so the result stays usable once the lock is released.
Description Read(const Method* method, int32_t position)
{
    DescriptionTable& table = GetTable();
    std::shared_lock<std::shared_mutex> lock(table.mutex);
    const auto found = table.methods.find(method);
    // A negative position becomes a huge size_t here and gets the default description too.
    if (found == table.methods.end() || static_cast<size_t>(position) >= found->second.size())
        return {};
    return found->second[static_cast<size_t>(position)];
}
} // namespace ParameterInfoCpp

void DescribeParameter(const Method* method, int32_t position, const char* name)
{
    std::unique_lock<std::shared_mutex> lock(ParameterInfoCpp::GetTable().mutex);
    if (ParameterInfoCpp::Description* description = ParameterInfoCpp::Writable(method, position))
        description->name = name;
}

void Detail::AddParameterAttribute(const Method* method, int32_t position, AttributeFactory* factory)
{
    std::unique_lock<std::shared_mutex> lock(ParameterInfoCpp::GetTable().mutex);
    // AddAttribute takes the current value and returns the one to keep, so its result must be
    // stored back.
    if (ParameterInfoCpp::Description* description = ParameterInfoCpp::Writable(method, position))
        description->attributeInfo = AddAttribute(description->attributeInfo, factory);
}
} // namespace ScriptRuntime

namespace System::Reflection
{
ScriptRuntime::Ref<Array<ParameterInfo>> ParameterInfo::GetParameters(ScriptRuntime::Ref<MethodInfo> method)
{
    if (method.IsNull())
        ScriptRuntime::ThrowNullReference();
    const ScriptRuntime::Method* record = method->GetRuntimeMethod();
    const int32_t count = record->GetParamCount();
    ScriptRuntime::Ref<Array<ParameterInfo>> parameters = Array<ParameterInfo>::New(count);
    // Each call makes new objects, so two results for the same parameter differ by reference and
    // match only through Equals.
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptRuntime::Ref<ParameterInfo> parameter = ScriptRuntime::New<ParameterInfo>();
        parameter->m_RuntimeMethod = record;
        parameter->m_Position = i;
        (*parameters)[i] = parameter;
    }
    return parameters;
}

ScriptRuntime::Ref<String> ParameterInfo::get_Name()
{
    return String::FromUtf8(ScriptRuntime::ParameterInfoCpp::Read(m_RuntimeMethod, m_Position).name);
}

ScriptRuntime::Ref<Type> ParameterInfo::get_DeclaringType()
{
    return m_RuntimeMethod->GetClass()->GetSystemType();
}

ScriptRuntime::Ref<Type> ParameterInfo::get_ParameterType()
{
    return TypeObjectOf(m_RuntimeMethod->GetParamType(m_Position));
}

int32_t ParameterInfo::get_Position()
{
    return m_Position;
}

ScriptRuntime::Ref<MethodInfo> ParameterInfo::get_Member()
{
    return MethodInfo::For(m_RuntimeMethod);
}

bool ParameterInfo::Equals(Object* other)
{
    const ParameterInfo* info = ScriptRuntime::As<ParameterInfo>(other).Get();
    return info != nullptr && info->m_RuntimeMethod == m_RuntimeMethod && info->m_Position == m_Position;
}

int32_t ParameterInfo::GetHashCode()
{
    // Built from the same two fields that Equals compares, so equal objects hash alike. With a
    // record hash of 10, position 2 gives 10 * 31 + 2 = 312.
    return HashOfRecord(m_RuntimeMethod) * 31 + m_Position;
}

void ParameterInfo::GetAttributeSources(bool, ScriptRuntime::RuntimeVector<int32_t>& sources)
{
    // Adds exactly one entry, which is -1 for a parameter without attributes.
    sources.push_back(ScriptRuntime::ParameterInfoCpp::Read(m_RuntimeMethod, m_Position).attributeInfo);
}
} // namespace System::Reflection
