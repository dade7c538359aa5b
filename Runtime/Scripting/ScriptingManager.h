#pragma once
// The scripting manager: the list of script assemblies with their loaded images, the class lookup by
// assembly name, and the scripting start-up that loads the assemblies, rebuilds the generated class
// tables and hooks script stack traces into the log. One per process; while it exists, native
// engine objects can be linked to script wrappers (it installs the object base's scripting hooks).
//
// A plain object that its owner creates, destroys and gives its assemblies (SetAssemblies). It holds
// no class-ID table of native types and no script caches, and makes none of the script-side
// start-up calls (synchronisation context, exception catcher, project folder). Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Kind bits of an assembly: modules split out of the engine's main assembly carry one of them, and
// classes asked under the main assembly's name are also looked for in those.
enum ScriptingAssemblyKindBits : int32_t
{
    kScriptingAssemblyEngineModule = 2,
    kScriptingAssemblyUserModule = 4,
};

class ScriptingManager
{
public:
    // Becomes the process's scripting manager unless one exists already.
    ScriptingManager();
    // Sets the being-destroyed flag first, then tears the class tables down and unhooks the log's
    // stack-trace provider and the object base's hooks.
    ~ScriptingManager();
    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    // The assembly file names in load order (the first is the engine's main assembly) with a kind per name.
    void SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds);
    // The start-up sequence: LoadAssemblies, InitializeCommonClasses, then the log's stack-trace provider.
    void RunStartup();
    // Opens every named assembly in the root domain; a missing one leaves a null image slot.
    void LoadAssemblies();
    // Tears the generated class tables down and builds them again from the loaded assemblies.
    void InitializeCommonClasses();

    int32_t GetAssemblyCount() const { return static_cast<int32_t>(m_AssemblyNames.size()); }
    // The name when that assembly is loaded, else the empty string.
    core::string GetAssemblyName(int32_t index) const;
    ScriptingImagePtr GetAssemblyImage(int32_t index) const { return m_AssemblyImages[index]; } // no bounds check
    int32_t GetAssemblyIndexFromImage(ScriptingImagePtr image) const;                           // -1 when none
    // "mscorlib.dll" means the core library. Any other name is looked for among the loaded assemblies
    // by file name or by its last path component without extension. A class missing from the main
    // assembly (index 0) is looked for in the loaded module assemblies, in index order.
    ScriptingClassPtr FindClassInAssembly(const char* assemblyFileName, const char* nameSpace,
                                          const char* className) const;

    // Readers that may run while the manager is destroyed (exception text extraction) skip script calls.
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }

private:
    int32_t FindAssemblyIndex(const char* assemblyFileName) const;

    dynamic_array<core::string> m_AssemblyNames{kMemScriptManager};
    dynamic_array<int32_t> m_AssemblyKinds{kMemScriptManager};
    dynamic_array<ScriptingImagePtr> m_AssemblyImages{kMemScriptManager}; // parallel to the names; null when not loaded
    bool m_IsBeingDestroyed = false;
};

// Runs in the start-up right after the assemblies are loaded and the class tables rebuilt, before the
// scripting-initialised callbacks fire: the serialization of script objects builds its transfer traits
// tables there (it installs the hook at engine start; null removes it). Main thread.
using ScriptingAssembliesLoadedHook = void (*)();
void SetScriptingAssembliesLoadedHook(ScriptingAssembliesLoadedHook hook);

// The process's scripting manager; null while there is none.
ScriptingManager* GetScriptingManagerPtr();
