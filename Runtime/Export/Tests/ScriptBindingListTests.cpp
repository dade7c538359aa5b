#include "Generated/ScriptBindingRegistration.h"

#include "Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ExpectedBindingRuns.h"
#include "Runtime/Jobs/ScriptJobs/JobCompilerService.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/ScriptingBindingObservers.h"
#include "Runtime/ScriptingBackend/ScriptingObject.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/CoreModuleScripts.h"
#include "ScriptAPI/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ScriptBindingListTests
{
// The object model and the script runtime start once per binary; the bindings are registered once,
// as the script runtime's start-up does, after the start-up pass created the job compiler service.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterAllBindings();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

std::string ClassOf(const char* bindingName)
{
    const char* separator = std::strstr(bindingName, "::");
    return separator != nullptr ? std::string(bindingName, separator) : std::string();
}

std::string MethodOf(const char* bindingName)
{
    const char* separator = std::strstr(bindingName, "::");
    return separator != nullptr ? std::string(separator + 2) : std::string();
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Whether resolving raises System.MissingMethodException, and its message.
bool RaisesMissingMethod(const char* signature, std::string& message)
{
    try
    {
        ScriptRuntime::RuntimeResolveNativeBinding(signature);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        message = exception.Get()->GetMessage()->ToUtf8();
        return exception.Is<System::MissingMethodException>();
    }
    return false;
}
} // namespace ScriptBindingListTests

TEST(ScriptBindingList, HoldsEveryBindingOnceInItsClassRunsWhenReadWhole)
{
    using namespace ScriptBindingListTests;
    const ScriptBindingRow* rows = GetScriptBindingRows();
    const size_t count = GetScriptBindingRowCount();
    ASSERT_EQ(count, 1269u);

    std::set<std::string> names;
    std::set<const void*> natives;
    std::vector<std::pair<std::string, size_t>> runs; // class, bindings
    size_t getters = 0, setters = 0, injected = 0, engineNamespace = 0, registered = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = rows[i].name;
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "the name appears twice";
        const std::string className = ClassOf(rows[i].name);
        const std::string method = MethodOf(rows[i].name);
        ASSERT_FALSE(className.empty());
        EXPECT_EQ(method.find('('), std::string::npos) << "binding names carry no parameter list";
        if (runs.empty() || className != runs.back().first)
            runs.push_back({className, 0});
        ++runs.back().second;
        getters += StartsWith(method, "get_");
        setters += StartsWith(method, "set_");
        injected += method.size() > 9 && method.compare(method.size() - 9, 9, "_Injected") == 0;
        engineNamespace += StartsWith(name, "QuarnEngine.");
        if (rows[i].native != nullptr)
        {
            ++registered;
            EXPECT_TRUE(natives.insert(rows[i].native).second) << "a native shared with another binding";
        }
    }
    EXPECT_EQ(getters, 358u);
    EXPECT_EQ(setters, 205u);
    EXPECT_EQ(injected, 313u);
    EXPECT_EQ(engineNamespace, 1264u);
    EXPECT_EQ(count - engineNamespace, 5u);

    // 164 runs, each class once, in the expected order and size (a class split in two would show as
    // a second run of the same class).
    constexpr size_t kExpectedRunCount = sizeof(kExpectedRuns) / sizeof(kExpectedRuns[0]);
    ASSERT_EQ(kExpectedRunCount, 164u);
    ASSERT_EQ(runs.size(), kExpectedRunCount);
    for (size_t i = 0; i < kExpectedRunCount; ++i)
    {
        EXPECT_EQ(runs[i].first, kExpectedRuns[i].className) << "run " << i;
        EXPECT_EQ(runs[i].second, kExpectedRuns[i].count) << kExpectedRuns[i].className;
    }
    // Every registered row is in the runtime's table, and nothing else is.
    EXPECT_EQ(ScriptRuntime::GetInternalCallCount(), registered);
    RecordProperty("RegisteredBindings", static_cast<int>(registered));
    std::printf("[ bindings ] %zu of %zu bindings have a native\n", registered, count);
}

TEST(ScriptBindingList, RegisteredNamesResolveWhenAskedByNameOrBySignatureText)
{
    const ScriptBindingRow* rows = GetScriptBindingRows();
    for (size_t i = 0; i < GetScriptBindingRowCount(); ++i)
    {
        if (rows[i].native == nullptr)
            continue;
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(ScriptRuntime::FindInternalCall(rows[i].name), rows[i].native);
        const std::string signature = std::string(rows[i].name) + "(System.Int32,System.String&)";
        EXPECT_EQ(ScriptRuntime::RuntimeResolveNativeBinding(signature.c_str()), rows[i].native);
    }
    EXPECT_EQ(ScriptRuntime::RuntimeResolveNativeBinding(
                  "QuarnEngine.Transform::get_position_Injected(QuarnEngine.Vector3&)"),
              reinterpret_cast<const void*>(&TransformBindings::get_position_Injected));
}

TEST(ScriptBindingList, RaisesMissingMethodExceptionWhenTheBindingIsPendingOrUnknown)
{
    using namespace ScriptBindingListTests;
    const ScriptBindingRow* rows = GetScriptBindingRows();
    size_t pending = 0;
    for (size_t i = 0; i < GetScriptBindingRowCount(); ++i)
    {
        if (rows[i].native != nullptr)
            continue;
        ++pending;
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(ScriptRuntime::FindInternalCall(rows[i].name), nullptr);
    }
    EXPECT_GT(pending, 0u);

    const char* const cases[] = {
        "QuarnEngine.Transform::GetRoot()",                // a pending row, asked with a signature
        "QuarnEngine.Nothing::Here",                      // no such binding
        "QuarnEngine.Transform::get_position",            // a prefix of a registered name is no match
        "QuarnEngine.Transform::get_position_Injected2()", // nor is a longer name
        "(QuarnEngine.Vector3&)",                         // nothing before the parameter list
        "",
    };
    for (const char* signature : cases)
    {
        SCOPED_TRACE(signature);
        EXPECT_EQ(ScriptRuntime::FindInternalCall(signature), nullptr);
        std::string message;
        EXPECT_TRUE(RaisesMissingMethod(signature, message));
        EXPECT_NE(message.find(signature), std::string::npos) << "message: " << message;
    }
}

TEST(ScriptBindingList, JobCompilerServiceKnowsEveryBindingWhenRegisteredAtStartUp)
{
    // The service was created by the start-up pass, before RegisterAllBindings: its observer saw all.
    const ScriptBindingRow* rows = GetScriptBindingRows();
    const JobCompilerService& service = GetJobCompilerService();
    for (size_t i = 0; i < GetScriptBindingRowCount(); ++i)
    {
        if (rows[i].native == nullptr)
            continue;
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(service.ResolveFunction(rows[i].name), rows[i].native);
    }
}

namespace ScriptBindingListTests
{
std::vector<std::string> g_Told;
bool g_RuntimeHadItWhenTold = false;

void LateObserver(const char* name, const void*)
{
    g_Told.push_back(std::string("late:") + name);
}

void AddedMidWalk(const char* name, const void*)
{
    g_Told.push_back(std::string("added:") + name);
}

void AddingObserver(const char* name, const void*)
{
    g_Told.push_back(std::string("adding:") + name);
    g_RuntimeHadItWhenTold = ScriptRuntime::FindInternalCall(name) != nullptr;
    static bool s_Added = false;
    if (!s_Added)
    {
        s_Added = true;
        AddScriptingBindingObserver(&AddedMidWalk);
    }
}

void TestBindingNative() {}
void SecondTestBindingNative() {}
} // namespace ScriptBindingListTests

// Observers are never removed, so this one test installs them all, in the order the cases need.
TEST(ScriptingRegisterBinding, TellsObserversFirstWithoutReplayingEarlierBindingsWhenObserversAreAdded)
{
    using namespace ScriptBindingListTests;
    // Added after RegisterAllBindings: it hears none of the list's bindings.
    AddScriptingBindingObserver(&LateObserver);
    EXPECT_TRUE(g_Told.empty());

    // An observer that adds another while being told: the walk re-reads the count, so the new one is
    // told the same binding; the runtime's table gets it only after every observer.
    AddScriptingBindingObserver(&AddingObserver);
    ScriptingRegisterBinding("QuarnTests.Bindings::First", reinterpret_cast<const void*>(&TestBindingNative));
    EXPECT_EQ(g_Told, (std::vector<std::string>{"late:QuarnTests.Bindings::First", "adding:QuarnTests.Bindings::First",
                                                "added:QuarnTests.Bindings::First"}));
    EXPECT_FALSE(g_RuntimeHadItWhenTold);
    EXPECT_EQ(ScriptRuntime::FindInternalCall("QuarnTests.Bindings::First(int)"),
              reinterpret_cast<const void*>(&TestBindingNative));

    // No duplicate check: a second registration of a name replaces the runtime's entry.
    ScriptingRegisterBinding("QuarnTests.Bindings::First", reinterpret_cast<const void*>(&SecondTestBindingNative));
    EXPECT_EQ(ScriptRuntime::FindInternalCall("QuarnTests.Bindings::First"),
              reinterpret_cast<const void*>(&SecondTestBindingNative));
}

namespace ScriptBindingListTests
{
// A transform with a script wrapper, as script code holds it.
class TransformBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* const components[] = {"Transform", nullptr};
        m_GameObject = &CreateGameObjectWithComponents("Bound", true, 0, components);
        m_Transform = m_GameObject->QueryTransform();
        ASSERT_NE(m_Transform, nullptr);
        m_Wrapper = ScriptRuntime::New<QuarnEngine::Object>();
        ScriptingObjectWithIntPtrField<Transform>(m_Wrapper.Get()).SetPtr(m_Transform);
    }
    void TearDown() override
    {
        ScriptingObjectWithIntPtrField<Transform>(m_Wrapper.Get()).SetPtr(nullptr);
        DestroyObjectHighLevel(m_GameObject);
        m_Wrapper = nullptr;
    }

    // What script-side code does: resolve once by signature text, call through the header's type.
    template <class FunctionType> static FunctionType* Resolve(const char* signature)
    {
        return reinterpret_cast<FunctionType*>(const_cast<void*>(ScriptRuntime::RuntimeResolveNativeBinding(signature)));
    }

    GameObject* m_GameObject = nullptr;
    Transform* m_Transform = nullptr;
    ScriptRuntime::Ref<QuarnEngine::Object> m_Wrapper;
};
} // namespace ScriptBindingListTests

using ScriptBindingListTests::TransformBindingTest;

TEST_F(TransformBindingTest, ScriptCallsReachTheTransformWhenResolvedBySignature)
{
    auto* setPosition = Resolve<ScriptBindingTypes::QuarnEngine_Transform__set_position_Injected>(
        "QuarnEngine.Transform::set_position_Injected(QuarnEngine.Vector3&)");
    auto* getPosition = Resolve<ScriptBindingTypes::QuarnEngine_Transform__get_position_Injected>(
        "QuarnEngine.Transform::get_position_Injected(QuarnEngine.Vector3&)");
    const Vector3f position(1.0f, -2.0f, 3.5f);
    setPosition(m_Wrapper.Get(), &position);
    EXPECT_EQ(m_Transform->GetPosition(), position);
    Vector3f read(0.0f, 0.0f, 0.0f);
    getPosition(m_Wrapper.Get(), &read);
    EXPECT_EQ(read, position);

    auto* childCount = Resolve<ScriptBindingTypes::QuarnEngine_Transform__get_childCount>(
        "QuarnEngine.Transform::get_childCount()");
    EXPECT_EQ(childCount(m_Wrapper.Get()), 0);
}

TEST_F(TransformBindingTest, RaisesNullReferenceWhenTheWrapperHasNoNativeObject)
{
    auto* getPosition = Resolve<ScriptBindingTypes::QuarnEngine_Transform__get_position_Injected>(
        "QuarnEngine.Transform::get_position_Injected");
    auto* isChildOf = Resolve<ScriptBindingTypes::QuarnEngine_Transform__IsChildOf>("QuarnEngine.Transform::IsChildOf");
    Vector3f read(0.0f, 0.0f, 0.0f);
    ScriptRuntime::Ref<QuarnEngine::Object> destroyed = ScriptRuntime::New<QuarnEngine::Object>(); // pointer 0
    struct Case
    {
        const char* what;
        std::function<void()> call;
        bool (*isExpected)(const ScriptRuntime::ManagedException&);
    };
    const Case cases[] = {
        {"null wrapper", [&] { getPosition(nullptr, &read); },
         [](const ScriptRuntime::ManagedException& e) { return e.Is<System::NullReferenceException>(); }},
        {"destroyed native", [&] { getPosition(destroyed.Get(), &read); },
         [](const ScriptRuntime::ManagedException& e) { return e.Is<System::NullReferenceException>(); }},
        {"null argument", [&] { isChildOf(m_Wrapper.Get(), nullptr); },
         [](const ScriptRuntime::ManagedException& e) { return e.Is<System::ArgumentNullException>(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool raised = false;
        try
        {
            c.call();
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            raised = c.isExpected(exception);
        }
        EXPECT_TRUE(raised);
    }
}
