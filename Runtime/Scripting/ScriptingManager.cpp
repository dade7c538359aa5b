#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/StackTraceProvider.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "Runtime/ScriptingBackend/ScriptingDomain.h"
#include "Runtime/ScriptingBackend/ScriptingObjectHooks.h"

#include <cstring>
#include <string_view>

namespace ScriptingManagerCpp
{
ScriptingManager* s_Manager = nullptr;
ScriptingAssembliesLoadedHook s_AssembliesLoadedHook = nullptr;

// The layers above build what depends on the loaded classes, then hear that scripting is up.
void AnnounceAssembliesLoaded()
{
    if (s_AssembliesLoadedHook != nullptr)
        s_AssembliesLoadedHook();
    GetGlobalCallbacks().didInitializeScripting.Invoke();
}

// "Folder/QuarnEngine.CoreModule.dll" -> "QuarnEngine.CoreModule".
std::string_view PlainAssemblyName(std::string_view name)
{
    const size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name.remove_suffix(name.size() - dot);
    return name;
}
} // namespace ScriptingManagerCpp

ScriptingManager::ScriptingManager()
{
    if (ScriptingManagerCpp::s_Manager == nullptr)
    {
        ScriptingManagerCpp::s_Manager = this;
        InstallScriptingObjectHooks();
    }
}

ScriptingManager::~ScriptingManager()
{
    m_IsBeingDestroyed = true;
    if (ScriptingManagerCpp::s_Manager != this)
        return;
    CleanupCommonScriptingClasses();
    if (GetStackTraceProvider() == &GetLogMessageStackTrace)
        SetStackTraceProvider(nullptr);
    UninstallScriptingObjectHooks();
    ScriptingManagerCpp::s_Manager = nullptr;
}

void ScriptingManager::SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds)
{
    m_AssemblyNames.clear();
    m_AssemblyKinds.clear();
    for (size_t i = 0; i < names.size(); ++i)
    {
        m_AssemblyNames.push_back(core::string(names[i], kMemScriptManager));
        m_AssemblyKinds.push_back(i < kinds.size() ? kinds[i] : 0);
    }
    m_AssemblyImages.clear();
}

void ScriptingManager::RunStartup()
{
    LoadAssemblies();
    InitializeCommonClasses();
    ScriptingManagerCpp::AnnounceAssembliesLoaded();
    SetStackTraceProvider(&GetLogMessageStackTrace);
}

void SetScriptingAssembliesLoadedHook(ScriptingAssembliesLoadedHook hook)
{
    ScriptingManagerCpp::s_AssembliesLoadedHook = hook;
}

void ScriptingManager::LoadAssemblies()
{
    m_AssemblyImages.resize(m_AssemblyNames.size());
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        m_AssemblyImages[i] = nullptr;
        if (m_AssemblyNames[i].empty())
            continue;
        ScriptingAssemblyPtr assembly =
            ScriptingDomainOpenAssembly(ScriptingGetRootDomain(), m_AssemblyNames[i].c_str());
        m_AssemblyImages[i] = assembly != nullptr ? ScriptingAssemblyGetImage(assembly) : nullptr;
    }
}

void ScriptingManager::InitializeCommonClasses()
{
    CleanupCommonScriptingClasses();
    InitializeCommonScriptingClasses();
}

core::string ScriptingManager::GetAssemblyName(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size() || m_AssemblyImages[index] == nullptr)
        return core::string(kMemString);
    return core::string(m_AssemblyNames[index], kMemString);
}

int32_t ScriptingManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t ScriptingManager::FindAssemblyIndex(const char* assemblyFileName) const
{
    // Every loaded assembly answers to its stored name and to its plain name.
    const std::string_view wanted(assemblyFileName);
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == nullptr)
            continue;
        const std::string_view stored(m_AssemblyNames[i].c_str(), m_AssemblyNames[i].size());
        if (wanted == stored || wanted == ScriptingManagerCpp::PlainAssemblyName(stored))
            return static_cast<int32_t>(i);
    }
    return -1;
}

ScriptingClassPtr ScriptingManager::FindClassInAssembly(const char* assemblyFileName, const char* nameSpace,
                                                        const char* className) const
{
    if (std::strcmp(assemblyFileName, "mscorlib.dll") == 0)
        return ScriptingClassFromName(ScriptingGetCorlib(), nameSpace, className);
    const int32_t index = FindAssemblyIndex(assemblyFileName);
    if (index < 0)
        return nullptr;
    ScriptingClassPtr klass = ScriptingClassFromName(m_AssemblyImages[index], nameSpace, className);
    if (klass != nullptr || index != 0)
        return klass;
    // Engine classes that moved from the main assembly into module assemblies keep their old address.
    for (size_t i = 1; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == nullptr ||
            (m_AssemblyKinds[i] & (kScriptingAssemblyEngineModule | kScriptingAssemblyUserModule)) == 0)
            continue;
        klass = ScriptingClassFromName(m_AssemblyImages[i], nameSpace, className);
        if (klass != nullptr)
            return klass;
    }
    return nullptr;
}

ScriptingManager* GetScriptingManagerPtr()
{
    return ScriptingManagerCpp::s_Manager;
}
