#include "StandIns/ScriptRuntime/InternalCalls.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/LabelAllocator.h"

#include <mutex>
#include <new>
#include <string>
#include <string_view>

namespace InternalCallsCpp
{
struct Table
{
    std::mutex mutex; // registration runs at start-up, but script threads may look up meanwhile
    ScriptRuntime::RuntimeHashMap<std::string_view, const void*> entries;
};

// Kept for the process, like the runtime's other records: the engine registers its bindings before
// the runtime starts and script code may call them until the process ends.
Table& GetTable()
{
    static Table* const s_Table =
        new (AllocateWithLabel(sizeof(Table), ScriptRuntime::kRuntimeLabel, alignof(Table), __FILE__, __LINE__))
            Table();
    return *s_Table;
}

const void* Find(Table& table, std::string_view name)
{
    auto found = table.entries.find(name);
    return found != table.entries.end() ? found->second : nullptr;
}
} // namespace InternalCallsCpp

namespace ScriptRuntime
{
void RuntimeAddInternalCall(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    InternalCallsCpp::Table& table = InternalCallsCpp::GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.entries[std::string_view(name)] = function;
}

const void* FindInternalCall(const char* signature)
{
    if (signature == nullptr)
        return nullptr;
    InternalCallsCpp::Table& table = InternalCallsCpp::GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::string_view text(signature);
    if (const void* exact = InternalCallsCpp::Find(table, text))
        return exact;
    // Bindings are registered without parameter lists; overloads share one native.
    const size_t open = text.find('(');
    return open != std::string_view::npos ? InternalCallsCpp::Find(table, text.substr(0, open)) : nullptr;
}

const void* RuntimeResolveNativeBinding(const char* signature)
{
    const void* function = FindInternalCall(signature);
    if (function == nullptr)
        ThrowMissingMethod(std::string(signature != nullptr ? signature : "(null)"));
    return function;
}

size_t GetInternalCallCount()
{
    InternalCallsCpp::Table& table = InternalCallsCpp::GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.entries.size();
}
} // namespace ScriptRuntime

namespace ScriptRuntime
{
namespace NativeCallScopeCpp
{
thread_local int32_t t_Depth = 0;
} // namespace NativeCallScopeCpp

NativeCallScope::NativeCallScope()
{
    ++NativeCallScopeCpp::t_Depth;
}

NativeCallScope::~NativeCallScope()
{
    --NativeCallScopeCpp::t_Depth;
}

bool IsInNativeCall()
{
    return NativeCallScopeCpp::t_Depth > 0;
}
} // namespace ScriptRuntime
