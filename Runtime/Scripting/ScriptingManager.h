#pragma once
// The scripting manager: the global game manager (slot 5) that holds the script assemblies with their
// loaded images, the common script classes, and the map between native engine types and their script
// classes; it runs the scripting start-up that loads the assemblies, rebuilds the class tables, maps
// every native type to its script class and hooks script stack traces into the log. While one exists,
// native engine objects can be linked to script wrappers (it installs the object base's scripting
// hooks). Main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TypeRecord;

// Kind bits of an assembly: modules split out of the engine's main assembly carry one of them, and
// classes asked under the main assembly's name are also looked for in those.
enum ScriptingAssemblyKindBits : int32_t
{
    kScriptingAssemblyEngineModule = 2,
    kScriptingAssemblyUserModule = 4,
};

// It is not a registered class: its subclass (the script manager object) registers and is created by
// the type registry; GetScriptingManagerPtr reads slot 5. The script-side start-up calls
// (synchronisation context, unhandled-exception catcher, project folder) are made when the script
// API defines those methods, and skipped when it does not. The script caches live with the script
// manager object.
class ScriptingManager : public GlobalGameManager
{
public:
    // The assembly file names in load order (the first is the engine's main assembly) with a kind per
    // name; the script manager object fills the same lists from its serialized data.
    void SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds);
    // The start-up sequence: LoadAssemblies, InitializeCommonClasses, RebuildClassIDToScriptingClass,
    // the loaded assemblies' field renames into the rename table (RegisterScriptFieldRenames), then the
    // log's stack-trace provider.
    void RunStartup();
    // Opens every named assembly in the root domain (a missing one leaves a null image slot), then
    // starts the script-side synchronisation context and unhandled-exception catcher.
    void LoadAssemblies();
    // Tears the common and generated class tables and the proxies down and builds them again, then
    // tells script code the project folder (the current directory).
    void InitializeCommonClasses();
    // Maps every native engine type to the script class of its own name in its module's assembly,
    // else to its nearest base's; records (class, type) for the types with a class of their own.
    void RebuildClassIDToScriptingClass();

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    // The script class of a native type (its own or its nearest exposed base's); null when none or
    // before the first rebuild.
    ScriptingClassPtr GetScriptingClassForType(const TypeRecord* type) const;
    // The native type whose own script class this is, or that the common table pairs with it
    // (System.Int32 -> "int"); null for other classes.
    const TypeRecord* GetNativeTypeForClass(ScriptingClassPtr klass) const;
    // A new object of the class without its script constructor; null for a null class.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass) const;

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

protected:
    // Installs the object base's scripting hooks unless another scripting manager holds them.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    // Sets the being-destroyed flag first; then, when this manager built the class tables, tears them
    // and the proxies down and unhooks the log's stack-trace provider; when it installed the object
    // base's hooks, removes them.
    ~ScriptingManager() override;

private:
    struct ClassTypePair
    {
        ScriptingClassPtr klass;
        const TypeRecord* type;
    };

    // The script manager object keeps the serialized lists (its scripts, the assembly names and kinds)
    // and hands the assemblies over through SetAssemblies.
    CommonScriptingClasses m_CommonClasses{};
    dynamic_array<ScriptingClassPtr> m_ClassIDToScriptingClass; // by runtime type index
    dynamic_array<ClassTypePair> m_ClassTypePairs;              // sorted by class pointer, unique
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;            // kind bits, parallel to the names
    dynamic_array<ScriptingImagePtr> m_AssemblyImages; // parallel to the names; null when not loaded

    int32_t FindAssemblyIndex(const char* assemblyFileName) const;
    void AddExtraClassTypePair(ScriptingClassPtr klass, const char* nativeTypeName);
    // The tear-down's counterpart of the start-up calls: shuts the main thread's synchronization context.
    void ShutDownScriptServices();

    bool m_IsBeingDestroyed = false;
    bool m_OwnsObjectHooks = false;
    bool m_HasBuiltClassTables = false; // InitializeCommonClasses ran: the tear-down is this manager's
};

// Runs in the start-up right after the assemblies are loaded and the class tables rebuilt, before the
// scripting-initialised callbacks fire: the serialization of script objects builds its transfer traits
// tables there (it installs the hook at engine start; null removes it). Main thread.
using ScriptingAssembliesLoadedHook = void (*)();
void SetScriptingAssembliesLoadedHook(ScriptingAssembliesLoadedHook hook);

// The scripting manager in global game manager slot 5; null while there is none.
ScriptingManager* GetScriptingManagerPtr();
ScriptingManager& GetScriptingManager();

// The core module's script class table while script assemblies are loaded (a scripting manager
// exists), else null: for engine code that calls the script side only when there is one. The table
// is built on first use, so built before the assemblies it would look every class up in none.
struct CoreScriptingClasses;
CoreScriptingClasses* GetLoadedCoreScriptingClasses();
