// The canvas UI's frame as the canvas manager drives it: the will-render subscribers of Canvas, and the
// canvas element rebuild registry under them, rebuilding what was queued phase by phase with the
// clippers between the stages; and the UI behaviour base's two queries.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace CanvasUpdateRegistryTests
{
using CanvasUpdateTestScripts::CallLog;
using CanvasUpdateTestScripts::RecordingClipper;
using CanvasUpdateTestScripts::RecordingElement;
using QuarnEngine::Canvas;
using QuarnEngine::UI::CanvasUpdate;
using QuarnEngine::UI::CanvasUpdateRegistry;
using QuarnEngine::UI::ClipperRegistry;
using QuarnEngine::UI::ICanvasElement;
using QuarnEngine::UI::IClipper;
using ScriptRuntime::Ref;
using Calls = std::vector<std::string>;

// The pointer converts to the interface base, so two references made here for one element name the
// same object. The duplicate-registration tests depend on that.
Ref<ICanvasElement> AsElement(const Ref<RecordingElement>& element)
{
    return Ref<ICanvasElement>(element.Get());
}

// The canvas manager's call: by name, through the engine's script invocation, which logs what escapes.
void SendAsTheCanvasManager()
{
    // The method is looked up by assembly, namespace, class and name, so renaming any of the four
    // breaks this helper while direct calls to Canvas keep compiling.
    ScriptingInvocation invocation("QuarnEngine.UIModule.dll", "QuarnEngine", "Canvas", "SendWillRenderCanvases");
    // A failed ASSERT returns from this helper alone; the calling test carries on and then fails
    // on its call log.
    ASSERT_NE(invocation.GetMethod(), nullptr);
    ScriptingExceptionPtr exception = nullptr;
    // The exception lands in the local variable and goes no further, so a test proves a failure
    // through the captured log, not by catching it.
    invocation.Invoke(&exception);
}

// Fixture that keeps a record of what a test hooks into static state. Subscribers, clippers and
// the call log outlive a single test, so TearDown has to undo them or they would show up in the
// next one.
class CanvasUpdateTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The registry instance is requested before a test adds its own subscribers. The tests
        // never run the update directly; they reach it by sending the will-render event.
        CanvasUpdateRegistry::get_instance();
        CallLog().clear();
    }
    void TearDown() override
    {
        // The list holds one entry per Subscribe call. Since a removal takes away one occurrence,
        // a delegate that was added twice is also removed twice here.
        for (const Ref<Canvas::WillRenderCanvases>& subscriber : m_Subscribed)
            Canvas::remove_willRenderCanvases(subscriber);
        // This covers clippers a test created but never registered, so Unregister is also called
        // for those.
        for (const Ref<RecordingClipper>& clipper : m_Clippers)
            ClipperRegistry::Unregister(Ref<IClipper>(clipper.Get()));
        // With the test's subscribers and clippers gone, one more update works off elements that a
        // test left queued. It must come before the base TearDown, while the test's objects still
        // exist; what it logs is thrown away on the next line.
        Canvas::SendWillRenderCanvases();
        CallLog().clear();
        ScriptAPIFixture::TearDown();
    }

    // A rectangle with a recording element named label, under the parent's object when one is given.
    Ref<RecordingElement> Element(const char* label, const Ref<RecordingElement>& parent = {})
    {
        ::Transform* parentTransform = parent ? NativeTransformOf(parent) : nullptr;
        ::GameObject& gameObject = MakeGameObject(label, parentTransform, true);
        // The label is still empty while the component is being added. Hooks that run at that
        // moment log nothing, because m_RecordHooks starts out false.
        Ref<RecordingElement> element = WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<RecordingElement>();
        element->m_Label = label;
        return element;
    }
    Ref<RecordingClipper> Clipper(const char* label)
    {
        Ref<RecordingClipper> clipper = ScriptRuntime::New<RecordingClipper>();
        clipper->m_Label = label;
        // Creating a clipper does not register it. The test calls ClipperRegistry::Register
        // itself, and this list is there for the cleanup.
        m_Clippers.push_back(clipper);
        return clipper;
    }
    // Tests should subscribe through this helper rather than through Canvas, since TearDown
    // removes just the delegates recorded here.
    void Subscribe(const Ref<Canvas::WillRenderCanvases>& subscriber)
    {
        Canvas::add_willRenderCanvases(subscriber);
        m_Subscribed.push_back(subscriber);
    }
    // Counts captured log entries whose message contains the text, whatever their severity, and
    // counts an entry once even if the text occurs in it twice. Callers therefore pass something
    // distinctive, such as the label "Refused Graphic" instead of "G".
    int ErrorsContaining(const char* text)
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (entry.message.find(text) != core::string::npos)
                ++count;
        return count;
    }
    static ::Transform* NativeTransformOf(const Ref<RecordingElement>& element);

    std::vector<Ref<Canvas::WillRenderCanvases>> m_Subscribed;
    std::vector<Ref<RecordingClipper>> m_Clippers;
};

::Transform* CanvasUpdateTest::NativeTransformOf(const Ref<RecordingElement>& element)
{
    // The script transform is a wrapper and its cached pointer is the native object behind it. The
    // cast is unchecked and the element is dereferenced, so the element must not be null; Element
    // tests its parent before calling this.
    return static_cast<::Transform*>(element->get_transform()->GetCachedPtr());
}

// Builds the log lines RecordingElement writes for the given phase numbers: "A" with {0, 1, 2}
// gives "A:Rebuild0", "A:Rebuild1", "A:Rebuild2". In these tests 0 to 2 belong to the layout
// stage, 3 and 4 to the graphic stage.
Calls Rebuilds(const char* label, std::initializer_list<int> phases)
{
    Calls calls;
    for (int phase : phases)
        calls.push_back(std::string(label) + ":Rebuild" + std::to_string(phase));
    return calls;
}

// Appends the parts in the order given, so an expected log reads as a sequence of stages. A single
// call is passed as a one-string list.
Calls Join(std::initializer_list<Calls> parts)
{
    Calls joined;
    for (const Calls& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Subscribers that write their name to the call log; the same name gives an equal delegate.
void First()
{
    CallLog().push_back("First");
}
void Second()
{
    CallLog().push_back("Second");
}

TEST_F(CanvasUpdateTest, SubscribersRunInSubscriptionOrderWhenTheCanvasesWillRender)
{
    // Both delegates are made once and shared by the rows, so a row that left a subscription
    // behind would disturb the rows after it.
    Ref<Canvas::WillRenderCanvases> first = Canvas::WillRenderCanvases::Static<&First>();
    Ref<Canvas::WillRenderCanvases> second = Canvas::WillRenderCanvases::Static<&Second>();
    struct Case
    {
        const char* name;
        std::vector<Ref<Canvas::WillRenderCanvases>> add;
        std::vector<Ref<Canvas::WillRenderCanvases>> remove;
        Calls expected;
    };
    // The last two rows pin down removal: it takes away one occurrence and not all equal ones, and
    // removing a delegate that is not in the list changes nothing.
    const Case cases[] = {
        {"no subscriber", {}, {}, {}},
        {"two in order", {second, first}, {}, {"Second", "First"}},
        {"one added twice", {first, first}, {}, {"First", "First"}},
        {"added twice, removed once", {first, first}, {first}, {"First"}},
        {"removing one never added", {first}, {second}, {"First"}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        for (const auto& subscriber : row.add)
            Subscribe(subscriber);
        for (const auto& subscriber : row.remove)
            Canvas::remove_willRenderCanvases(subscriber);
        CallLog().clear();
        SendAsTheCanvasManager();
        EXPECT_EQ(CallLog(), row.expected);
        // Removes once per add, even where the row has already removed one. In "added twice,
        // removed once" a single subscription is left, so the second removal here finds nothing
        // and must be harmless.
        for (const auto& subscriber : row.add)
            Canvas::remove_willRenderCanvases(subscriber);
        CallLog().clear();
        // An empty log after another send shows that the row's subscriptions are gone, which the
        // next row relies on.
        Canvas::SendWillRenderCanvases();
        EXPECT_TRUE(CallLog().empty()) << "every subscription of the row is gone";
    }
    // The rows have already undone their own subscriptions, so TearDown is left with nothing to
    // remove.
    m_Subscribed.clear();
}

TEST_F(CanvasUpdateTest, ThrowingSubscriberStopsTheLaterOnesForThatFrameWhenTheManagerCalls)
{
    Subscribe(Canvas::WillRenderCanvases::Static<&First>());
    // The lambda has no captures, and a static can be used inside it without one. The static keeps
    // its value when the test is run again in the same process, hence the reset below.
    static bool s_Thrown = false;
    s_Thrown = false;
    Subscribe(Canvas::WillRenderCanvases::FromLambda([] {
        // Logged before the throw, so "Thrower" appears in both frames and shows how far the first
        // one got.
        CallLog().push_back("Thrower");
        if (!s_Thrown)
        {
            s_Thrown = true;
            ScriptRuntime::ThrowInvalidOperation("the subscriber failed this frame");
        }
    }));
    Subscribe(Canvas::WillRenderCanvases::Static<&Second>());

    SendAsTheCanvasManager();
    // "Second" is missing because the exception leaves the send before the third subscriber is
    // called.
    EXPECT_EQ(CallLog(), (Calls{"First", "Thrower"}));
    bool logged = false;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (entry.message.find("the subscriber failed this frame") != core::string::npos)
        {
            logged = true;
            // The logged stack trace has to name the script method that was running, not just
            // carry the message.
            EXPECT_NE(entry.stackTrace.find("SendWillRenderCanvases"), core::string::npos) << entry.stackTrace.c_str();
        }
    // Without this flag the loop would pass when no entry matched, because its own check would
    // never run.
    EXPECT_TRUE(logged);

    CallLog().clear();
    SendAsTheCanvasManager();
    // The failure cost one frame and no subscription: the second send reaches all three, as
    // s_Thrown is now true.
    EXPECT_EQ(CallLog(), (Calls{"First", "Thrower", "Second"}));
}

TEST_F(CanvasUpdateTest, ElementQueuedTwiceIsRebuiltOncePerPhaseWhenTheUpdateRuns)
{
    Ref<RecordingElement> a = Element("A");
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(AsElement(a)));
    // The element is already in the layout queue, so the call reports false. The variant without a
    // result on the next line must ignore the duplicate too.
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(AsElement(a)));
    CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(a));
    Canvas::SendWillRenderCanvases();
    // Three registrations give four log lines: one rebuild for each of the phases 0, 1 and 2, then
    // one completion.
    EXPECT_EQ(CallLog(), Join({Rebuilds("A", {0, 1, 2}), {"A:LayoutComplete"}}));

    // Both queues are empty after the update: nothing runs again, and the element is taken anew.
    CallLog().clear();
    Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(CallLog().empty());
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(AsElement(a)));
    // Layout and graphic queues are separate, so an element waiting in one is still accepted by
    // the other.
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForGraphicRebuild(AsElement(a)));
    Canvas::SendWillRenderCanvases();
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
}

TEST_F(CanvasUpdateTest, LayoutRunsRootFirstWhenNestedRectanglesQueueInAnotherOrder)
{
    Ref<RecordingElement> a = Element("A");
    Ref<RecordingElement> b = Element("B", a);
    Ref<RecordingElement> c = Element("C", b);
    // Queued as C, A, B, which is neither root first nor leaf first, so the expected order can't
    // come from the order of registration.
    for (const Ref<RecordingElement>& element : {c, a, b})
        CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(element));
    Canvas::SendWillRenderCanvases();
    // Phases are the outer loop and elements the inner one, so the first three entries are phase 0
    // for the three elements. The log must hold at least three entries for this range to be valid.
    const Calls phase0(CallLog().begin(), CallLog().begin() + 3);
    EXPECT_EQ(phase0, (Calls{"A:Rebuild0", "B:Rebuild0", "C:Rebuild0"}));
    // Three elements times three rebuilds and one completion makes 12.
    EXPECT_EQ(CallLog().size(), 12u) << "three phases and a completion each";
}

TEST_F(CanvasUpdateTest, ElementsQueuedDuringTheUpdateJoinItWhenRegisteredFromARebuild)
{
    Ref<RecordingElement> a = Element("A");
    Ref<RecordingElement> late = Element("Late");
    Ref<RecordingElement> graphic = Element("G");
    a->m_OnRebuild = [&](CanvasUpdate phase) {
        // Registers while the registry is working through phase 0. The new element still gets its
        // Rebuild0 in that phase, right after A's.
        if (phase == CanvasUpdate::Prelayout)
            CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(late));
        if (phase == CanvasUpdate::Layout)
        {
            // Accepted because the graphic stage has not begun yet; the graphic is then rebuilt in
            // this same update, in phases 3 and 4.
            EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForGraphicRebuild(AsElement(graphic)));
        }
    };
    CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(a));
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(CallLog(), (Calls{"A:Rebuild0", "Late:Rebuild0", "A:Rebuild1", "Late:Rebuild1", "A:Rebuild2",
                                "Late:Rebuild2", "A:LayoutComplete", "Late:LayoutComplete", "G:Rebuild3",
                                "G:Rebuild4", "G:GraphicUpdateComplete"}));
}

TEST_F(CanvasUpdateTest, GraphicRegistrationIsRefusedWhenTheGraphicStageRuns)
{
    Ref<RecordingElement> graphic = Element("Refused Graphic");
    graphic->m_OnRebuild = [&](CanvasUpdate phase) {
        if (phase == CanvasUpdate::PreRender)
        {
            // PreRender is phase 3, the first of the graphic stage, when the graphic queue takes
            // no more entries. The call returns false and logs an error naming the element.
            EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterForGraphicRebuild(AsElement(graphic)));
        }
    };
    CanvasUpdateRegistry::RegisterForGraphicRebuild(AsElement(graphic));
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(CallLog(), Join({Rebuilds("Refused Graphic", {3, 4}), {"Refused Graphic:GraphicUpdateComplete"}}));
    // One attempt gives one error, because the callback does nothing in phase 4.
    EXPECT_EQ(ErrorsContaining("Refused Graphic"), 1);

    CallLog().clear();
    Canvas::SendWillRenderCanvases();
    EXPECT_TRUE(CallLog().empty()) << "not queued for the next frame either";
}

TEST_F(CanvasUpdateTest, UnregisteringKeepsTheLayoutEntryWhenTheLayoutStageRuns)
{
    Ref<RecordingElement> a = Element("Leaving Element");
    // The element is in both queues when it unregisters itself during phase 0, and the two queues
    // react differently.
    a->m_OnRebuild = [&](CanvasUpdate phase) {
        if (phase == CanvasUpdate::Prelayout)
            CanvasUpdateRegistry::UnregisterForRebuild(AsElement(a));
    };
    CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(a));
    CanvasUpdateRegistry::RegisterForGraphicRebuild(AsElement(a));
    Canvas::SendWillRenderCanvases();
    // Leaving the graphic queue succeeds at once, so GraphicUpdateComplete comes right after
    // Rebuild0 and phases 3 and 4 never reach the element. Leaving the layout queue is refused, so
    // phases 1 and 2 and the layout completion still follow.
    EXPECT_EQ(CallLog(), (Calls{"Leaving Element:Rebuild0", "Leaving Element:GraphicUpdateComplete",
                                "Leaving Element:Rebuild1", "Leaving Element:Rebuild2",
                                "Leaving Element:LayoutComplete"}));
    EXPECT_EQ(ErrorsContaining("Leaving Element"), 1);
}

TEST_F(CanvasUpdateTest, UnregisteringAnElementNotQueuedStillCompletesBothStages)
{
    Ref<RecordingElement> a = Element("A");
    CanvasUpdateRegistry::UnregisterForRebuild(AsElement(a));
    // The completions are called straight from the unregister call, with no update sent and
    // without regard to whether the element was queued.
    EXPECT_EQ(CallLog(), (Calls{"A:LayoutComplete", "A:GraphicUpdateComplete"}));
}

TEST_F(CanvasUpdateTest, ThrowingElementGetsTheLaterPhasesWhenItsFirstRebuildThrows)
{
    Ref<RecordingElement> a = Element("A");
    a->m_OnRebuild = [](CanvasUpdate phase) {
        // Throws in phase 0 alone. RecordingElement logs a call before it runs the callback, so
        // "A:Rebuild0" is in the log all the same.
        if (phase == CanvasUpdate::Prelayout)
            ScriptRuntime::ThrowInvalidOperation("the layout element failed");
    };
    CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(a));
    // Called directly and not through the script invocation, so the update itself has to catch the
    // exception and log it; otherwise it would escape into the test.
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(CallLog(), Join({Rebuilds("A", {0, 1, 2}), {"A:LayoutComplete"}}));
    EXPECT_EQ(ErrorsContaining("the layout element failed"), 1);
}

TEST_F(CanvasUpdateTest, DestroyedElementIsDroppedWithItsCompletionWhenTheUpdateRuns)
{
    Ref<RecordingElement> a = Element("A");
    CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(a));
    CanvasUpdateRegistry::RegisterForGraphicRebuild(AsElement(a));
    // This destroys the component while the local reference keeps its script object alive, which
    // is how the registry can still call it afterwards.
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(a.Get()), false);
    Canvas::SendWillRenderCanvases();
    // No Rebuild line appears, yet both completions arrive, one for each queue the element was in.
    EXPECT_EQ(CallLog(), (Calls{"A:LayoutComplete", "A:GraphicUpdateComplete"}));
}

TEST_F(CanvasUpdateTest, ClippersRunOnceEachBetweenTheStagesWhenTheUpdateRuns)
{
    Ref<RecordingClipper> first = Clipper("Mask1");
    Ref<RecordingClipper> second = Clipper("Mask2");
    ClipperRegistry::Register(Ref<IClipper>(first.Get()));
    ClipperRegistry::Register(Ref<IClipper>(second.Get()));
    // A repeated clipper and a null one are both ignored: four Register calls lead to two
    // clippings.
    ClipperRegistry::Register(Ref<IClipper>(first.Get()));
    ClipperRegistry::Register(Ref<IClipper>());
    Ref<RecordingElement> layout = Element("L");
    Ref<RecordingElement> graphic = Element("G");
    CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(layout));
    CanvasUpdateRegistry::RegisterForGraphicRebuild(AsElement(graphic));
    Canvas::SendWillRenderCanvases();
    // Clipping comes after the layout completions and before phase 3, so clippers see the finished
    // layout and graphics are rebuilt after clipping.
    EXPECT_EQ(CallLog(), Join({Rebuilds("L", {0, 1, 2}), {"L:LayoutComplete", "Mask1:PerformClipping", "Mask2:PerformClipping"},
                               Rebuilds("G", {3, 4}), {"G:GraphicUpdateComplete"}}));
}

TEST_F(CanvasUpdateTest, RegisteredElementIsRebuiltOncePerFrameWhenTheManagerCallsEachFrame)
{
    Ref<RecordingElement> graphic = Element("G");
    CanvasUpdateRegistry::RegisterForGraphicRebuild(AsElement(graphic));
    CanvasUpdateRegistry::RegisterForGraphicRebuild(AsElement(graphic));
    SendAsTheCanvasManager();
    SendAsTheCanvasManager();
    const Calls once = Join({Rebuilds("G", {3, 4}), {"G:GraphicUpdateComplete"}});
    // The log is not cleared between the two sends, so a match with a single run shows that the
    // second frame did nothing.
    EXPECT_EQ(CallLog(), once);
    CanvasUpdateRegistry::RegisterForGraphicRebuild(AsElement(graphic));
    SendAsTheCanvasManager();
    // A new registration after the update is taken again, and the log now holds the same sequence
    // twice.
    EXPECT_EQ(CallLog(), Join({once, once}));
}

TEST_F(CanvasUpdateTest, StagesAreOverWhenACompletionCallThrows)
{
    Ref<RecordingElement> a = Element("A");
    bool throwing = true;
    // The callback reads the flag by reference, so the test can switch the failure off for the
    // second frame.
    a->m_OnLayoutComplete = [&] {
        if (throwing)
            ScriptRuntime::ThrowInvalidOperation("the completion failed");
    };
    Ref<RecordingElement> graphic = Element("Late Graphic");
    CanvasUpdateRegistry::RegisterForLayoutRebuild(AsElement(a));
    SendAsTheCanvasManager();
    EXPECT_EQ(ErrorsContaining("the completion failed"), 1);
    // Both stage flags must be reset even though the exception cut the update short. A flag left
    // set would make later registrations be refused.
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());

    // Between frames nothing is refused: the graphic joins the next update.
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForGraphicRebuild(AsElement(graphic)));
    // A refusal would have logged an error with this label, as the graphic stage test shows.
    EXPECT_EQ(ErrorsContaining("Late Graphic"), 0);
    throwing = false;
    CallLog().clear();
    SendAsTheCanvasManager();
    // A was not registered a second time, yet it is rebuilt again: its throwing completion left it
    // in the layout queue. The graphic registered between the frames follows in the same update.
    EXPECT_EQ(CallLog(), Join({Rebuilds("A", {0, 1, 2}), {"A:LayoutComplete"}, Rebuilds("Late Graphic", {3, 4}),
                               {"Late Graphic:GraphicUpdateComplete"}}));
}

using UIBehaviourTest = CanvasUpdateTest;

TEST_F(UIBehaviourTest, IsActiveIsFalseWhenTheObjectIsInactiveAndTheComponentEnabled)
{
    Ref<RecordingElement> element = Element("A");
    EXPECT_TRUE(element->IsActive());
    element->get_gameObject()->SetActive(false);
    // Deactivating the object leaves the component's own enabled flag as it was, so IsActive has
    // to look at both.
    EXPECT_TRUE(element->get_enabled());
    EXPECT_FALSE(element->IsActive());
    // The object is made active again first, so the disabled component is the sole reason for the
    // last false.
    element->get_gameObject()->SetActive(true);
    element->set_enabled(false);
    EXPECT_FALSE(element->IsActive());
}

TEST_F(UIBehaviourTest, HooksRunWhenTheirMessagesReachTheComponent)
{
    Ref<RecordingElement> element = Element("A");
    // Switched on after the element exists, so hooks from its creation stay out of the log.
    element->m_RecordHooks = true;
    CallLog().clear();
    for (const char* message : {"OnBeforeTransformParentChanged", "OnTransformParentChanged", "OnRectTransformDimensionsChange"})
        element->get_gameObject()->SendMessage(System::String::FromUtf8(message));
    // These two hooks are triggered by changing the enabled state, while the three above are sent
    // as messages by name.
    element->set_enabled(false);
    element->set_enabled(true);
    EXPECT_EQ(CallLog(), (Calls{"A:OnBeforeTransformParentChanged", "A:OnTransformParentChanged",
                                "A:OnRectTransformDimensionsChange", "A:OnDisable", "A:OnEnable"}));
}

// Sent by the transform hierarchy itself, not by name: a reparenting and a rectangle's new size.
TEST_F(UIBehaviourTest, HooksRunWhenTheEngineMovesOrResizesTheComponentsRectangle)
{
    Ref<RecordingElement> first = Element("First");
    Ref<RecordingElement> second = Element("Second");
    Ref<RecordingElement> element = Element("A", first);
    element->m_RecordHooks = true;
    CallLog().clear();
    ASSERT_TRUE(NativeTransformOf(element)->SetParent(NativeTransformOf(second)));
    // The move gives the "before" hook and then the "after" hook, and no dimensions change along
    // with them.
    EXPECT_EQ(CallLog(), (Calls{"A:OnBeforeTransformParentChanged", "A:OnTransformParentChanged"}));
    CallLog().clear();
    ::RectTransform* rect = DynamicObjectCast<::RectTransform>(NativeTransformOf(element));
    ASSERT_NE(rect, nullptr);
    // The size must differ from the one the rectangle already has for the hook to be expected.
    rect->SetSizeDelta(Vector2f(40.0f, 30.0f));
    EXPECT_EQ(CallLog(), (Calls{"A:OnRectTransformDimensionsChange"}));
}

TEST_F(UIBehaviourTest, IsDestroyedIsTrueWhenTheComponentIsDestroyedButStillReferenced)
{
    Ref<RecordingElement> element = Element("A");
    EXPECT_FALSE(element->IsDestroyed());
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(element.Get()), false);
    // The reference still points to a live script object after the component is destroyed, so a
    // null check on it can't replace IsDestroyed.
    EXPECT_FALSE(element.IsNull());
    EXPECT_TRUE(element->IsDestroyed());
}
} // namespace CanvasUpdateRegistryTests

namespace CanvasUpdateRegistryTests
{
// Every change of a canvas's size or units reaches each UI behaviour below it exactly once.
TEST_F(UIBehaviourTest, EachCanvasSizeChangeTellsEveryElementBelowOnce)
{
    Ref<RecordingElement> root = Element("Root");
    Ref<RecordingElement> leaf = Element("Leaf", root);
    // The canvas sits on the root element's own object, so "below" includes that object as well as
    // its child.
    Ref<Canvas> canvas = root->get_gameObject()->AddComponent<Canvas>();
    canvas->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    Ref<QuarnEngine::Camera> first = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("First"))->AddComponent<QuarnEngine::Camera>();
    Ref<QuarnEngine::Camera> second = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Second"))->AddComponent<QuarnEngine::Camera>();
    // Recording starts after the canvas has its mode and the cameras exist, so the setup steps are
    // not counted.
    root->m_RecordHooks = true;
    leaf->m_RecordHooks = true;

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int times;
    };
    // The steps build on one another and can't be reordered. A repeated value counts 0 because the
    // step before has set it, and the camera change counts 1 because the canvas is in camera mode
    // by then. NaN is ignored and leaves the factor at 2, so the following 0, raised to the
    // minimum, is a real change.
    const Step steps[] = {
        {"scale factor 2", [&] { canvas->set_scaleFactor(2.0f); }, 1},
        {"the same scale factor", [&] { canvas->set_scaleFactor(2.0f); }, 0},
        {"a NaN scale factor", [&] { canvas->set_scaleFactor(std::numeric_limits<float>::quiet_NaN()); }, 0},
        {"scale factor 0, raised to the least", [&] { canvas->set_scaleFactor(0.0f); }, 1},
        {"reference pixels per unit 50", [&] { canvas->set_referencePixelsPerUnit(50.0f); }, 1},
        {"the same reference pixels per unit", [&] { canvas->set_referencePixelsPerUnit(50.0f); }, 0},
        {"a camera for an overlay", [&] { canvas->set_worldCamera(first); }, 0},
        {"camera mode", [&] { canvas->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceCamera); }, 0},
        {"another camera for a camera canvas", [&] { canvas->set_worldCamera(second); }, 1},
        {"the same camera", [&] { canvas->set_worldCamera(second); }, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Cleared for every step, so the counts don't add up from one step to the next.
        CallLog().clear();
        step.change();
        for (const char* label : {"Root", "Leaf"})
        {
            const std::string heard = std::string(label) + ":OnRectTransformDimensionsChange";
            // Counts one exact line per label, so the order in which root and leaf are told is
            // left open.
            EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), heard), step.times) << label;
        }
    }
    // The repeated assignment told nobody, and the canvas still holds the second camera.
    EXPECT_EQ(canvas->get_worldCamera().Get(), second.Get());
}
} // namespace CanvasUpdateRegistryTests
