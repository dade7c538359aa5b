// The canvas UI's event delivery: the event records, dispatch to handler kinds along the hierarchy,
// the event system's current system, input module switching, selection and the order of ray cast hits,
// and the input module base's move directions and enter and exit events.
#include "Runtime/Export/Tests/EventTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/EventExecution.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <string>
#include <vector>

namespace EventSystemTests
{
using EventTestScripts::CallLog;
using EventTestScripts::ClickRecorder;
using EventTestScripts::FixedRaycaster;
using EventTestScripts::RecordingModule;
using EventTestScripts::SelectAnother;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::AxisEventData;
using QuarnEngine::UI::BaseEventData;
using QuarnEngine::UI::BaseInputModule;
using QuarnEngine::UI::EventExecution;
using QuarnEngine::UI::EventSystem;
using QuarnEngine::UI::IPointerClickHandler;
using QuarnEngine::UI::MoveDirection;
using QuarnEngine::UI::PointerEventData;
using QuarnEngine::UI::RaycastResult;
using QuarnEngine::UI::RaycastResults;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptObject = QuarnEngine::GameObject;

// Fixture for the event tests. The recorder scripts and modules all write to one shared call log,
// and the tests compare that log as a whole, so order and absence of calls are checked together.
// The members are public because the setup functions in the dispatch table call Recorder through
// an EventSystemTest reference, which protected access would not allow from the derived test
// class.
class EventSystemTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The log is reached through a free function and outlives a single test, so entries left
        // by an earlier test would break the exact comparisons.
        CallLog().clear();
    }

    // Goes from the script wrapper to the native object to find the parent's transform, creates
    // the child natively and hands back its script wrapper. Without a parent the object becomes a
    // root.
    Ref<ScriptObject> Make(const char* name, const Ref<ScriptObject>& parent = {})
    {
        ::Transform* under = parent ? static_cast<::GameObject*>(parent->GetCachedPtr())->QueryComponent<::Transform>() : nullptr;
        return WrapperOf<ScriptObject>(&MakeGameObject(name, under, true));
    }
    // The label is the part before the colon in the log, as in "first:Click". It can be called
    // several times for one object, which is how a case gets two handlers of one kind. With throws
    // set, the call is still logged before the exception leaves the handler.
    Ref<ClickRecorder> Recorder(const Ref<ScriptObject>& on, const char* label, bool throws = false)
    {
        Ref<ClickRecorder> recorder = on->AddComponent<ClickRecorder>();
        recorder->m_Label = label;
        recorder->m_Throws = throws;
        return recorder;
    }
};

TEST_F(EventSystemTest, ANewPointerRecordAndTheResultRecordKeepTheirRules)
{
    Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>();
    EXPECT_EQ(data->get_pointerId(), -1);
    EXPECT_TRUE(data->get_useDragThreshold());
    EXPECT_EQ(data->get_button(), PointerEventData::InputButton::Left);
    // The hovered list exists from construction, so it can be counted without a null check.
    ASSERT_TRUE(static_cast<bool>(data->hovered));
    EXPECT_EQ(data->hovered->Count(), 0);
    EXPECT_FALSE(static_cast<bool>(data->get_enterEventCamera())) << "over nothing";
    EXPECT_FALSE(data->IsPointerMoving());
    data->set_delta(Vector2{0.5f, 0.0f});
    EXPECT_TRUE(data->IsPointerMoving());

    Ref<ScriptObject> a = Make("A");
    Ref<ScriptObject> b = Make("B");
    // Setting the press moves the previous press into lastPress. The first set has only null to
    // move, so lastPress stays empty.
    data->set_pointerPress(a);
    EXPECT_FALSE(static_cast<bool>(data->get_lastPress()));
    data->set_pointerPress(a);
    EXPECT_FALSE(static_cast<bool>(data->get_lastPress())) << "the same object moves nothing";
    // The press goes from A to B, so A becomes the last press. Setting null below moves B along in
    // the same way, so a release keeps what was pressed.
    data->set_pointerPress(b);
    EXPECT_EQ(data->get_lastPress().Get(), a.Get());
    data->set_pointerPress(nullptr);
    EXPECT_EQ(data->get_lastPress().Get(), b.Get());

    RaycastResult hit{};
    hit.displayIndex = 2;
    hit.depth = 4;
    // Clear is not the same as a fresh record: depth goes from 4 to 0, but displayIndex keeps its
    // 2 and the world normal becomes up (y is 1), where a value-initialised record has 0.
    hit.Clear();
    EXPECT_EQ(hit.displayIndex, 2);
    EXPECT_EQ(hit.depth, 0);
    EXPECT_EQ(hit.worldNormal.y, 1.0f);
    EXPECT_EQ(RaycastResult{}.worldNormal.y, 0.0f);

    Ref<FixedRaycaster> caster = Make("Caster")->AddComponent<FixedRaycaster>();
    Ref<ScriptObject> gone = Make("Gone");
    hit.raycaster = caster;
    hit.gameObject = gone;
    EXPECT_TRUE(hit.get_isValid());
    EXPECT_NE(hit.ToString()->ToUtf8().find("Gone"), std::string::npos);
    // The record still holds its reference to the object, so validity has to follow the object's
    // life and not just whether the field was set. The text turns empty along with it.
    QuarnEngine::Object::DestroyImmediate(gone);
    EXPECT_FALSE(hit.get_isValid());
    EXPECT_EQ(hit.ToString()->ToUtf8(), "");
}

// Click handlers in component order; disabled handlers and inactive objects get nothing and the upward
// walk goes on to the parent; a throwing handler is logged and the next still runs.
TEST_F(EventSystemTest, DispatchReachesTheLiveHandlersOfAKind)
{
    // One hierarchy and what dispatch makes of it. childHandled is the result of sending to the
    // child alone; upwardsReached names the object that took the event on the way up, empty for
    // none; calls lists the entries of both sends, one after the other.
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument.
        void (*setup)(EventSystemTest&, const Ref<ScriptObject>& parent, const Ref<ScriptObject>& child);
        bool childHandled;
        const char* upwardsReached;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"two handlers on the child",
         [](EventSystemTest& t, const Ref<ScriptObject>& parent, const Ref<ScriptObject>& child) {
             t.Recorder(child, "first");
             t.Recorder(child, "second");
             // The parent's recorder must stay silent: the walk stops at the first object that
             // handles the event. Two handlers on the child and two sends make the four expected
             // entries.
             t.Recorder(parent, "parent");
         },
         true, "Child", {"first:Click", "second:Click", "first:Click", "second:Click"}},
        {"a disabled handler",
         [](EventSystemTest& t, const Ref<ScriptObject>& parent, const Ref<ScriptObject>& child) {
             // The direct send finds no live handler and adds nothing, so the single expected
             // entry comes from the upward walk reaching the parent.
             t.Recorder(child, "off")->set_enabled(false);
             t.Recorder(parent, "parent");
         },
         false, "Parent", {"parent:Click"}},
        {"an inactive child",
         [](EventSystemTest& t, const Ref<ScriptObject>& parent, const Ref<ScriptObject>& child) {
             t.Recorder(child, "hidden");
             child->SetActive(false);
             t.Recorder(parent, "parent");
         },
         false, "Parent", {"parent:Click"}},
        {"a throwing handler before another",
         [](EventSystemTest& t, const Ref<ScriptObject>&, const Ref<ScriptObject>& child) {
             // A handler that throws still counts as handled, so Execute returns true and the
             // upward walk ends at the child.
             t.Recorder(child, "thrower", true);
             t.Recorder(child, "next");
         },
         true, "Child", {"thrower:Click", "next:Click", "thrower:Click", "next:Click"}},
        {"no handler anywhere", [](EventSystemTest&, const Ref<ScriptObject>&, const Ref<ScriptObject>&) {}, false, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallLog().clear();
        Ref<ScriptObject> root = Make("Root");
        Ref<ScriptObject> parent = Make("Parent", root);
        Ref<ScriptObject> child = Make("Child", parent);
        c.setup(*this, parent, child);
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>();
        // Execute looks at the child only; it does not climb to the parent, which is why it
        // returns false where ExecuteUpwards still finds "Parent".
        EXPECT_EQ(EventExecution::Execute<IPointerClickHandler>(child, data), c.childHandled);
        Ref<ScriptObject> reached = EventExecution::ExecuteUpwards<IPointerClickHandler>(child, data);
        EXPECT_EQ(reached ? reached->get_name()->ToUtf8() : std::string(), c.upwardsReached);
        // Finding must call no handler. It runs before the log is compared, so a call made here
        // would show up as an extra entry.
        Ref<ScriptObject> found = EventExecution::FindHandlerObject<IPointerClickHandler>(child);
        EXPECT_EQ(found ? found->get_name()->ToUtf8() : std::string(), c.upwardsReached) << "finding agrees with sending";
        EXPECT_EQ(CallLog(), c.calls);
        // Takes parent and child with it, so the next case starts with a new tree under the same
        // names.
        QuarnEngine::Object::DestroyImmediate(root);
    }
    // The captured console log is not cleared between cases, so this can be checked after the
    // loop; only the throwing case sets up such a recorder.
    EXPECT_TRUE(m_Log.HasEntryContaining("the recorder was told to throw"));
    EXPECT_FALSE(static_cast<bool>(EventExecution::FindHandlerObject<IPointerClickHandler>(nullptr)));
}

TEST_F(EventSystemTest, BaseDataSentToAPointerKindIsLoggedPerHandlerAndCallsNone)
{
    Ref<ScriptObject> target = Make("Target");
    Recorder(target, "one");
    Recorder(target, "two");
    // The result is true because the target has handlers of the kind, even though the data is of
    // the base type and none of them can be called with it. Each of the two handlers leaves its
    // own log entry.
    EXPECT_TRUE(EventExecution::Execute<IPointerClickHandler>(target, ScriptRuntime::New<BaseEventData>(Ref<EventSystem>())));
    EXPECT_TRUE(CallLog().empty());
    int32_t logged = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        logged += entry.message.find("Invalid type") != core::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 2);
}

TEST_F(EventSystemTest, OnlyTheCurrentSystemRunsItsModulesAndAChangeSkipsProcessing)
{
    EXPECT_FALSE(static_cast<bool>(EventSystem::get_current())) << "no system enabled";
    Ref<ScriptObject> objectA = Make("A");
    Ref<EventSystem> a = objectA->AddComponent<EventSystem>();
    Ref<RecordingModule> first = objectA->AddComponent<RecordingModule>();
    Ref<ScriptObject> objectB = Make("B");
    Ref<EventSystem> b = objectB->AddComponent<EventSystem>();
    objectB->AddComponent<RecordingModule>();
    // Both systems are enabled by now; the one enabled first stays current.
    EXPECT_EQ(EventSystem::get_current().Get(), a.Get());

    a->Update();
    // B is not current, so its update leaves no entry, not even a module update.
    b->Update();
    // An update first updates the modules and then picks one. When the pick changes, that module
    // is activated and processing waits for the next update, which is the one checked below.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"A:Update", "A:Activate"})) << "the switching frame processes nothing";
    CallLog().clear();
    a->Update();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"A:Update", "A:Process"}));

    Ref<ScriptObject> loose = Make("Loose");
    Ref<EventSystem> notEnabled = loose->AddComponent<EventSystem>();
    notEnabled->set_enabled(false);
    EventSystem::set_current(notEnabled);
    EXPECT_EQ(EventSystem::get_current().Get(), a.Get()) << "a system that is not enabled is ignored";
    // B is enabled, so it can be made current although it came second. Now A's update is the one
    // that does nothing, and B goes through its own switching frame.
    EventSystem::set_current(b);
    CallLog().clear();
    a->Update();
    b->Update();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"B:Update", "B:Activate"}));

    // A second module on A that wants to run while the first does not: deactivate, activate, no process.
    EventSystem::set_current(a);
    Ref<RecordingModule> second = objectA->AddComponent<RecordingModule>();
    first->m_Wants = false;
    CallLog().clear();
    a->Update();
    // Both modules log under the object's name, so the two updates are one from each module, and
    // the deactivation and activation belong to different ones. The log cannot tell them apart;
    // the check of the current module below does.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"A:Update", "A:Update", "A:Deactivate", "A:Activate"}));
    EXPECT_EQ(a->get_currentInputModule().Get(), second.Get());
    EXPECT_EQ(ScriptRuntime::New<BaseEventData>(a)->get_currentInputModule().Get(), second.Get());

    a->OnApplicationFocus(false);
    EXPECT_FALSE(a->get_isFocused());
    a->OnApplicationFocus(true);
    EXPECT_TRUE(a->get_isFocused());
}

TEST_F(EventSystemTest, SelectingAgainSendsNothingAndSelectingFromASelectIsRefused)
{
    Ref<EventSystem> system = Make("System")->AddComponent<EventSystem>();
    Ref<ScriptObject> first = Make("First");
    Ref<ScriptObject> other = Make("Other");
    first->AddComponent<SelectAnother>()->m_Other = other;
    // The handler on the first object tries to select the other one while this call is still
    // running. That nested call is refused and logged, so just one "Select" is recorded.
    system->SetSelectedGameObject(first);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"Select"});
    EXPECT_EQ(system->get_currentSelectedGameObject().Get(), first.Get()) << "the first selection stands";
    EXPECT_TRUE(m_Log.HasEntryContaining("while already selecting"));
    // The guard must be lowered once the selection is done, or later selections would be refused
    // too.
    EXPECT_FALSE(system->get_alreadySelecting());
    CallLog().clear();
    system->SetSelectedGameObject(first);
    EXPECT_TRUE(CallLog().empty()) << "the selection again";

    Ref<BaseEventData> data = ScriptRuntime::New<BaseEventData>(system);
    // The event data keeps no selection of its own here: setting it changes the system's
    // selection. Data made without a system therefore raises an exception when asked for it.
    data->set_selectedObject(nullptr);
    EXPECT_FALSE(static_cast<bool>(system->get_currentSelectedGameObject()));
    EXPECT_NE(RaisedBy([] { ScriptRuntime::New<BaseEventData>(Ref<EventSystem>())->get_selectedObject(); }).className, "");
}

// Different casters: camera depth, then sort priority; one caster: sorting layer, order, depth,
// distance, append order; different root casters skip depth for distance.
TEST_F(EventSystemTest, RaycastAllOrdersTheHits)
{
    Ref<EventSystem> system = Make("System")->AddComponent<EventSystem>();
    Ref<ScriptObject> target = Make("Target");
    // The tag's first character travels in worldPosition.x, which lets it survive the sorting and
    // be read back afterwards. The target is the same for all hits, so it cannot tell them apart.
    auto hit = [&target](const char* tag, int32_t layer, int32_t order, int32_t depth, float distance) {
        RaycastResult r{};
        r.gameObject = target;
        r.sortingLayer = layer;
        r.sortingOrder = order;
        r.depth = depth;
        r.distance = distance;
        r.worldPosition = Vector3{static_cast<float>(tag[0]), 0.0f, 0.0f};
        return r;
    };
    // Casts through the system and returns the tags in sorted order, one character per hit.
    auto order = [&system]() {
        Ref<RaycastResults> results = ScriptRuntime::New<RaycastResults>();
        system->RaycastAll(ScriptRuntime::New<PointerEventData>(system), results);
        std::string tags;
        for (int32_t i = 0; i < results->Count(); ++i)
            tags += static_cast<char>((*results)[i].worldPosition.x);
        return tags;
    };
    Ref<FixedRaycaster> caster = Make("One")->AddComponent<FixedRaycaster>();
    // Each hit wins by one rule: f by layer 1, e by order 2, d by depth 3 in spite of its distance
    // 9, c by distance 1. a and b tie at distance 5 and keep the order they were appended in,
    // giving "fedcab".
    caster->m_Hits = {hit("a", 0, 0, 0, 5.0f), hit("b", 0, 0, 0, 5.0f), hit("c", 0, 0, 0, 1.0f), hit("d", 0, 0, 3, 9.0f),
                      hit("e", 0, 2, 0, 9.0f), hit("f", 1, 0, 0, 9.0f)};
    EXPECT_EQ(order(), "fedcab");

    Ref<FixedRaycaster> other = Make("Two")->AddComponent<FixedRaycaster>();
    // Depth 5 against 0 would put a first, but the casters have different roots, so distance 1
    // beats distance 4 and b leads.
    caster->m_Hits = {hit("a", 0, 0, 5, 4.0f)};
    other->m_Hits = {hit("b", 0, 0, 0, 1.0f)};
    EXPECT_EQ(order(), "ba") << "different roots: distance, not depth";
    other->m_SortOrder = 0;
    // The higher priority goes first: a now leads with 1 against 0, although b is still nearer.
    caster->m_SortOrder = 1;
    EXPECT_EQ(order(), "ab") << "sort priority first";
}

TEST_F(EventSystemTest, MoveDirectionsAndTheEnterAndExitWalk)
{
    struct Move
    {
        float x, y;
        MoveDirection expected;
    };
    // The length of the vector decides whether there is a move: (0.5, 0.3) is about 0.58 long and
    // gives None, while 0.6 along one axis is enough. On equal axes the vertical one wins, so
    // (0.5, 0.5) is Up and (0.5, -0.5) is Down.
    for (const Move& m : std::vector<Move>{{0.5f, 0.3f, MoveDirection::None},
                                           {0.6f, 0.0f, MoveDirection::Right},
                                           {-0.6f, 0.0f, MoveDirection::Left},
                                           {0.5f, 0.5f, MoveDirection::Up},
                                           {-0.5f, -0.5f, MoveDirection::Down},
                                           {0.5f, -0.5f, MoveDirection::Down}})
        EXPECT_EQ(BaseInputModule::DetermineMoveDirection(m.x, m.y), m.expected) << m.x << ", " << m.y;

    Ref<ScriptObject> root = Make("Root");
    Ref<ScriptObject> left = Make("Left", root);
    Ref<ScriptObject> right = Make("Right", root);
    Ref<ScriptObject> leaf = Make("Leaf", left);
    EXPECT_EQ(BaseInputModule::FindCommonRoot(leaf, right).Get(), root.Get());
    EXPECT_FALSE(static_cast<bool>(BaseInputModule::FindCommonRoot(leaf, nullptr)));

    // Each object of the tree gets a recorder, so a missing entry below means that no event was
    // sent, not that nobody listened.
    for (const Ref<ScriptObject>& object : {root, left, right, leaf})
        object->AddComponent<EventTestScripts::HoverRecorder>();
    Ref<ScriptObject> systemObject = Make("System");
    Ref<EventSystem> system = systemObject->AddComponent<EventSystem>();
    Ref<RecordingModule> module = systemObject->AddComponent<RecordingModule>();
    Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(system);
    CallLog().clear();
    // Entering walks from the leaf up to the root, deepest first, and adds each object to the
    // hovered list.
    module->Hover(data, leaf);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Leaf:Enter", "Left:Enter", "Root:Enter"}));
    EXPECT_EQ(data->hovered->Count(), 3);
    CallLog().clear();
    // Exits climb from the leaf and stop below Root, the common ancestor; enters then start at
    // Right and stop there too. Root stays in the hovered list and Right is appended after it,
    // which makes two.
    module->Hover(data, right);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Leaf:Exit", "Left:Exit", "Right:Enter"})) << "the common root hears nothing";
    EXPECT_EQ(data->hovered->Count(), 2);
    CallLog().clear();
    module->Hover(data, nullptr);
    // Root comes before Right because it stayed in the list from the first hover, so this order is
    // that of the list and not deepest first.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Root:Exit", "Right:Exit"})) << "to nothing: every hovered object, in list order";
    EXPECT_EQ(data->hovered->Count(), 0);
    EXPECT_FALSE(static_cast<bool>(data->get_pointerEnter()));
}
} // namespace EventSystemTests
