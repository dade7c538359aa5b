/*
 * Checks the table that ties script binding names to native functions, then calls a sample of
 * those natives the way script code does. The first tests walk the rows and compare them with the
 * runtime's own table and the job compiler service; a row with a null native is pending and must
 * fail to resolve. The later tests resolve a native by name or signature text, cast it to a
 * function type and mostly pass a wrapper whose pointer field leads to a native object.
 * Registrations and observers last as long as the process, so the tests share them whatever order
 * they run in.
 */
#include "Generated/ScriptBindingRegistration.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Export/Tests/ExpectedBindingRuns.h"
#include "Runtime/Export/Tests/GameObjectTestScripts.h"
#include "Runtime/Export/Tests/PlayableTestScripts.h"
#include "Runtime/ScriptJobs/JobCompilerService.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Vector3f.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBindingObservers.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformWriteBack.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ScriptBindingListTests
{
// Takes the text before the first "::", namespace included:
// "QuarnEngine.Transform::get_childCount" gives "QuarnEngine.Transform". A name without the
// separator gives an empty string, which the list test treats as fatal.
std::string ClassOf(const char* bindingName)
{
    const char* separator = std::strstr(bindingName, "::");
    return separator != nullptr ? std::string(bindingName, separator) : std::string();
}

// The other half of ClassOf: the text after the first "::", so the same name gives
// "get_childCount". The 2 added to the separator skips its two colons.
std::string MethodOf(const char* bindingName)
{
    const char* separator = std::strstr(bindingName, "::");
    return separator != nullptr ? std::string(separator + 2) : std::string();
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Starting rfind at position 0 lets it match at the very front and nowhere else, so a long
    // name is not searched through when the prefix is absent.
    return text.rfind(prefix, 0) == 0;
}

// Whether resolving raises System.MissingMethodException, and its message.
bool RaisesMissingMethod(const char* signature, std::string& message)
{
    // The message is filled for whichever managed exception arrives, while the result is true for
    // the missing-method type alone. When nothing is raised the message keeps what the caller had
    // in it.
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
    // Fatal, because the totals and runs below describe a list of exactly this size. Adding or
    // removing a binding means updating this number, the group totals that it falls under and its
    // class's entry in kExpectedRuns.
    ASSERT_EQ(count, 1318u);

    std::set<std::string> names;
    std::set<const void*> natives;
    // Built in list order: a row whose class differs from the row before it opens a new run. Rows
    // A::x, A::y, B::z give {A, 2}, {B, 1}; a further A::w would open a third run instead of
    // raising A to 3.
    std::vector<std::pair<std::string, size_t>> runs; // class, bindings
    // Each test below adds a bool, so a match counts as 1. The groups overlap:
    // "get_position_Injected" counts as a getter and as injected, so these totals are not meant to
    // add up to the row count.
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
        // The suffix is 9 characters long. The size check comes first because size() - 9 would
        // wrap around for a shorter name and make compare throw. For "get_position_Injected", 21
        // characters, the comparison starts at 12.
        injected += method.size() > 9 && method.compare(method.size() - 9, 9, "_Injected") == 0;
        engineNamespace += StartsWith(name, "QuarnEngine.");
        // Pending rows all carry a null native, so they are kept out of the uniqueness check,
        // where the second one would look like a shared function.
        if (rows[i].native != nullptr)
        {
            ++registered;
            EXPECT_TRUE(natives.insert(rows[i].native).second) << "a native shared with another binding";
        }
    }
    EXPECT_EQ(getters, 362u);
    EXPECT_EQ(setters, 205u);
    EXPECT_EQ(injected, 316u);
    EXPECT_EQ(engineNamespace, 1313u);
    // The rest of the list, 1318 - 1313 = 5, lies outside the engine namespace.
    EXPECT_EQ(count - engineNamespace, 5u);

    // 166 runs, each class once, in the expected order and size (a class split in two would show as
    // a second run of the same class).
    constexpr size_t kExpectedRunCount = sizeof(kExpectedRuns) / sizeof(kExpectedRuns[0]);
    // Both sizes are asserted before the loop because it indexes both sequences with the same i; a
    // shorter one would be read past its end.
    ASSERT_EQ(kExpectedRunCount, 166u);
    ASSERT_EQ(runs.size(), kExpectedRunCount);
    for (size_t i = 0; i < kExpectedRunCount; ++i)
    {
        EXPECT_EQ(runs[i].first, kExpectedRuns[i].className) << "run " << i;
        EXPECT_EQ(runs[i].second, kExpectedRuns[i].count) << kExpectedRuns[i].className;
    }
    // Every registered row is in the runtime's table, and nothing else is but the bindings other tests
    // of this file register (which may have run before this one).
    size_t testBindings = 0;
    // Adds 0 or 1 for each name, depending on whether its test has run.
    // "QuarnTests.Bindings::First" adds 1 even though its test registers it twice, since the
    // second registration replaces the entry.
    for (const char* name : {"QuarnTests.Bindings::First", "QuarnTests.Cached::Call"})
        testBindings += ScriptRuntime::FindInternalCall(name) != nullptr;
    EXPECT_EQ(ScriptRuntime::GetInternalCallCount(), registered + testBindings);
    // The two lines from here report progress and check nothing: how many rows have a native is
    // free to change without failing the test.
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
        // The same made-up parameter list goes on every name, whatever the native really takes.
        // That it still resolves shows that the text from the parenthesis on plays no part in the
        // match.
        const std::string signature = std::string(rows[i].name) + "(System.Int32,System.String&)";
        EXPECT_EQ(ScriptRuntime::RuntimeResolveNativeBinding(signature.c_str()), rows[i].native);
    }
    // Compares with the C++ function itself instead of the row's pointer, so a row tied to the
    // wrong native would show up here, which the loop above cannot reveal.
    EXPECT_EQ(ScriptRuntime::RuntimeResolveNativeBinding(
                  "QuarnEngine.Transform::get_position_Injected(QuarnEngine.Vector3&)"),
              reinterpret_cast<const void*>(&TransformBindings::get_position_Injected));
}

// Covers the two ways a lookup can fail: the name is in the list but has no native yet, or the
// list has no such name. FindInternalCall answers null for both, while RuntimeResolveNativeBinding
// raises.
TEST(ScriptBindingList, RaisesMissingMethodExceptionWhenTheBindingIsPendingOrUnknown)
{
    using namespace ScriptBindingListTests;
    const ScriptBindingRow* rows = GetScriptBindingRows();
    size_t pending = 0;
    std::string firstPending;
    for (size_t i = 0; i < GetScriptBindingRowCount(); ++i)
    {
        if (rows[i].native != nullptr)
            continue;
        // The post-increment makes this true for the first pending row alone, so its name is the
        // one kept for the cases below.
        if (pending++ == 0)
            firstPending = std::string(rows[i].name) + "()";
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(ScriptRuntime::FindInternalCall(rows[i].name), nullptr);
    }
    // The first case below needs a pending row to ask for, so this test counts on the list still
    // having at least one.
    EXPECT_GT(pending, 0u);

    // The first entry points into firstPending's buffer, so that string must not change while the
    // array is in use.
    const char* const cases[] = {
        firstPending.c_str(),                              // a pending row, asked with a signature
        "QuarnEngine.Nothing::Here",                       // no such binding
        "QuarnEngine.Transform::get_position",             // a prefix of a registered name is no match
        "QuarnEngine.Transform::get_position_Injected2()", // nor is a longer name
        "(QuarnEngine.Vector3&)",                          // nothing before the parameter list
        "",
    };
    for (const char* signature : cases)
    {
        SCOPED_TRACE(signature);
        EXPECT_EQ(ScriptRuntime::FindInternalCall(signature), nullptr);
        std::string message;
        EXPECT_TRUE(RaisesMissingMethod(signature, message));
        // The message has to quote the text as it was asked, parameter list included, so that a
        // failed call can be traced to its signature.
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
        // Observers hear of a binding when it is registered, and a pending row has no function to
        // register, so there is nothing to compare for it.
        if (rows[i].native == nullptr)
            continue;
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(service.ResolveFunction(rows[i].name), rows[i].native);
    }
}

namespace ScriptBindingListTests
{
// Shared log of the three observers below. The prefix tells who was called and the position tells
// when, which lets one comparison check both. The observers stay installed, so any later
// registration in the process adds entries too.
std::vector<std::string> g_Told;
// Overwritten each time AddingObserver is told of a binding. It has to be read after the first
// registration of a name and before the second, because by then the runtime already holds that
// name and the value turns true.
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
    // Keeps the addition to one. Without the flag, every later registration would install another
    // AddedMidWalk, and each copy would log its own entry.
    static bool s_Added = false;
    if (!s_Added)
    {
        s_Added = true;
        AddScriptingBindingObserver(&AddedMidWalk);
    }
}

// Two separate functions, so that the address found in the runtime's table tells which
// registration won. The test compares the pointers and does not call them.
void TestBindingNative() {}
void SecondTestBindingNative() {}
} // namespace ScriptBindingListTests

// Observers are never removed, so this one test installs them all, in the order the cases need.
TEST(ScriptingRegisterBinding, TellsObserversFirstWithoutReplayingEarlierBindingsWhenObserversAreAdded)
{
    using namespace ScriptBindingListTests;
    // Added after RegisterAllBindings: it hears none of the list's bindings.
    AddScriptingBindingObserver(&LateObserver);
    // The log is still empty although the whole list was registered at start-up, so adding an
    // observer does not replay what came before it.
    EXPECT_TRUE(g_Told.empty());

    // An observer that adds another while being told: the walk re-reads the count, so the new one is
    // told the same binding; the runtime's table gets it only after every observer.
    AddScriptingBindingObserver(&AddingObserver);
    ScriptingRegisterBinding("QuarnTests.Bindings::First", reinterpret_cast<const void*>(&TestBindingNative));
    // Traced: the walk reaches LateObserver, then AddingObserver, which appends AddedMidWalk
    // behind itself; the re-read count then takes the walk one step further, to the newcomer.
    EXPECT_EQ(g_Told, (std::vector<std::string>{"late:QuarnTests.Bindings::First", "adding:QuarnTests.Bindings::First",
                                                "added:QuarnTests.Bindings::First"}));
    // Must stay ahead of the second registration below, which tells the observers again at a time
    // when the runtime already has the name.
    EXPECT_FALSE(g_RuntimeHadItWhenTold);
    // FindInternalCall also accepts a parameter list after the name, so both lookups reach the
    // entry stored under the bare name.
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
        // The list of component class names ends at the null pointer, so it must stay last when a
        // component is added.
        const char* const components[] = {"Transform", nullptr};
        m_GameObject = &CreateGameObjectWithComponents("Bound", true, 0, components);
        m_Transform = m_GameObject->QueryTransform();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // m_Transform without checking it again.
        ASSERT_NE(m_Transform, nullptr);
        m_Wrapper = ScriptRuntime::New<QuarnEngine::Object>();
        // This pointer field is the link between the two sides: the natives read it to get from
        // the wrapper to the transform. Until it is set, a call through the wrapper raises, as the
        // null reference test shows.
        ScriptingObjectWithIntPtrField<Transform>(m_Wrapper.Get()).SetPtr(m_Transform);
    }
    void TearDown() override
    {
        // Cut before the game object goes, since the transform is destroyed with it and the
        // wrapper would otherwise hold the address of a dead object.
        ScriptingObjectWithIntPtrField<Transform>(m_Wrapper.Get()).SetPtr(nullptr);
        DestroyObjectHighLevel(m_GameObject);
        m_Wrapper = nullptr;
    }

    // What script-side code does: resolve once by signature text, call through the header's type.
    template <class FunctionType> static FunctionType* Resolve(const char* signature)
    {
        // The cast is unchecked: nothing compares FunctionType with the native behind the name, so
        // the type and the text in a call must name the same binding. An unknown name raises
        // instead of returning null.
        return reinterpret_cast<FunctionType*>(
            const_cast<void*>(ScriptRuntime::RuntimeResolveNativeBinding(signature)));
    }

    // The fixture destroys the game object itself; m_Transform belongs to that object and must not
    // be destroyed on its own.
    GameObject* m_GameObject = nullptr;
    Transform* m_Transform = nullptr;
    ScriptRuntime::Ref<QuarnEngine::Object> m_Wrapper;
};
} // namespace ScriptBindingListTests

using ScriptBindingListTests::TransformBindingTest;

// The injected natives take and return structs through pointers, which is why the position goes in
// by address and comes back in an output argument, while get_childCount returns its number
// directly.
TEST_F(TransformBindingTest, ScriptCallsReachTheTransformWhenResolvedBySignature)
{
    auto* setPosition = Resolve<ScriptBindingTypes::QuarnEngine_Transform__set_position_Injected>(
        "QuarnEngine.Transform::set_position_Injected(QuarnEngine.Vector3&)");
    auto* getPosition = Resolve<ScriptBindingTypes::QuarnEngine_Transform__get_position_Injected>(
        "QuarnEngine.Transform::get_position_Injected(QuarnEngine.Vector3&)");
    // These values are exact in a float and the transform has no parent to convert through, so
    // exact comparison holds in both directions.
    const Vector3f position(1.0f, -2.0f, 3.5f);
    setPosition(m_Wrapper.Get(), &position);
    EXPECT_EQ(m_Transform->GetPosition(), position);
    Vector3f read(0.0f, 0.0f, 0.0f);
    getPosition(m_Wrapper.Get(), &read);
    EXPECT_EQ(read, position);

    auto* childCount =
        Resolve<ScriptBindingTypes::QuarnEngine_Transform__get_childCount>("QuarnEngine.Transform::get_childCount()");
    EXPECT_EQ(childCount(m_Wrapper.Get()), 0);
}

TEST_F(TransformBindingTest, WriteBackWritesThroughTheBindingAndLeavesOutAWriteThatWouldStoreNothing)
{
    auto* writeBack = Resolve<ScriptBindingTypes::QuarnEngine_Transform__Internal_WriteBackPosition2D_Injected>(
        "QuarnEngine.Transform::Internal_WriteBackPosition2D_Injected");
    ASSERT_NE(writeBack, nullptr);
    m_Transform->SetPosition(Vector3f(0.0f, 0.0f, 4.0f));
    // Owned by the caller and passed to each call, so the native can carry over what it knows from
    // one write to the next. Use the same one for all three calls.
    TransformWriteBack state;
    const Vector2f position(2.5f, -1.0f);
    EXPECT_TRUE(writeBack(m_Wrapper.Get(), &position, &state));
    EXPECT_EQ(m_Transform->GetPosition(), Vector3f(2.5f, -1.0f, 4.0f)) << "z kept";
    // The state picks up the rotation too, although this call writes just a position.
    EXPECT_EQ(state.rotation, m_Transform->GetRotation());
    // False means the write was left out: the transform already holds (2.5, -1, 4), so the same
    // position would change nothing.
    EXPECT_FALSE(writeBack(m_Wrapper.Get(), &position, &state));
    m_Transform->SetLocalPosition(Vector3f(0.0f, 0.0f, 1.0f)); // moved by someone else
    // The arguments are the same as in the refused call, so the answer depends on the transform
    // having moved. The 2D write sets x and y again and keeps the new z of 1, where the first
    // write kept 4.
    EXPECT_TRUE(writeBack(m_Wrapper.Get(), &position, &state));
    EXPECT_EQ(m_Transform->GetPosition(), Vector3f(2.5f, -1.0f, 1.0f));
}

TEST_F(TransformBindingTest, ScriptCallsMoveTheTransformUnderAParentWhenSetParentIsCalled)
{
    using namespace ScriptBindingTypes;
    const char* const components[] = {"Transform", nullptr};
    GameObject& childObject = CreateGameObjectWithComponents("Child", true, 0, components);
    ScriptRuntime::Ref<QuarnEngine::Object> child = ScriptRuntime::New<QuarnEngine::Object>();
    ScriptingObjectWithIntPtrField<Transform>(child.Get()).SetPtr(childObject.QueryTransform());
    auto* setParent = Resolve<QuarnEngine_Transform__SetParent>("QuarnEngine.Transform::SetParent");
    auto* childCount = Resolve<QuarnEngine_Transform__get_childCount>("QuarnEngine.Transform::get_childCount");
    auto* isChildOf = Resolve<QuarnEngine_Transform__IsChildOf>("QuarnEngine.Transform::IsChildOf");

    setParent(child.Get(), m_Wrapper.Get(), true);
    EXPECT_EQ(childCount(m_Wrapper.Get()), 1);
    EXPECT_TRUE(isChildOf(child.Get(), m_Wrapper.Get()));
    // A null parent is a valid request here and detaches the child, unlike the null argument to
    // IsChildOf, which the next test expects to be refused.
    setParent(child.Get(), nullptr, false); // back to a root
    EXPECT_EQ(childCount(m_Wrapper.Get()), 0);
    EXPECT_FALSE(isChildOf(child.Get(), m_Wrapper.Get()));

    // TearDown knows nothing of this second object, and by now it is a root again, so the test
    // clears its wrapper and destroys it itself, in the same order as the fixture.
    ScriptingObjectWithIntPtrField<Transform>(child.Get()).SetPtr(nullptr);
    DestroyObjectHighLevel(&childObject);
}

// The exception type tells which argument was at fault: a missing native behind the first one, the
// object the call is made on, is a null reference, while a null in a later parameter is a null
// argument.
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
        // A std::function because the calls capture locals by reference; the expectations capture
        // nothing, so a plain function pointer is enough for them.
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
        // Stays false both when nothing is raised and when the wrong type is, so the single check
        // after the catch covers both failures.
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

TEST_F(TransformBindingTest, ScriptCallsReachTheGameObjectWhenItsWrapperIsPassed)
{
    // A second wrapper, because m_Wrapper leads to the transform and these natives expect a game
    // object behind the pointer.
    ScriptRuntime::Ref<QuarnEngine::Object> wrapper = ScriptRuntime::New<QuarnEngine::Object>();
    ScriptingObjectWithIntPtrField<GameObject>(wrapper.Get()).SetPtr(m_GameObject);
    auto* setActive =
        Resolve<ScriptBindingTypes::QuarnEngine_GameObject__SetActive>("QuarnEngine.GameObject::SetActive");
    auto* activeSelf =
        Resolve<ScriptBindingTypes::QuarnEngine_GameObject__get_activeSelf>("QuarnEngine.GameObject::get_activeSelf");
    auto* setLayer =
        Resolve<ScriptBindingTypes::QuarnEngine_GameObject__set_layer>("QuarnEngine.GameObject::set_layer");
    auto* getLayer =
        Resolve<ScriptBindingTypes::QuarnEngine_GameObject__get_layer>("QuarnEngine.GameObject::get_layer");
    auto* getName =
        Resolve<ScriptBindingTypes::QuarnEngine_Object__GetName>("QuarnEngine.Object::GetName(QuarnEngine.Object)");
    auto* setName = Resolve<ScriptBindingTypes::QuarnEngine_Object__SetName>("QuarnEngine.Object::SetName");

    setActive(wrapper.Get(), false);
    EXPECT_FALSE(activeSelf(wrapper.Get()));
    EXPECT_FALSE(m_GameObject->IsSelfActive());
    setActive(wrapper.Get(), true);
    EXPECT_TRUE(activeSelf(wrapper.Get()));

    setLayer(wrapper.Get(), 5);
    EXPECT_EQ(getLayer(wrapper.Get()), 5);
    // The nearest values on either side of the valid 0 to 31. A refused value raises nothing: it
    // is logged and the layer stays at 5.
    for (int32_t refused : {32, -1})
    {
        SCOPED_TRACE(refused);
        // Made anew for each value, so that the entry logged for 32 cannot satisfy the check for
        // -1.
        LogCapture capture;
        setLayer(wrapper.Get(), refused);
        EXPECT_EQ(getLayer(wrapper.Get()), 5);
        EXPECT_TRUE(capture.HasEntryContaining("The layer needs to be in the range [0...31]"));
    }

    setName(wrapper.Get(), ScriptingStringNew("Renamed"));
    EXPECT_STREQ(m_GameObject->GetName(), "Renamed");
    EXPECT_EQ(ScriptingStringToCoreString(getName(wrapper.Get())), core::string("Renamed"));
    // TearDown clears m_Wrapper but not this local one, so its pointer is reset here, before the
    // game object is destroyed.
    ScriptingObjectWithIntPtrField<GameObject>(wrapper.Get()).SetPtr(nullptr);
}

// Key codes and mouse buttons are checked before the input manager is asked: a script's bad code is
// its own error, and "no key" is simply never held.
TEST(InputBindings, RefusesCodesOutsideTheirRangeWhenAScriptAsks)
{
    using namespace ScriptBindingListTests;
    struct Case
    {
        const char* signature;
        int32_t argument;
        const char* message; // null: answers false without raising
    };
    // This test creates no input manager, so it holds just arguments that are answered before one
    // is needed. A valid key or button belongs in the ManagerBindingTest tests, which have one.
    const Case cases[] = {
        {"QuarnEngine.Input::GetKeyInt", 0, nullptr},
        {"QuarnEngine.Input::GetKeyDownInt", 0, nullptr},
        {"QuarnEngine.Input::GetKeyUpInt", 0, nullptr},
        {"QuarnEngine.Input::GetKeyInt", 670, "Invalid KeyCode enum."},
        {"QuarnEngine.Input::GetKeyDownInt", -1, "Invalid KeyCode enum."},
        {"QuarnEngine.Input::GetMouseButton", 7, "Invalid mouse button index."},
        {"QuarnEngine.Input::GetMouseButtonUp", -1, "Invalid mouse button index."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.signature << " " << c.argument);
        // All cases are called through GetKeyInt's type, so a native fits in this table only if it
        // takes one int32_t and returns bool.
        auto* native = reinterpret_cast<ScriptBindingTypes::QuarnEngine_Input__GetKeyInt*>(
            const_cast<void*>(ScriptRuntime::RuntimeResolveNativeBinding(c.signature)));
        std::string message;
        bool raised = false;
        // Starts as true so that the false expected for "no key" has to come from the native.
        bool result = true;
        try
        {
            result = native(c.argument);
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            // An exception of another type leaves this false while its message is still recorded,
            // so a failure shows what was raised instead.
            raised = exception.Is<System::ArgumentException>();
            message = exception.Get()->GetMessage()->ToUtf8();
        }
        if (c.message == nullptr)
        {
            EXPECT_FALSE(raised);
            EXPECT_FALSE(result);
        }
        else
        {
            EXPECT_TRUE(raised);
            EXPECT_EQ(message, c.message);
        }
    }
}

namespace ScriptBindingListTests
{
// This function and the next return different numbers, so the result of a call tells which one the
// caller is holding.
int32_t FirstCachedNative()
{
    return 1;
}
int32_t SecondCachedNative()
{
    return 2;
}
} // namespace ScriptBindingListTests

// Script-side code resolves a native once: a later registration under the name does not reach a
// caller that already resolved it, and a name with no native raises until one is registered.
TEST(InternalCall, ResolvesOnceAndKeepsTheFunctionWhenCalledAgain)
{
    using namespace ScriptBindingListTests;
    // Holds the name with a parameter list, while the registrations below use the bare name; they
    // meet because the list is ignored. The name must have no native before this point, or the
    // first Get would not raise.
    static ScriptRuntime::InternalCall<int32_t()> s_Call("QuarnTests.Cached::Call(System.Int32)");
    std::string message;
    bool raised = false;
    try
    {
        s_Call.Get();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        raised = exception.Is<System::MissingMethodException>();
    }
    EXPECT_TRUE(raised);

    ScriptingRegisterBinding("QuarnTests.Cached::Call", reinterpret_cast<const void*>(&FirstCachedNative));
    // The failed Get above was not remembered: the same object looks the name up again and now
    // finds the first native.
    EXPECT_EQ(s_Call.Get()(), 1);
    ScriptingRegisterBinding("QuarnTests.Cached::Call", reinterpret_cast<const void*>(&SecondCachedNative));
    // The runtime's entry is the second native by now, which would give 2. Still getting 1 shows
    // that Get returns the pointer it kept and does not look again.
    EXPECT_EQ(s_Call.Get()(), 1);
}

TEST(RectTransformBindings, ScriptCallsReachTheRectTransformWhenItsWrapperIsPassed)
{
    const char* const components[] = {"RectTransform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents("Laid out", true, 0, components);
    // The static_cast checks nothing by itself; the type test two lines below confirms it before
    // the pointer is used as a rectangle transform.
    RectTransform* rect = static_cast<RectTransform*>(gameObject.QueryTransform());
    ASSERT_NE(rect, nullptr);
    ASSERT_TRUE(rect->Is<RectTransform>());
    ScriptRuntime::Ref<QuarnEngine::Object> wrapper = ScriptRuntime::New<QuarnEngine::Object>();
    ScriptingObjectWithIntPtrField<RectTransform>(wrapper.Get()).SetPtr(rect);

    auto* setSize = reinterpret_cast<ScriptBindingTypes::QuarnEngine_RectTransform__set_sizeDelta_Injected*>(
        const_cast<void*>(ScriptRuntime::RuntimeResolveNativeBinding(
            "QuarnEngine.RectTransform::set_sizeDelta_Injected(QuarnEngine.Vector2&)")));
    auto* getRect = reinterpret_cast<ScriptBindingTypes::QuarnEngine_RectTransform__get_rect_Injected*>(
        const_cast<void*>(ScriptRuntime::RuntimeResolveNativeBinding("QuarnEngine.RectTransform::get_rect_Injected")));
    const Vector2f size(40.0f, 20.0f);
    setSize(wrapper.Get(), &size);
    // Reading the native object directly checks the setter alone; the rectangle read afterwards
    // then checks the getter. With no parent, the rectangle's width and height come out as the 40
    // by 20 that was set.
    EXPECT_EQ(rect->GetSizeDelta(), size);
    Rectf read;
    getRect(wrapper.Get(), &read);
    EXPECT_FLOAT_EQ(read.width, 40.0f);
    EXPECT_FLOAT_EQ(read.height, 20.0f);

    // A plain test has no TearDown, so it follows the fixture's order by hand: clear the wrapper,
    // then destroy the object.
    ScriptingObjectWithIntPtrField<RectTransform>(wrapper.Get()).SetPtr(nullptr);
    DestroyObjectHighLevel(&gameObject);
}

namespace ScriptBindingListTests
{
// A manager created into its slot of the manager table for one test.
template <class T> T* MakeManager(int32_t slot)
{
    // The manager is reset and awakened before it goes into its slot, so code that looks it up
    // there finds it ready for use. The caller has to destroy it.
    T* manager = Object::Produce<T>(0, kMemBaseObject, ObjectCreationMode::Default);
    manager->Reset();
    manager->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(slot, manager);
    return manager;
}

// For natives that take no wrapper: they act on a manager found through its slot, so both managers
// must exist before such a native is called. TearDown destroys them in the reverse order of
// creation.
class ManagerBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Time = MakeManager<TimeManager>(kTimeManagerSlot);
        m_Input = MakeManager<InputManager>(kInputManagerSlot);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Input);
        DestroySingleObject(m_Time);
    }
    template <class FunctionType> static FunctionType* Resolve(const char* signature)
    {
        return reinterpret_cast<FunctionType*>(
            const_cast<void*>(ScriptRuntime::RuntimeResolveNativeBinding(signature)));
    }

    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};
} // namespace ScriptBindingListTests

using ScriptBindingListTests::ManagerBindingTest;

TEST_F(ManagerBindingTest, TimeNativesReadAndSetTheTimeManagerWhenCalled)
{
    auto* setTimeScale =
        Resolve<ScriptBindingTypes::QuarnEngine_Time__set_timeScale>("QuarnEngine.Time::set_timeScale");
    auto* getTimeScale =
        Resolve<ScriptBindingTypes::QuarnEngine_Time__get_timeScale>("QuarnEngine.Time::get_timeScale");
    auto* frameCount =
        Resolve<ScriptBindingTypes::QuarnEngine_Time__get_frameCount>("QuarnEngine.Time::get_frameCount");
    auto* fixedDeltaTime =
        Resolve<ScriptBindingTypes::QuarnEngine_Time__get_fixedDeltaTime>("QuarnEngine.Time::get_fixedDeltaTime");
    setTimeScale(2.5f);
    EXPECT_FLOAT_EQ(getTimeScale(), 2.5f);
    {
        LogCapture capture;
        setTimeScale(-1.0f); // refused and logged by the time manager; the scale is kept
        EXPECT_FLOAT_EQ(getTimeScale(), 2.5f);
        // The capture lives in its own block, so the entry can come only from the refused call,
        // and the capture ends before the remaining checks.
        EXPECT_FALSE(capture.GetEntries().empty());
    }
    // Compared with the manager's own values instead of fixed numbers, so the test holds whatever
    // defaults the manager starts with.
    EXPECT_EQ(frameCount(), m_Time->GetFrameCount());
    EXPECT_FLOAT_EQ(fixedDeltaTime(), m_Time->GetFixedDeltaTime());
}

TEST_F(ManagerBindingTest, InputNativesReachTheInputManagerWhenCalled)
{
    auto* getKey = Resolve<ScriptBindingTypes::QuarnEngine_Input__GetKeyInt>("QuarnEngine.Input::GetKeyInt");
    auto* getAxis = Resolve<ScriptBindingTypes::QuarnEngine_Input__GetAxis>("QuarnEngine.Input::GetAxis");
    auto* quit = Resolve<ScriptBindingTypes::QuarnEngine_Application__Quit>("QuarnEngine.Application::Quit");
    constexpr int32_t kSpace = 32;
    // Read once before the key is pressed, so that the true after SetKeyState must come from that
    // change in the manager.
    EXPECT_FALSE(getKey(kSpace));
    m_Input->SetKeyState(kSpace, true);
    EXPECT_TRUE(getKey(kSpace));

    // A name no axis has is no error: it reads 0. Only a null name is refused.
    EXPECT_EQ(getAxis(ScriptingStringNew("No such axis")), 0.0f);
    bool raised = false;
    try
    {
        getAxis(nullptr);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        raised = exception.Is<System::ArgumentNullException>();
    }
    EXPECT_TRUE(raised);

    // Quit does not end the process here: it leaves a request and the exit code on the input
    // manager, which is why the test can go on and read them.
    quit(3);
    EXPECT_TRUE(m_Input->IsQuitRequested());
    EXPECT_EQ(m_Input->GetExitCode(), 3);
    m_Input->ClearQuitRequest();
}

namespace ScriptBindingListTests
{
// The same lookup and unchecked cast as the fixtures' Resolve, for tests that use no fixture.
template <class FunctionType> FunctionType* ResolveNative(const char* name)
{
    return reinterpret_cast<FunctionType*>(const_cast<void*>(ScriptRuntime::RuntimeResolveNativeBinding(name)));
}

// Expects unit quaternions, where the dot product is the cosine of half the angle between the
// rotations. The tolerance of 1e-5 therefore allows about 0.5 degrees: half the angle is
// sqrt(2e-5), or 0.0045 radians.
bool Near(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are the same rotation.
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) < 1e-5f;
}

bool Near(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return CompareApproximately(a, b, 1e-5f);
}
} // namespace ScriptBindingListTests

TEST(MathBindings, QuaternionNativesGiveRotationsWhenCalledFromScript)
{
    using namespace ScriptBindingListTests;
    using namespace ScriptBindingTypes;
    auto* inverse = ResolveNative<QuarnEngine_Quaternion__Inverse_Injected>("QuarnEngine.Quaternion::Inverse_Injected");
    auto* slerp = ResolveNative<QuarnEngine_Quaternion__Slerp_Injected>("QuarnEngine.Quaternion::Slerp_Injected");
    auto* lookRotation =
        ResolveNative<QuarnEngine_Quaternion__LookRotation_Injected>("QuarnEngine.Quaternion::LookRotation_Injected");
    auto* fromTo = ResolveNative<QuarnEngine_Quaternion__FromToRotation_Injected>(
        "QuarnEngine.Quaternion::FromToRotation_Injected");

    const Vector3f x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f), zero(0.0f, 0.0f, 0.0f);
    Quaternionf quarterTurn, inverted, result;
    // Turning x onto y is 90 degrees about z. It serves as a rotation clearly different from
    // identity in all the checks below.
    fromTo(&x, &y, &quarterTurn);
    inverse(&quarterTurn, &inverted);
    EXPECT_TRUE(Near(quarterTurn * inverted, Quaternionf::Identity()));

    const Quaternionf identity = Quaternionf::Identity();
    struct SlerpCase
    {
        float t;
        const Quaternionf* expected;
    };
    // The values outside the range must give the same ends as 0 and 1: -1 stops at identity and 2
    // at the quarter turn.
    const SlerpCase slerps[] = {{-1.0f, &identity}, {0.0f, &identity}, {1.0f, &quarterTurn}, {2.0f, &quarterTurn}};
    for (const SlerpCase& c : slerps)
    {
        SCOPED_TRACE(c.t); // t is clamped to 0..1
        slerp(&identity, &quarterTurn, c.t, &result);
        EXPECT_TRUE(Near(result, *c.expected));
    }

    // Looking along z with y up is the unrotated pose, so the answer is identity.
    lookRotation(&z, &y, &result);
    EXPECT_TRUE(Near(result, identity));
    // The call above left identity in result, so a native that wrote nothing would pass the next
    // check. The quarter turn makes sure that identity has to be written.
    result = quarterTurn;
    lookRotation(&zero, &y, &result); // no direction: identity rather than what was there
    EXPECT_TRUE(Near(result, identity));
}

TEST(MathBindings, MatrixNativesInvertAndBuildMatricesWhenCalledFromScript)
{
    using namespace ScriptBindingListTests;
    using namespace ScriptBindingTypes;
    auto* trs = ResolveNative<QuarnEngine_Matrix4x4__TRS_Injected>("QuarnEngine.Matrix4x4::TRS_Injected");
    auto* inverse = ResolveNative<QuarnEngine_Matrix4x4__Inverse_Injected>("QuarnEngine.Matrix4x4::Inverse_Injected");
    auto* transpose =
        ResolveNative<QuarnEngine_Matrix4x4__Transpose_Injected>("QuarnEngine.Matrix4x4::Transpose_Injected");

    const Vector3f position(1.0f, 2.0f, 3.0f), scale(2.0f, 2.0f, 2.0f);
    const Quaternionf rotation = Quaternionf::Identity();
    Matrix4x4f placed, inverted, product, transposed, twice;
    trs(&position, &rotation, &scale, &placed);
    // Get takes row, then column: the translation sits in the last column, so (0, 3) is position
    // x. With no rotation the diagonal holds the scale, so (1, 1) is 2.
    EXPECT_FLOAT_EQ(placed.Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(placed.Get(1, 1), 2.0f);
    inverse(&placed, &inverted);
    // The inverse has 0.5 on the diagonal and -0.5 at (0, 3), so the product there is 2 * -0.5 + 1
    // = 0, as identity needs.
    MultiplyMatrices4x4(placed, inverted, &product);
    EXPECT_TRUE(Near(product, Matrix4x4f::Identity));

    transpose(&placed, &transposed);
    // The translation x has moved from (0, 3) to (3, 0). Transposing twice must then give back the
    // starting matrix.
    EXPECT_FLOAT_EQ(transposed.Get(3, 0), 1.0f);
    transpose(&transposed, &twice);
    EXPECT_TRUE(Near(twice, placed));

    Matrix4x4f singular;
    singular.SetZero();
    // The output still holds the inverse from above, so the zeros expected below must be written
    // by this call.
    inverse(&singular, &inverted);
    Matrix4x4f zero;
    zero.SetZero();
    EXPECT_TRUE(Near(inverted, zero)); // no inverse: the zero matrix
}
