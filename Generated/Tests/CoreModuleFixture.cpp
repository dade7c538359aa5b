#include "Generated/Tests/CoreModuleFixture.h"

#include "Generated/CoreScriptingClassRows.h"
#include "Runtime/Scripting/Generated/CoreScriptingProxies.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstring>
#include <map>
#include <optional>

// The script manager object of these tests (the real one lives with the behaviours).
class CoreModuleTestScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(CoreModuleTestScriptingManager, ScriptingManager)
public:
    CoreModuleTestScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~CoreModuleTestScriptingManager() override = default;
};

QUARN_IMPLEMENT_OBJECT(CoreModuleTestScriptingManager, 930300, "", TypeFlags::None)

namespace CoreModuleFixtures
{
namespace
{
using ScriptRuntime::Class;
using ScriptRuntime::Image;
using ScriptRuntime::Method;

// The invokers are plain functions with no link to the running test, so what they note and what
// they answer has to live at file scope.
ScriptSide g_ScriptSide;

// The C++ object of every fixture class's instances: the classes are made by name and have no fields.
class FixtureObject : public System::Object
{
public:
    FixtureObject() = default;
};

// The invokers call this after they have recorded the call and written their outputs, so a test
// can check both even when the call fails. The result is lost in that case, as the exception
// leaves the invoker before its return.
void RaiseIfAsked()
{
    if (g_ScriptSide.throwAfterRunning)
        ScriptRuntime::ThrowInvalidOperation("the script handler failed");
}

// Keeps the last call and a running count: of two calls, the second one's method and target remain
// and the count is 2. The null result is ignored by the invokers, which return their own.
System::Object* Record(const Method& method, void* self)
{
    ++g_ScriptSide.calls;
    g_ScriptSide.lastMethod = method.GetName();
    g_ScriptSide.lastTarget = static_cast<System::Object*>(self);
    return nullptr;
}

System::Object* Boxed(bool value)
{
    return ScriptRuntime::Box(value).Get(); // the deferred list keeps it until the engine's safe point
}

// Every other method of the fixture: does nothing (the engine's own calls, such as the exception
// text extraction of the log, reach these).
System::Object* PlainMethod(const Method&, void*, void* const*)
{
    // Nothing is recorded here, so such calls change neither the count nor the last method that a
    // test checks.
    return nullptr;
}

// Static methods unless noted; args hold one pointer per parameter (values: their slot; objects: the object).
System::Object* Scripted(const Method& method, void* self, void* const*)
{
    Record(method, self);
    RaiseIfAsked();
    return nullptr;
}

System::Object* WantsToQuit(const Method& method, void* self, void* const*)
{
    Record(method, self);
    RaiseIfAsked();
    return Boxed(g_ScriptSide.wantsToQuit);
}

System::Object* TakesBool(const Method& method, void* self, void* const* args)
{
    Record(method, self);
    g_ScriptSide.lastBool = *static_cast<const bool*>(args[0]);
    RaiseIfAsked();
    return nullptr;
}

System::Object* TakesString(const Method& method, void* self, void* const* args)
{
    Record(method, self);
    // Stored as UTF-8 text, so the record does not hold on to the script string.
    g_ScriptSide.lastString = static_cast<System::String*>(args[0])->ToUtf8();
    RaiseIfAsked();
    return nullptr;
}

System::Object* DebugHandler(const Method& method, void* self, void* const* args)
{
    // With the flag set, a call that carries an exception is answered with false before anything
    // is recorded. The record of the method under test then survives the logging of its own
    // exception.
    if (g_ScriptSide.debugHandlerIgnoresLoggedExceptions && args[0] != nullptr)
        return Boxed(false);
    Record(method, self);
    g_ScriptSide.lastObjects[0] = static_cast<System::Object*>(args[0]);
    g_ScriptSide.lastObjects[1] = static_cast<System::Object*>(args[1]);
    RaiseIfAsked();
    return Boxed(g_ScriptSide.debugHandlerTakesIt);
}

System::Object* RequestLights(const Method& method, void* self, void* const* args)
{
    Record(method, self);
    g_ScriptSide.lastObjects[0] = static_cast<System::Object*>(args[0]);
    // The pointer and the number are values, so their arguments are slots to read from, while the
    // first argument is the object itself.
    g_ScriptSide.lastPointer = *static_cast<const intptr_t*>(args[1]);
    g_ScriptSide.lastInt = *static_cast<const int32_t*>(args[2]);
    RaiseIfAsked();
    return nullptr;
}

// Makes the instance from the class that declares the method, so the result belongs to whichever
// fixture assembly is in use.
System::Object* NewReflectionSystem(const Method& method, void* self, void* const*)
{
    Record(method, self);
    RaiseIfAsked();
    return ScriptRuntime::AllocateObject(method.GetClass());
}

System::Object* SetReflectionSystem(const Method& method, void* self, void* const* args)
{
    Record(method, self);
    // GetReflectionSystem hands this same object back, until another set or the reset of the
    // record replaces it.
    g_ScriptSide.reflectionSystem = static_cast<System::Object*>(args[0]);
    RaiseIfAsked();
    return nullptr;
}

System::Object* GetReflectionSystem(const Method& method, void* self, void* const*)
{
    Record(method, self);
    RaiseIfAsked();
    return static_cast<System::Object*>(g_ScriptSide.reflectionSystem);
}

// An instance method: flips its by-reference flag, then (when asked) throws.
System::Object* TickRealtimeProbes(const Method& method, void* self, void* const* args)
{
    Record(method, self);
    bool& flag = *static_cast<bool*>(args[0]);
    // The argument is the address of the caller's flag. Flipping it shows that both the value
    // passed in and the value passed back get through: false comes back as true, and true as
    // false. The change stands even when the call then throws.
    flag = !flag;
    RaiseIfAsked();
    return nullptr;
}

System::Object* PerformCulling(const Method& method, void* self, void* const* args)
{
    Record(method, self);
    g_ScriptSide.lastObjects[0] = static_cast<System::Object*>(args[0]);
    // These are the addresses of the two structs, not copies, so they can be read only while the
    // caller's storage lasts.
    g_ScriptSide.lastStruct[0] = args[1];
    g_ScriptSide.lastStruct[1] = args[2];
    RaiseIfAsked();
    return nullptr;
}

// Writes through the address it is given whether the bake type is the supported one (unless told not to).
System::Object* BakeTypeSupported(const Method& method, void* self, void* const* args)
{
    Record(method, self);
    g_ScriptSide.lastInt = *static_cast<const int32_t*>(args[0]);
    // Two steps lead to the answer: the argument points to a slot, and the number in that slot is
    // the address of the caller's bool. With a supported type of 2, asking for 2 writes true and
    // asking for 1 writes false. When told to leave the answer, the bool keeps what the caller put
    // there.
    if (!g_ScriptSide.leavesBakeAnswer)
        *reinterpret_cast<bool*>(*static_cast<const intptr_t*>(args[1])) =
            g_ScriptSide.lastInt == g_ScriptSide.supportedBakeType;
    RaiseIfAsked();
    return nullptr;
}

// Ties a method of the class table to the invoker that plays its script body. The instance flag
// decides whether the method is created without the static flag.
struct ScriptedMethod
{
    const char* classPath;
    const char* name;
    ScriptRuntime::InvokerFn invoker;
    bool instance;
};

// Class path and method name must match the class table's row letter for letter. A row with no
// match here silently gets PlainMethod, so a misspelt entry shows up as a call that is never
// recorded.
const ScriptedMethod kScriptedMethods[] = {
    {"Application", "Internal_ApplicationWantsToQuit", &WantsToQuit, false},
    {"Application", "Internal_ApplicationQuit", &Scripted, false},
    {"QuarnSynchronizationContext", "ExecuteTasks", &Scripted, false},
    {"QuarnSynchronizationContext", "InitializeSynchronizationContext", &Scripted, false},
    {"Application", "InvokeDeepLinkActivated", &TakesString, false},
    {"Application", "InvokeFocusChanged", &TakesBool, false},
    {"Debug", "CallOverridenDebugHandler", &DebugHandler, false},
    {"Lightmapping", "RequestLights", &RequestLights, false},
    {"BuiltinRuntimeReflectionSystem", "Internal_BuiltinRuntimeReflectionSystem_New", &NewReflectionSystem, false},
    {"ScriptableRuntimeReflectionSystemSettings", "set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
     &SetReflectionSystem, false},
    {"ScriptableRuntimeReflectionSystemSettings", "get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
     &GetReflectionSystem, false},
    {"ScriptableRuntimeReflectionSystemWrapper", "Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
     &TickRealtimeProbes, true},
    {"BatchRendererGroup", "InvokeOnPerformCulling", &PerformCulling, false},
    {"SupportedRenderingFeatures", "IsLightmapBakeTypeSupportedByRef", &BakeTypeSupported, false},
};

// The namespace is not compared, so the class path and method name have to be a unique pair. Null
// means the method has no scripted body.
const ScriptedMethod* FindScripted(const char* classPath, const char* name)
{
    for (const ScriptedMethod& scripted : kScriptedMethods)
    {
        if (std::strcmp(scripted.classPath, classPath) == 0 && std::strcmp(scripted.name, name) == 0)
            return &scripted;
    }
    return nullptr;
}

// One assembly's classes by "namespace|path".
class FixtureBuilder
{
public:
    // A null class to leave out means that the assembly is complete. The two name pointers are
    // kept as given, so they must outlive the builder; string literals do.
    FixtureBuilder(const char* fileName, const char* leftOutNameSpace, const char* leftOutClass)
        : m_Image(ScriptRuntime::RegisterImage(fileName)), m_LeftOutNameSpace(leftOutNameSpace),
          m_LeftOutClass(leftOutClass)
    {
    }

    Image* GetImage() const { return m_Image; }

    // The class of the path, its enclosing classes made first; null for the class left out.
    Class* ClassFor(const std::string& nameSpace, const std::string& path)
    {
        // Checked before the cache on every request, so the class is never created, whether a row
        // or a proxy asks for it.
        if (m_LeftOutClass != nullptr && nameSpace == m_LeftOutNameSpace && path == m_LeftOutClass)
            return nullptr;
        const std::string key = nameSpace + "|" + path;
        // Several rows can name the same class, one for each method (Application has four scripted
        // ones), and they must all share one record.
        auto found = m_Classes.find(key);
        if (found != m_Classes.end())
            return found->second;
        // The split is at the last slash: "A/B/C" gives the name "C" and the outer path "A/B",
        // which in turn makes "A" first. Each level is cached under its full path.
        const size_t slash = path.rfind('/');
        Class* outer = nullptr;
        std::string name = path;
        if (slash != std::string::npos)
        {
            outer = ClassFor(nameSpace, path.substr(0, slash));
            name = path.substr(slash + 1);
        }
        // A nested class registers with the empty namespace, as the script modules register them.
        Class* cls = ScriptRuntime::Detail::CreateClassRecord(
            m_Image, outer != nullptr ? "" : ScriptRuntime::InternText(nameSpace),
            ScriptRuntime::InternText(name), ScriptRuntime::ClassKind::Reference,
            ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::Object), ScriptRuntime::InternText(name), nullptr);
        // The size and the factory must name the same type, since the factory constructs that type
        // in memory of this size.
        cls->SetInstanceSize(static_cast<int32_t>(sizeof(FixtureObject)));
        cls->SetFactory(&ScriptRuntime::Detail::ConstructAt<FixtureObject>);
        if (outer != nullptr)
            cls->SetDeclaringClass(outer);
        m_Classes.emplace(key, cls);
        return cls;
    }

    void AddMethod(Class* cls, const CoreScriptingClassRow& row)
    {
        const ScriptedMethod* scripted = FindScripted(row.classPath, row.methodName);
        // Methods without a scripted entry are made static too; only an entry marked as instance
        // drops the flag.
        const uint32_t flags = ScriptRuntime::kMethodPublic | (scripted != nullptr && scripted->instance
                                                                   ? 0u
                                                                   : static_cast<uint32_t>(ScriptRuntime::kMethodStatic));
        ScriptRuntime::Detail::CreateMethod(cls, row.methodName, flags,
                                            scripted != nullptr ? scripted->invoker : &PlainMethod, &row);
    }

    // Unlike ClassFor, this creates nothing: a class that was left out or never built gives null.
    ScriptingClassPtr Find(const char* nameSpace, const char* path) const
    {
        auto found = m_Classes.find(std::string(nameSpace) + "|" + path);
        return found != m_Classes.end() ? found->second : nullptr;
    }

private:
    Image* m_Image;
    const char* m_LeftOutNameSpace;
    const char* m_LeftOutClass;
    std::map<std::string, Class*> m_Classes;
};

// Kept for the process, as the runtime keeps its images.
std::optional<FixtureBuilder> g_Fixtures[5];

// Null for Assembly::None tells StartScripting to load no fixture beside the main assembly.
const char* FixtureFileName(Assembly assembly)
{
    switch (assembly)
    {
    case Assembly::Complete:
        return "CoreModuleFixtures/Complete.dll";
    case Assembly::WithoutWaitForSeconds:
        return "CoreModuleFixtures/WithoutWaitForSeconds.dll";
    case Assembly::WithoutExcludeFromCoverage:
        return "CoreModuleFixtures/WithoutExcludeFromCoverage.dll";
    case Assembly::WithoutObject:
        return "CoreModuleFixtures/WithoutObject.dll";
    case Assembly::None:
        break;
    }
    return nullptr;
}

void BuildFixture(Assembly assembly, const char* leftOutNameSpace, const char* leftOutClass)
{
    FixtureBuilder* builder =
        &g_Fixtures[static_cast<int>(assembly)].emplace(FixtureFileName(assembly), leftOutNameSpace, leftOutClass);
    // In slot order, so of two like-named nested classes the one of the earlier phase registers first.
    for (const CoreScriptingClassRow& row : kCoreScriptingClassRows)
    {
        // A row whose class is left out is skipped together with its method, so both lookups fail
        // in that assembly.
        Class* cls = builder->ClassFor(row.nameSpace, row.classPath);
        if (cls != nullptr && row.methodName != nullptr)
            builder->AddMethod(cls, row);
    }
    // Types that only a proxy names (nested ones are all in the table).
    const ScriptingTypeProxy* proxies = GetCoreScriptingProxies();
    // A proxy for a class that a row already made gets the cached record and changes nothing.
    // Those with an empty namespace are the nested ones and are skipped.
    for (size_t i = 0; i < GetCoreScriptingProxiesCount(); ++i)
    {
        if (proxies[i].nameSpace[0] != '\0')
            builder->ClassFor(proxies[i].nameSpace, proxies[i].className);
    }
}

class Environment : public testing::Environment
{
public:
    // The order matters: the object model comes up first, then the script runtime, and the images
    // are registered in that.
    void SetUp() override
    {
        StartupOptions options;
        // StartScripting produces objects of this class, so it has to be registered while the
        // object model starts.
        options.registerExtraClasses = [] { CoreModuleTestScriptingManager::RegisterClass("Core"); };
        // A failed start leaves SetUp here, so no fixture is built.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.CoreModule.dll"); // the main assembly, empty here
        BuildFixture(Assembly::Complete, nullptr, nullptr);
        BuildFixture(Assembly::WithoutWaitForSeconds, "QuarnEngine", "WaitForSeconds");
        BuildFixture(Assembly::WithoutExcludeFromCoverage, "QuarnEngine.TestTools", "ExcludeFromCoverageAttribute");
        BuildFixture(Assembly::WithoutObject, "QuarnEngine", "Object");
    }
};

// The registration happens while the program's statics are initialised, before the tests run.
// GoogleTest takes ownership of the environment, so it must not be deleted here.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

// Returns the live record, not a copy: a test sets the answers before the call and reads the
// results after it through the same reference.
ScriptSide& GetScriptSide()
{
    return g_ScriptSide;
}

// Null both for an assembly that was never built, such as None, and for a class the assembly
// lacks.
ScriptingClassPtr FindFixtureClass(Assembly assembly, const char* nameSpace, const char* classPath)
{
    const std::optional<FixtureBuilder>& builder = g_Fixtures[static_cast<int>(assembly)];
    return builder.has_value() ? builder->Find(nameSpace, classPath) : nullptr;
}

void CoreModuleTest::SetUp()
{
    g_ScriptSide = ScriptSide{};
}

void CoreModuleTest::TearDown()
{
    // The manager goes first, so calls made while it shuts down are wiped with the record and do
    // not reach the next test. The safe point comes last, after the record has dropped its
    // objects.
    StopScripting();
    g_ScriptSide = ScriptSide{};
    ScriptingReachSafePoint();
}

void CoreModuleTest::StartScripting(Assembly assembly)
{
    // Lets a test start scripting again with another assembly: the old manager has to be gone
    // before a new one takes its slot.
    StopScripting();
    ScriptingReachSafePoint();
    CoreModuleTestScriptingManager* manager = Object::Produce<CoreModuleTestScriptingManager>();
    // The manager is in its slot before its start-up runs, so engine code that looks it up there
    // meanwhile finds it.
    SetManagerInContext(kMonoManagerSlot, manager);
    dynamic_array<core::string> names;
    dynamic_array<int32_t> kinds;
    // The two arrays run in parallel: the kind at an index belongs to the name at that index.
    // Complete gives two entries in each, None gives one.
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    kinds.push_back(0);
    if (const char* fixture = FixtureFileName(assembly))
    {
        names.push_back(core::string(fixture));
        kinds.push_back(kScriptingAssemblyEngineModule);
    }
    manager->SetAssemblies(names, kinds);
    manager->RunStartup();
    m_Manager = manager;
}

void CoreModuleTest::StopScripting()
{
    // Without a manager this does nothing, so TearDown can call it after a test that never started
    // scripting or has stopped it already.
    if (m_Manager != nullptr)
        DestroySingleObject(m_Manager); // leaves the manager slot empty
    m_Manager = nullptr;
}
} // namespace CoreModuleFixtures
