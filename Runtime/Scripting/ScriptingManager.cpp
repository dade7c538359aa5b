/*
 * Opens the script assemblies, builds the tables that link native engine types to script classes,
 * and answers lookups in both directions. SetAssemblies supplies names and kinds; RunStartup then
 * fills the images that FindClassInAssembly searches, builds the common classes and maps the
 * types, so its steps cannot be reordered. Names, kinds and images are parallel arrays, and an
 * assembly that did not open keeps its slot so that indices stay aligned. The object hooks and the
 * generated class tables are process-wide, and flags in each manager record whether its destructor
 * has to release them.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/LogSink/StackTraceProvider.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptFieldRenames.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingObjectHooks.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ScriptingManagerCpp
{
// Set while a scripting manager holds the object base's scripting hooks.
bool s_ObjectHooksHeld = false;

// Namespaces in which a native type's script class is looked for, in this order.
// clang-format off
constexpr const char* kScriptClassNamespaces[] = {
    "QuarnEngine",
    "QuarnEngine.Audio",
    "QuarnEngine.Playables",
    "QuarnEngine.Playables.Audio",
    "QuarnEngine.Q2D",
    "QuarnEngine.AI",
    "QuarnEngine.Profiling",
    "QuarnEngine.XR",
    "QuarnEngine.Rendering",
    "QuarnEngine.Animations",
    "QuarnEngine.Tilemaps",
    "QuarnEngine.Experimental.Q2D",
    "QuarnEngine.Video",
    "QuarnEngine.Experimental.VFX",
};
// clang-format on

ScriptingAssembliesLoadedHook s_AssembliesLoadedHook = nullptr;

// The layers above build what depends on the loaded classes, then hear that scripting is up.
void AnnounceAssembliesLoaded()
{
    // The hook runs before both callbacks, so their listeners can already use what it builds.
    if (s_AssembliesLoadedHook != nullptr)
        s_AssembliesLoadedHook();
    GetGlobalCallbacks().didInitializeScripting.Invoke();
    GetGlobalCallbacks().scriptDomainReady.Invoke();
}

// "Folder/QuarnEngine.CoreModule.dll" -> "QuarnEngine.CoreModule".
std::string_view PlainAssemblyName(std::string_view name)
{
    // The folder goes first, so that a dot in it cannot be taken for the extension: in "a.b/Core"
    // the last dot would otherwise cut the name down to "a". The result is a view into the
    // caller's characters, valid as long as they are.
    const size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name.remove_suffix(name.size() - dot);
    return name;
}

// The script API of this build may lack a start-up method: a missing one is skipped silently.
void InvokeStartupMethod(const char* assembly, const char* className, const char* methodName, const char* argument)
{
    ScriptingInvocation invocation(assembly, "QuarnEngine", className, methodName);
    if (invocation.GetMethod() == nullptr)
        return;
    // Null means the method takes no argument; an empty string is still passed as one.
    if (argument != nullptr)
        invocation.AddString(argument);
    invocation.InvokeIfValid();
}

// std::less gives a total order even for pointers to unrelated objects, which the built-in < does
// not promise. The sort and the binary search must both use this order.
bool ClassPointerLess(const void* a, const void* b)
{
    return std::less<const void*>()(a, b);
}
} // namespace ScriptingManagerCpp

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_ClassIDToScriptingClass(kMemScriptManager), m_ClassTypePairs(kMemScriptManager),
      m_AssemblyNames(kMemScriptManager), m_AssemblyTypes(kMemScriptManager), m_AssemblyImages(kMemScriptManager)
{
    // The first manager takes the hooks; one created while they are held leaves m_OwnsObjectHooks
    // false, and its destructor then leaves them installed.
    if (!ScriptingManagerCpp::s_ObjectHooksHeld)
    {
        ScriptingManagerCpp::s_ObjectHooksHeld = true;
        m_OwnsObjectHooks = true;
        InstallScriptingObjectHooks();
    }
}

ScriptingManager::~ScriptingManager()
{
    m_IsBeingDestroyed = true;
    // The generated tables, the proxies and the log's provider are process-wide: only the manager
    // that built them tears them down, not a second one that never started.
    if (m_HasBuiltClassTables)
    {
        // Shutting the services down calls script code and finds its class through
        // m_AssemblyImages, so it comes before the class tables are torn down.
        ShutDownScriptServices();
        CleanupCommonScriptingClasses(m_CommonClasses);
        // The provider is cleared when it is still the one RunStartup set; one installed later by
        // other code stays.
        if (GetStackTraceProvider() == &GetLogMessageStackTrace)
            SetStackTraceProvider(nullptr);
    }
    if (m_OwnsObjectHooks)
    {
        UninstallScriptingObjectHooks();
        ScriptingManagerCpp::s_ObjectHooksHeld = false;
    }
}

void ScriptingManager::SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& kinds)
{
    m_AssemblyNames.clear();
    m_AssemblyTypes.clear();
    for (size_t i = 0; i < names.size(); ++i)
    {
        m_AssemblyNames.push_back(core::string(names[i], kMemScriptManager));
        // A name without a kind gets 0: with three names and two kinds the third assembly has no
        // module bit, and the fallback in FindClassInAssembly passes it over.
        m_AssemblyTypes.push_back(i < kinds.size() ? kinds[i] : 0);
    }
    // The old images belong to the old names. Until LoadAssemblies runs again the image list is
    // empty, so lookups by assembly name find nothing except in the core library.
    m_AssemblyImages.clear();
}

void ScriptingManager::RunStartup()
{
    LoadAssemblies();
    InitializeCommonClasses();
    // Needs the images for the class lookups and the common classes for the bool, int and float
    // pairs.
    RebuildClassIDToScriptingClass();
    for (ScriptingImagePtr image : m_AssemblyImages)
        RegisterScriptFieldRenames(image);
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
        // resize may keep images of an earlier load, so each slot is reset before the empty-name
        // check can skip it.
        m_AssemblyImages[i] = nullptr;
        if (m_AssemblyNames[i].empty())
            continue;
        ScriptingAssemblyPtr assembly =
            ScriptingDomainOpenAssembly(ScriptingGetRootDomain(), m_AssemblyNames[i].c_str());
        m_AssemblyImages[i] = assembly != nullptr ? ScriptingAssemblyGetImage(assembly) : nullptr;
    }
    // Script-side services that must exist before any script runs; an exception is logged and the
    // start-up goes on.
    // The class library first: script code's console output goes to the engine's console.
    ScriptingManagerCpp::InvokeStartupMethod("QuarnEngine.CoreModule.dll", "ClassLibraryInitializer", "Init", nullptr);
    ScriptingManagerCpp::InvokeStartupMethod("QuarnEngine.CoreModule.dll", "QuarnSynchronizationContext",
                                             "InitializeSynchronizationContext", nullptr);
    ScriptingManagerCpp::InvokeStartupMethod("QuarnEngine.dll", "UnhandledExceptionHandler", "RegisterUECatcher",
                                             nullptr);
}

void ScriptingManager::ShutDownScriptServices()
{
    // Scripting stops: work queued for the main thread runs once more, so no thread is left waiting for
    // a drain that will not come, and later work is refused. Looked up through this manager: the
    // manager slot no longer answers while it is destroyed.
    ScriptingClassPtr context =
        FindClassInAssembly("QuarnEngine.CoreModule.dll", "QuarnEngine", "QuarnSynchronizationContext");
    if (context == nullptr)
        return;
    ScriptingMethodPtr shutdown = ScriptingClassGetMethodByName(context, "ShutdownSynchronizationContext", 0);
    if (shutdown == nullptr)
        return;
    ScriptingInvocation invocation(shutdown);
    invocation.InvokeIfValid();
}

void ScriptingManager::InitializeCommonClasses()
{
    // Set before the build, so that the destructor also tears down tables whose building did not
    // run to its end.
    m_HasBuiltClassTables = true;
    // The clean-up also runs the first time, on the zero-initialized m_CommonClasses; on a later
    // call it drops the previous tables before they are filled again.
    CleanupCommonScriptingClasses(m_CommonClasses);
    InitializeCommonScriptingClasses(m_CommonClasses);
    // Script stack traces show paths relative to the current directory.
    if (GetOptionalScriptingMethod("QuarnEngine.CoreModule.dll", "QuarnEngine", "StackTraceUtility",
                                   "SetProjectFolder") != nullptr)
    {
        core::string folder = GetFileSystem().GetCurrentDirectory();
        // "/home/game" becomes "/home/game/". An unknown directory stays empty, as a lone "/"
        // would name the root.
        if (!folder.empty())
            folder += "/";
        ScriptingManagerCpp::InvokeStartupMethod("QuarnEngine.CoreModule.dll", "StackTraceUtility", "SetProjectFolder",
                                                 folder.c_str());
    }
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    using namespace ScriptingManagerCpp;
    const TypeManager& types = GetTypeManager();
    dynamic_array<const TypeRecord*> natives(kMemTempAlloc);
    types.FindAllDerivedTypes(Object::GetTypeStatic(), natives, false);

    // The table is indexed by runtime type index, so it has a slot for each runtime type, also for
    // those not derived from Object, whose slots stay null. Reading an entry before its type is
    // mapped gives null, not a leftover of the previous build.
    m_ClassIDToScriptingClass.clear();
    m_ClassIDToScriptingClass.resize(types.GetRuntimeTypes().count);
    std::fill(m_ClassIDToScriptingClass.begin(), m_ClassIDToScriptingClass.end(), nullptr);
    m_ClassTypePairs.clear();

    // Without this class nothing can be checked as an engine class: each type then has no class of
    // its own and the whole type-to-class table stays null.
    ScriptingClassPtr engineObject = FindClassInAssembly("QuarnEngine.dll", "QuarnEngine", "Object");
    // Index order puts every base before the types derived from it, so a type without a class of
    // its own takes its base's entry, which is final by then.
    for (const TypeRecord* type : natives)
    {
        ScriptingClassPtr own = nullptr;
        if (engineObject != nullptr)
        {
            // A type with module name "Physics" is looked for in "QuarnEngine.PhysicsModule.dll".
            const core::string assembly = Format("QuarnEngine.%sModule.dll", type->moduleName);
            for (const char* nameSpace : kScriptClassNamespaces)
            {
                ScriptingClassPtr klass = FindClassInAssembly(assembly.c_str(), nameSpace, type->name);
                // A class that merely shares the type's name but does not derive from the engine's
                // Object is passed over, and the search goes on with the next namespace.
                if (klass != nullptr && (klass == engineObject || ScriptingClassIsSubclassOf(klass, engineObject)))
                {
                    own = klass;
                    break;
                }
            }
        }
        ScriptingClassPtr mapped = own;
        if (mapped == nullptr && type->baseType != nullptr &&
            type->baseType->typeIndex < m_ClassIDToScriptingClass.size())
            mapped = m_ClassIDToScriptingClass[type->baseType->typeIndex];
        if (type->typeIndex < m_ClassIDToScriptingClass.size())
            m_ClassIDToScriptingClass[type->typeIndex] = mapped;
        // Inherited classes are not recorded: if a type without its own class were paired with its
        // base's class, that class would lead back to more than one native type.
        if (own != nullptr)
        {
            m_ClassTypePairs.push_back(ClassTypePair{own, type});
            ScriptingClassSetUserData(own, const_cast<TypeRecord*>(type));
        }
    }

    // These pairs are added after the types' own, which matters for the duplicate removal below.
    // Pairs from an assembly that is not loaded drop out in AddExtraClassTypePair.
    AddExtraClassTypePair(FindClassInAssembly("QuarnEngine.PhysicsModule.dll", "QuarnEngine", "Collision"),
                          "Collision");
    AddExtraClassTypePair(FindClassInAssembly("QuarnEngine.Physics2DModule.dll", "QuarnEngine", "Collision2D"),
                          "Collision2D");
    AddExtraClassTypePair(m_CommonClasses.boolean, "bool");
    AddExtraClassTypePair(m_CommonClasses.int32, "int");
    AddExtraClassTypePair(m_CommonClasses.single, "float");

    // GetNativeTypeForClass searches this array by halves, so it must be sorted. The sort is
    // stable and std::unique keeps the first of equals, so the pair recorded earliest wins: (0x30,
    // A), (0x10, B), (0x30, C) ends as (0x10, B), (0x30, A).
    std::stable_sort(m_ClassTypePairs.begin(), m_ClassTypePairs.end(),
                     [](const ClassTypePair& a, const ClassTypePair& b) { return ClassPointerLess(a.klass, b.klass); });
    ClassTypePair* end = std::unique(m_ClassTypePairs.begin(), m_ClassTypePairs.end(),
                                     [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass == b.klass; });
    m_ClassTypePairs.resize(static_cast<size_t>(end - m_ClassTypePairs.begin()));
}

// Feeds the class-to-type direction; m_ClassIDToScriptingClass is not touched. It must run before
// the sort, since it appends at the end.
void ScriptingManager::AddExtraClassTypePair(ScriptingClassPtr klass, const char* nativeTypeName)
{
    const TypeRecord* type = GetTypeManager().FindTypeByName(nativeTypeName);
    if (klass != nullptr && type != nullptr)
        m_ClassTypePairs.push_back(ClassTypePair{klass, type});
}

ScriptingClassPtr ScriptingManager::GetScriptingClassForType(const TypeRecord* type) const
{
    if (type == nullptr || type->typeIndex >= m_ClassIDToScriptingClass.size())
        return nullptr;
    return m_ClassIDToScriptingClass[type->typeIndex];
}

const TypeRecord* ScriptingManager::GetNativeTypeForClass(ScriptingClassPtr klass) const
{
    // lower_bound gives the first pair not ordered before the class, which may be a different
    // class or the end, hence the check below. No pair holds a null class, so null finds nothing.
    const ClassTypePair* found = std::lower_bound(m_ClassTypePairs.begin(), m_ClassTypePairs.end(), klass,
                                                  [](const ClassTypePair& pair, ScriptingClassPtr wanted) {
                                                      return ScriptingManagerCpp::ClassPointerLess(pair.klass, wanted);
                                                  });
    return found != m_ClassTypePairs.end() && found->klass == klass ? found->type : nullptr;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass) const
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

core::string ScriptingManager::GetAssemblyName(int32_t index) const
{
    // The bound is the image list, not the names: after SetAssemblies and before loading, each
    // index gives the empty string.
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
        // A stored "Folder/QuarnEngine.CoreModule.dll" answers to that full text and to
        // "QuarnEngine.CoreModule", but not to "QuarnEngine.CoreModule.dll". The comparison is
        // case-sensitive, and the lowest matching index wins.
        if (wanted == stored || wanted == ScriptingManagerCpp::PlainAssemblyName(stored))
            return static_cast<int32_t>(i);
    }
    return -1;
}

ScriptingClassPtr ScriptingManager::FindClassInAssembly(const char* assemblyFileName, const char* nameSpace,
                                                        const char* className) const
{
    // The core library is not in the assembly list, so its name has to be caught before the index
    // search.
    if (std::strcmp(assemblyFileName, "mscorlib.dll") == 0)
        return ScriptingClassFromName(ScriptingGetCorlib(), nameSpace, className);
    const int32_t index = FindAssemblyIndex(assemblyFileName);
    if (index < 0)
        return nullptr;
    ScriptingClassPtr klass = ScriptingClassFromName(m_AssemblyImages[index], nameSpace, className);
    // The wider search is for the main assembly alone; a class missing from another assembly is
    // null at once. If the main assembly itself is not loaded, the index is -1 and the modules are
    // not searched either.
    if (klass != nullptr || index != 0)
        return klass;
    // Engine classes that moved from the main assembly into module assemblies keep their old address.
    for (size_t i = 1; i < m_AssemblyImages.size(); ++i)
    {
        // Either module bit is enough: kind 2 or 4 is searched, kind 0 or 1 is not.
        if (m_AssemblyImages[i] == nullptr ||
            (m_AssemblyTypes[i] & (kScriptingAssemblyEngineModule | kScriptingAssemblyUserModule)) == 0)
            continue;
        klass = ScriptingClassFromName(m_AssemblyImages[i], nameSpace, className);
        if (klass != nullptr)
            return klass;
    }
    return nullptr;
}

ScriptingManager* GetScriptingManagerPtr()
{
    // Slot 5 holds only the script manager object, whose class derives from this one.
    return static_cast<ScriptingManager*>(GetManagerPtrFromContext(kMonoManagerSlot));
}

ScriptingManager& GetScriptingManager()
{
    // No null check: callers must know that a manager exists, or use GetScriptingManagerPtr.
    return *GetScriptingManagerPtr();
}

CoreScriptingClasses* GetLoadedCoreScriptingClasses()
{
    return GetScriptingManagerPtr() != nullptr ? GetCoreScriptingClasses() : nullptr;
}
