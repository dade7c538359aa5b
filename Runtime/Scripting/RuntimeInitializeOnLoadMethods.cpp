/*
 * Turns stored lists of indices into calls of script methods. A list entry picks a method record,
 * that picks a class record, and that picks the assembly and namespace names by which the class
 * and then the method are looked up and invoked. ExecuteInitializeOnLoad chooses the pair of lists
 * for a load time, and the scene hook calls it for the first scene. The Transfer functions move
 * the same tables to and from stored data, so their field order and alignment calls fix the
 * layout. No lookup is kept between runs.
 */
#include "Runtime/Scripting/RuntimeInitializeOnLoadMethods.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

namespace RuntimeInitializeOnLoadMethodsLocal
{
constexpr int32_t kFirstSceneLoadMode = 2;

// Bounds-checked access: in an array of three, index 2 gives the last element, while 3 and -1 give
// null. The pointer leads into the array, so it holds only until the array changes.
template <class T> const T* At(const dynamic_array<T>& array, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < array.size() ? &array[static_cast<size_t>(index)] : nullptr;
}

// Borrowed pointers into the record passed to ListsOf. Both are set or both are null, so testing
// one is enough.
struct ListPair
{
    const dynamic_array<int32_t>* engine;
    const dynamic_array<int32_t>* game;
};

ListPair ListsOf(const RuntimeInitializeOnLoadMethods& m, int32_t loadTime)
{
    // The enum has a fixed underlying type, so the cast is valid for any number; one without a
    // case, such as 5 or -1, falls through to the null pair.
    switch (static_cast<RuntimeInitializeLoadTime>(loadTime))
    {
    case RuntimeInitializeLoadTime::AfterSceneLoad:
        return {&m.m_AfterQuarnMethodExecutionOrders, &m.m_AfterMethodExecutionOrders};
    case RuntimeInitializeLoadTime::BeforeSceneLoad:
        return {&m.m_BeforeQuarnMethodExecutionOrders, &m.m_BeforeMethodExecutionOrders};
    case RuntimeInitializeLoadTime::AfterAssembliesLoaded:
        return {&m.m_AfterAssembliesLoadedQuarnMethodExecutionOrders, &m.m_AfterAssembliesLoadedMethodExecutionOrders};
    case RuntimeInitializeLoadTime::BeforeSplashScreen:
        return {&m.m_BeforeSplashScreenQuarnMethodExecutionOrders, &m.m_BeforeSplashScreenMethodExecutionOrders};
    case RuntimeInitializeLoadTime::SubsystemRegistration:
        return {&m.m_SubsystemRegistrationQuarnMethodExecutionOrders, &m.m_SubsystemRegistrationMethodExecutionOrders};
    }
    return {nullptr, nullptr};
}
} // namespace RuntimeInitializeOnLoadMethodsLocal

template <class TransferFunction> void RuntimeInitializeClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Transfer(m_IsQuarnClass, "m_IsQuarnClass");
    // The flag before this is a single byte; the padding brings the stream back to its alignment
    // before the next class record.
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(RuntimeInitializeClassInfo)

template <class TransferFunction> void RuntimeInitializeMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
}
QUARN_INSTANTIATE_TRANSFER(RuntimeInitializeMethodInfo)

template <class TransferFunction> void RuntimeInitializeOnLoadMethods::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Align();
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    // This table and the names below are parallel: index 2 pairs m_BeforeMethodExecutionOrders
    // with its own name. The order is that of the stored data, not of the load time numbers, so a
    // new list needs an entry at the same position in both.
    dynamic_array<int32_t>* const lists[] = {
        &m_BeforeQuarnMethodExecutionOrders,
        &m_AfterQuarnMethodExecutionOrders,
        &m_BeforeMethodExecutionOrders,
        &m_AfterMethodExecutionOrders,
        &m_AfterAssembliesLoadedQuarnMethodExecutionOrders,
        &m_AfterAssembliesLoadedMethodExecutionOrders,
        &m_BeforeSplashScreenQuarnMethodExecutionOrders,
        &m_BeforeSplashScreenMethodExecutionOrders,
        &m_SubsystemRegistrationQuarnMethodExecutionOrders,
        &m_SubsystemRegistrationMethodExecutionOrders,
    };
    const char* const names[] = {
        "m_BeforeQuarnMethodExecutionOrders",
        "m_AfterQuarnMethodExecutionOrders",
        "m_BeforeMethodExecutionOrders",
        "m_AfterMethodExecutionOrders",
        "m_AfterAssembliesLoadedQuarnMethodExecutionOrders",
        "m_AfterAssembliesLoadedMethodExecutionOrders",
        "m_BeforeSplashScreenQuarnMethodExecutionOrders",
        "m_BeforeSplashScreenMethodExecutionOrders",
        "m_SubsystemRegistrationQuarnMethodExecutionOrders",
        "m_SubsystemRegistrationMethodExecutionOrders",
    };
    for (size_t i = 0; i < std::size(lists); ++i)
    {
        // Each list is padded on its own, so the next one starts aligned whatever the length of
        // this one.
        transfer.Transfer(*lists[i], names[i]);
        transfer.Align();
    }
}

QUARN_INSTANTIATE_TRANSFER(RuntimeInitializeOnLoadMethods)

void ExecuteInitializeOnLoadList(const RuntimeInitializeOnLoadMethods& methods, const dynamic_array<int32_t>& list)
{
    using RuntimeInitializeOnLoadMethodsLocal::At;
    // The list may belong to the record itself, and a called method could resize it in the middle
    // of the loop.
    const dynamic_array<int32_t> copy(list);
    // For example, entry 4 reads m_ClassMethodInfos[4]; if its m_ClassIndex is 2, m_ClassInfos[2]
    // supplies the class name and the two name indices.
    for (int32_t index : copy)
    {
        // Indices come from the data file: one out of range is skipped like a missing method.
        const RuntimeInitializeMethodInfo* method = At(methods.m_ClassMethodInfos, index);
        // Both pointers lead into the record, which the invoked method may change, so they are
        // fetched anew for each entry and not used after Invoke.
        const RuntimeInitializeClassInfo* info = method != nullptr ? At(methods.m_ClassInfos, method->m_ClassIndex) : nullptr;
        if (info == nullptr)
            continue;
        const core::string* assembly = At(methods.m_AssemblyNames, info->m_AssemblyNameIndex);
        const core::string* nameSpace = At(methods.m_NamespaceNames, info->m_NamespaceIndex);
        if (assembly == nullptr || nameSpace == nullptr)
            continue;
        ScriptingClassPtr klass =
            FindScriptingClassInAssembly(assembly->c_str(), nameSpace->c_str(), info->m_ClassName.c_str());
        if (klass == nullptr)
            continue;
        ScriptingMethodPtr scriptMethod = ScriptingClassGetMethodByName(klass, method->m_MethodName.c_str(), -1);
        if (scriptMethod == nullptr)
            continue;
        ScriptingInvocation invocation(scriptMethod);
        // Declared inside the loop, so each call starts with no exception and a method that throws
        // does not stop the entries after it.
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}

void ExecuteInitializeOnLoad(const RuntimeInitializeOnLoadMethods& methods, int32_t loadTime)
{
    const RuntimeInitializeOnLoadMethodsLocal::ListPair lists = RuntimeInitializeOnLoadMethodsLocal::ListsOf(methods, loadTime);
    if (lists.engine == nullptr)
        return;
    // Each list is copied only when its own run starts, so a change that an engine method makes to
    // the game list still takes effect in this call.
    ExecuteInitializeOnLoadList(methods, *lists.engine);
    ExecuteInitializeOnLoadList(methods, *lists.game);
}

void RunInitializeOnLoadForIntegratingScene(const RuntimeInitializeOnLoadMethods& methods, AwakeFromLoadQueue& queue,
                                            int32_t loadMode)
{
    if (loadMode != RuntimeInitializeOnLoadMethodsLocal::kFirstSceneLoadMode)
        return;
    // The before-scene-load methods may look at transforms of objects still asleep.
    if (!methods.m_BeforeMethodExecutionOrders.empty())
        queue.RebuildTransformHierarchies();
    // Engine methods run here even when the game list is empty; in that case the hierarchies have
    // not been rebuilt for them.
    ExecuteInitializeOnLoad(methods, static_cast<int32_t>(RuntimeInitializeLoadTime::BeforeSceneLoad));
}
