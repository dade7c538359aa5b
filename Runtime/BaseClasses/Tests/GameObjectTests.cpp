/*
 * Checks game objects and their components end to end: message dispatch, the component list,
 * activation through a transform hierarchy, names, and the repairs made by CheckConsistency.
 * Recorder components write what happens to them as text such as "Awake8:A" into an event list. A
 * test typically builds objects, calls TakeEvents to drop what the setup recorded, performs one
 * operation, then compares the events of that operation. The hooks named g_OnRecorder... let a
 * test run code inside a callback, for instance to destroy an object while it is being walked.
 * Refusals and repairs are checked through m_Log, which tests clear when an earlier entry could
 * satisfy a later check. The fixture frees objects through their component lists, so tests put a
 * detached component back or destroy it themselves.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/ActiveGameObjectLists.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace GameObjectTestsCpp
{
using Events = std::vector<std::string>;

// Whole-string match at any position, for tests where the order and the other recorded events do
// not matter.
bool Contains(const Events& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Events that start with `prefix`, in order.
Events Filter(const Events& events, const std::string& prefix)
{
    Events out;
    for (const std::string& e : events)
    {
        // An event shorter than the prefix compares unequal instead of throwing, because position
        // 0 is valid even in an empty string. With prefix "Awake", "Awake8:C" and "Awake0:C" both
        // pass and "Deactivate:C" does not.
        if (e.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e);
    }
    return out;
}

bool IsListed(const List<GameObject>& list, const GameObject* gameObject)
{
    // Compares node data by address and never dereferences gameObject, so a list can be asked
    // about an object it does not hold.
    for (ListNode<GameObject>* node = list.Front(); node != nullptr; node = list.Next(*node))
    {
        if (node->GetData() == gameObject)
            return true;
    }
    return false;
}

// Stand-in for the scripting layer: hands out handle numbers and keeps nothing alive.
int64_t s_NextHandle = 1;
int64_t AcquireStrongHandle(void*)
{
    // Numbers start at 1 and are not reused, so two acquisitions never share a handle even for the
    // same object.
    return s_NextHandle++;
}
void ReleaseHandle(int64_t) {}
void* GetHandleTarget(int64_t)
{
    // A null target for any handle, matching a layer that keeps nothing alive.
    return nullptr;
}
const ObjectScriptingHooks kFakeScriptingHooks{&AcquireStrongHandle, &ReleaseHandle, &GetHandleTarget};

// A script object's memory as the object base sees it: header words, then the native pointer.
struct alignas(16) FakeScriptObject
{
    // Zeroed, so NativePointer reads as null until a test writes a pointer at the offset.
    unsigned char bytes[32] = {};
    void* NativePointer() const
    {
        void* pointer;
        // The bytes are not a declared pointer member, so the value is copied out with memcpy
        // rather than read through a cast, which would break the aliasing rules.
        std::memcpy(&pointer, bytes + kScriptObjectNativePointerOffset, sizeof(pointer));
        return pointer;
    }
};
} // namespace GameObjectTestsCpp

using GameObjectTest = ObjectModelTest;

// --- messages ---

TEST_F(GameObjectTest, SendMessageReachesOnlyHandlingComponentsInListOrderWhenSent)
{
    GameObject* go = MakeGameObject("Sender");
    // Four kinds of receiver in list order: A and B have native handlers, the silent one handles
    // none of the messages sent here, and S takes messages through its general handler.
    Add<RecorderComponent>(*go, "A");
    Add<SilentComponent>(*go);
    Add<DerivedRecorderComponent>(*go, "B");
    Add<ScriptLikeComponent>(*go, "S");
    TakeEvents();

    // Options 0: native handlers only. Option 1: the script-like general handler too.
    MessageData data;
    // Traced: layers changed reaches A and B but not S; application quit reaches A, B and S;
    // transform parent changed reaches S alone, since the recorders have no handler for it.
    go->SendMessageAny(kOnLayersChanged, data);
    go->SendMessageAny(kOnApplicationQuit, data);
    go->SendMessageAny(kOnTransformParentChanged, data);
    EXPECT_EQ(TakeEvents(),
              (std::vector<std::string>{"OnLayersChanged:A", "OnLayersChanged:B", "OnApplicationQuit:A",
                                        "OnApplicationQuit:B", "OnApplicationQuit:S", "OnTransformParentChanged:S"}));
}

TEST_F(GameObjectTest, WillHandleMessageAsksEachComponentWhenQueried)
{
    GameObject* go = MakeGameObject("Query");
    ScriptLikeComponent* script = Add<ScriptLikeComponent>(*go, "S");
    // The flag is flipped after the component was added, so the query has to ask the component at
    // the time of the call and not rely on an answer stored when it joined the list.
    script->m_ImplementsMessages = false;
    EXPECT_FALSE(go->WillHandleMessage(kOnApplicationQuit));
    EXPECT_FALSE(go->WillHandleMessage(kOnLayersChanged));

    script->m_ImplementsMessages = true;
    EXPECT_TRUE(go->WillHandleMessage(kOnApplicationQuit));
    // Still false although the script now implements messages: this message is delivered to native
    // handlers only, and the object has none yet.
    EXPECT_FALSE(go->WillHandleMessage(kOnLayersChanged));

    // One component with a native handler is enough to turn the answer for the whole object to
    // true.
    Add<DerivedRecorderComponent>(*go, "D");
    EXPECT_TRUE(go->WillHandleMessage(kOnLayersChanged));
}

TEST_F(GameObjectTest, DispatchStopsWhenAHandlerDestroysTheGameObject)
{
    using namespace GameObjectTestsCpp;
    // Destroyed at once, the object's memory is gone (the sanitizer build reports any read of it).
    // With batch deletion the object leaves the registry at once and its memory is freed later, so
    // its component list still reads as before: only the registry can tell it is destroyed. Only a
    // script object would tell otherwise, and not every game object has one.
    struct Case
    {
        bool batchDeletion;
        bool withScriptObject;
    };
    // All four combinations of how the object is destroyed and whether a script object is bound to
    // it. The batch case without a script object is the one where only the registry gives the
    // destruction away.
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.batchDeletion ? "batch deletion" : "immediate")
                                        << (c.withScriptObject ? ", with script object" : ", no script object"));
        GameObject* go = MakeGameObject("Doomed");
        Add<RecorderComponent>(*go, "Destroyer");
        Add<RecorderComponent>(*go, "Next");
        // Declared inside the loop body but outside the branch, so it outlives the destruction
        // during the send and can still be read afterwards.
        FakeScriptObject scriptObject;
        if (c.withScriptObject)
        {
            SetObjectScriptingHooks(&kFakeScriptingHooks);
            void* self = go;
            // Writes the object's address where the object base looks for the native pointer.
            // Without it the slot would be null from the start and the later null check would
            // prove nothing.
            std::memcpy(scriptObject.bytes + kScriptObjectNativePointerOffset, &self, sizeof(self));
            go->SetCachedScriptingObject(&scriptObject);
        }
        // Read before the send, because go may point to freed memory afterwards. The ID can still
        // be looked up without touching the object.
        const int32_t id = go->GetInstanceID();
        static GameObject* s_AwaitingDeletion;
        // The static keeps its value from one loop turn to the next, so it is reset here.
        // Otherwise a later turn could pick up a pointer whose memory an earlier one had already
        // released.
        s_AwaitingDeletion = nullptr;
        if (c.batchDeletion)
        {
            g_OnRecorderMessage = [](RecorderComponent& receiver, const char*)
            {
                // Returning for other receivers keeps the teardown from running twice if the
                // message did reach "Next"; the event list then shows the stray delivery.
                if (receiver.m_Label != "Destroyer")
                    return;
                GameObject* doomed = receiver.GetGameObjectPtr();
                // The first half of a batch deletion: components are deactivated and told of the
                // destruction while the object is still registered, then it leaves the registry.
                // Its memory and component list stay intact until the cleanup at the end of the
                // turn.
                doomed->Deactivate(DeactivateOperation::DestroyGameObject);
                doomed->WillDestroyGameObject();
                UnregisterObject(doomed);
                // The ID no longer finds the object once it is unregistered, so this pointer is
                // the one way back to the memory that still has to be freed.
                s_AwaitingDeletion = doomed;
            };
        }
        else
        {
            g_OnRecorderMessage = [](RecorderComponent& receiver, const char*)
            {
                if (receiver.m_Label == "Destroyer")
                    DestroyGameObjectForTest(receiver.GetGameObjectPtr());
            };
        }
        TakeEvents();

        MessageData data;
        go->SendMessageAny(kOnApplicationQuit, data);

        // The hook is removed before the cleanup and before the next turn builds its own objects.
        g_OnRecorderMessage = nullptr;
        EXPECT_EQ(FindLiveObject(id), nullptr);
        // Filtered, because the teardown records events of its own. "Next" must be absent: it
        // comes after the destroyer in the list, and dispatch has to end as soon as the object is
        // destroyed.
        EXPECT_EQ(Filter(TakeEvents(), "OnApplicationQuit"), Events{"OnApplicationQuit:Destroyer"});
        if (c.withScriptObject)
        {
            // Destruction has to clear the native pointer in the script object, in both modes, so
            // that the script side does not keep the address of a dead object.
            EXPECT_EQ(scriptObject.NativePointer(), nullptr);
        }
        // Runs in each turn, also those that installed no hooks, so every case starts from the
        // same state.
        SetObjectScriptingHooks(nullptr);
        if (GameObject* pending = s_AwaitingDeletion)
        {
            // The batch deletion's second half: the components, then the object's memory.
            GameObject::Container& components = pending->GetComponentContainerInternal();
            while (!components.empty())
            {
                // The pointer is copied and the entry popped before the component is destroyed. A
                // component that is still listed takes itself out of the list when destroyed,
                // which would change the container under this loop. Working from the back leaves
                // the transform, at index 0, until last.
                Component* component = components.back().component;
                components.pop_back();
                DestroySingleObject(component);
            }
            DeleteObjectMemory(pending);
        }
    }
}

TEST_F(GameObjectTest, DispatchSkipsAComponentThatAnEarlierHandlerDestroyed)
{
    GameObject* go = MakeGameObject("Partial");
    Add<RecorderComponent>(*go, "A");
    RecorderComponent* victim = Add<RecorderComponent>(*go, "Victim");
    Add<RecorderComponent>(*go, "C");
    // The handler gets the ID and not the pointer, so it looks the victim up in the registry at
    // the time it runs.
    const int32_t victimID = victim->GetInstanceID();
    g_OnRecorderMessage = [victimID](RecorderComponent& receiver, const char*)
    {
        // Runs in the middle of the dispatch. The list is transform, A, Victim, C; once Victim
        // leaves it, C moves from index 3 to 2. The dispatch must neither call the destroyed
        // component nor lose C through that shift.
        if (receiver.m_Label == "A")
            DestroySingleObject(FindLiveObject(victimID));
    };
    TakeEvents();

    MessageData data;
    go->SendMessageAny(kOnApplicationQuit, data);
    EXPECT_EQ(GameObjectTestsCpp::Filter(TakeEvents(), "OnApplicationQuit"),
              (std::vector<std::string>{"OnApplicationQuit:A", "OnApplicationQuit:C"}));
    EXPECT_EQ(go->GetComponentCount(), 3u); // transform, A, C: the destroyed one left the list
}

TEST_F(GameObjectTest, SendMessageToObjectDeliversOnlyWhenItsClassHandlesTheMessage)
{
    // Neither component is attached to a game object, so delivery here depends on the receiver's
    // class alone.
    RecorderComponent* recorder = Produce<RecorderComponent>();
    recorder->m_Label = "Loose";
    SilentComponent* silent = Produce<SilentComponent>();
    TakeEvents();
    MessageData data;
    SendMessageToObject(*recorder, kOnLayersChanged, data);
    SendMessageToObject(*silent, kOnLayersChanged, data);
    // The recorder has a handler for layers changed but none for this message, so this send leaves
    // no event, just like the one to the silent component.
    SendMessageToObject(*recorder, kOnTransformParentChanged, data);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"OnLayersChanged:Loose"});
}

TEST_F(GameObjectTest, SendMessageWarnsButStillDeliversWhenSendingIsDisallowed)
{
    GameObject* go = MakeGameObject("Loading");
    Add<RecorderComponent>(*go, "A");
    TakeEvents();
    // The setter returns the flags it replaced. They are put back right after the send so that the
    // ban covers this one call and does not leak into other tests.
    const int32_t previous = SetDisallowedCallFlags(kDisallowSendMessage);
    MessageData data;
    go->SendMessageAny(kOnApplicationQuit, data);
    SetDisallowedCallFlags(previous);

    EXPECT_TRUE(m_Log.HasEntryContaining("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"));
    // The disallowed call is reported but not dropped: the warning and the delivery both have to
    // be there.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"OnApplicationQuit:A"});
}

TEST_F(GameObjectTest, SetLayerSendsLayersChangedOnlyWhenTheLayerIsInRange)
{
    struct Case
    {
        uint32_t layer;
        bool accepted;
    };
    // Both ends of the valid range and the first value past it, plus one far outside. Layers 0 and
    // 31 are accepted, 32 is not.
    const Case cases[] = {{0, true}, {31, true}, {32, false}, {1000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layer=" << c.layer);
        GameObject* go = MakeGameObject("Layered");
        Add<RecorderComponent>(*go, "A");
        // Starting from 5, which is none of the tested layers, makes each accepted case a real
        // change and gives the refused ones a value to keep. This call sends layers changed too,
        // hence the clearing below.
        go->SetLayer(5);
        TakeEvents();
        m_Log.Clear();

        go->SetLayer(c.layer);
        EXPECT_EQ(go->GetLayer(), c.accepted ? c.layer : 5u);
        // A refused layer must not send the message either; otherwise components would react to a
        // change that never took place.
        EXPECT_EQ(TakeEvents(),
                  c.accepted ? std::vector<std::string>{"OnLayersChanged:A"} : std::vector<std::string>{});
        EXPECT_EQ(m_Log.HasEntryContaining(
                      "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
                  !c.accepted);
    }
}

TEST_F(GameObjectTest, SupportedMessagesMaskIsTheUnionOfTheComponentsWhenComponentsChange)
{
    GameObject* go = MakeGameObject("Mask", false);
    RecorderComponent* a = Produce<RecorderComponent>();
    a->m_Label = "A";
    // The masks are set before the components are added, because adding is what brings them into
    // the union. The bits are distinct: 1 | 4 = 5, so the union shows which components
    // contributed.
    a->m_SupportedMask = 1;
    RecorderComponent* b = Produce<RecorderComponent>();
    b->m_Label = "B";
    b->m_SupportedMask = 4;
    go->AddComponentInternal(a);
    go->AddComponentInternal(b);
    EXPECT_EQ(go->GetSupportedMessages(), 5u);
    // Adding B changes the union from 1 to 5, and A, already in the list, is told the new value.
    // Other events are recorded as well, so membership is checked rather than the whole list.
    EXPECT_TRUE(GameObjectTestsCpp::Contains(TakeEvents(), "MaskChanged:A:5"));

    // The index is looked up instead of written out, and converted because the lookup and the
    // removal use different integer types. Dropping B's bit turns 5 back into 1.
    go->RemoveComponentAtIndex(static_cast<size_t>(go->GetComponentIndex(b)));
    EXPECT_EQ(go->GetSupportedMessages(), 1u);
    EXPECT_TRUE(GameObjectTestsCpp::Contains(TakeEvents(), "MaskChanged:A:1"));
    // B is detached, not destroyed; the fixture frees it.
    EXPECT_EQ(b->GetGameObjectPtr(), nullptr);
    go->AddComponentInternal(b);
}

// A refresh (what a behaviour asks on waking) recomputes the union only after a component list or a
// script binding changed; a component whose bits change otherwise asks for the full recomputation.
TEST_F(GameObjectTest, SupportedMessagesRefreshRecomputesOnlyAfterItsInputsChanged)
{
    struct Case
    {
        const char* name;
        // A plain function pointer suffices, since the lambdas in the table capture nothing and
        // get what they change as arguments.
        void (*change)(GameObject& go, RecorderComponent& extra);
        uint32_t refreshed;  // the union after the refresh
        uint32_t recomputed; // and after the full recomputation
    };
    // A joins with mask 1 and is then set to 2 without notice. With no change the refresh keeps
    // the old 1 and only the full recomputation finds 2. Adding Extra gives 2 | 4 = 6 in both
    // steps. A noted script binding change makes the refresh itself find 2.
    const Case cases[] = {
        {"nothing changed", [](GameObject&, RecorderComponent&) {}, 1u, 2u},
        {"a component added", [](GameObject& go, RecorderComponent& extra) { go.AddComponentInternal(&extra); }, 6u,
         6u},
        {"a script binding changed", [](GameObject&, RecorderComponent&) { GameObject::NoteScriptBindingChange(); },
         2u, 2u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* go = MakeGameObject("Refresh", false);
        RecorderComponent* a = Produce<RecorderComponent>();
        a->m_Label = "A";
        a->m_SupportedMask = 1;
        go->AddComponentInternal(a);
        RecorderComponent* extra = Produce<RecorderComponent>();
        extra->m_Label = "Extra";
        extra->m_SupportedMask = 4;
        // Must come after A was added. Set earlier, the stored union would already be 2 and the
        // first case could not tell a skipped recomputation from a performed one.
        a->m_SupportedMask = 2; // unannounced: only a recomputation sees it
        c.change(*go, *extra);
        go->RefreshSupportedMessages();
        EXPECT_EQ(go->GetSupportedMessages(), c.refreshed);
        // Recomputes whatever the refresh decided, so it shows the true union next to the one the
        // refresh left behind.
        go->UpdateSupportedMessages();
        EXPECT_EQ(go->GetSupportedMessages(), c.recomputed);
        TakeEvents();
        // The second case has attached Extra already; adding it again would list it twice.
        if (extra->GetGameObjectPtr() == nullptr)
            go->AddComponentInternal(extra); // the fixture frees the object's components
    }
}

// --- component list ---

TEST_F(GameObjectTest, AddComponentAppendsWakesAndAnnouncesWhenAdded)
{
    for (bool active : {true, false})
    {
        SCOPED_TRACE(active ? "active" : "inactive");
        GameObject* go = MakeGameObject("Holder", active);
        RecorderComponent* first = Add<RecorderComponent>(*go, "First");
        TakeEvents();
        RecorderComponent* second = Add<RecorderComponent>(*go, "Second");

        // An assertion that ends the test on failure, since the index reads below need three
        // entries: the transform and the two recorders.
        ASSERT_EQ(go->GetComponentCount(), 3u);
        EXPECT_TRUE(go->GetComponentPtrAtIndex(0)->Is<Transform>());
        EXPECT_EQ(go->GetComponentPtrAtIndex(1), first);
        EXPECT_EQ(go->GetComponentPtrAtIndex(2), second);
        EXPECT_EQ(second->GetGameObjectPtr(), go);
        // Attached (mode 8 on an active object, else 0), then announced to every handler of the
        // object, the new component included, then woken as created from code.
        const std::string attach = active ? "Awake8:Second" : "Awake0:Second";
        EXPECT_EQ(TakeEvents(), (std::vector<std::string>{attach, "OnDidAddComponent:First",
                                                          "OnDidAddComponent:Second", "Awake4:Second"}));
        // First was notified about a component other than itself: the message data carries the one
        // just added. Its type is given as the base Component, not as the concrete recorder class.
        EXPECT_EQ(first->m_LastDataObject, second);
        EXPECT_EQ(first->m_LastDataType, Component::GetTypeStatic());
    }
}

TEST_F(GameObjectTest, AddComponentIsRefusedWhenTheClassCannotBeAddedHere)
{
    GameObject* go = MakeGameObject("Refuser");
    struct Case
    {
        const TypeRecord* type;
        const char* error;
    };
    // The refusals cover no type at all, which yields null with an empty text, an abstract class,
    // a class outside the component hierarchy, and a second transform. The last text also names
    // the game object, which is why the object is called Refuser.
    const Case cases[] = {
        {nullptr, ""},
        {Behaviour::GetTypeStatic(), "Cannot add component of type 'Behaviour' because it is abstract. Add component "
                                     "of type that is derived from 'Behaviour' instead."},
        {GameObject::GetTypeStatic(), "Can't add component because 'GameObject' is not derived from Component."},
        {Transform::GetTypeStatic(),
         "Can't add component 'Transform' to Refuser because such a component is already added to the game object!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        m_Log.Clear();
        // The refusal goes into the caller's text; nothing is logged.
        core::string error;
        EXPECT_EQ(AddComponent(*go, c.type, nullptr, &error), nullptr);
        EXPECT_STREQ(error.c_str(), c.error);
        EXPECT_TRUE(m_Log.GetEntries().empty());
        // Only the transform the object was made with is left; no refusal may leave a partly added
        // component behind.
        EXPECT_EQ(go->GetComponentCount(), 1u);
    }
}

TEST_F(GameObjectTest, QueryByTypeFindsDerivedClassesButExactQueryDoesNot)
{
    GameObject* go = MakeGameObject("Query");
    DerivedRecorderComponent* derived = Add<DerivedRecorderComponent>(*go, "D");
    EXPECT_EQ(go->QueryComponentByType(RecorderComponent::GetTypeStatic()), derived);
    // The same type gives two answers: asking for the base class accepts the derived recorder,
    // asking for exactly the base class does not, as no plain recorder is attached.
    EXPECT_EQ(go->QueryComponentByExactType(RecorderComponent::GetTypeStatic()), nullptr);
    EXPECT_EQ(go->QueryComponentByExactType(DerivedRecorderComponent::GetTypeStatic()), derived);
    EXPECT_EQ(go->QueryComponentByType(SilentComponent::GetTypeStatic()), nullptr);
    EXPECT_EQ(go->QueryComponent<Transform>(), go->GetComponentPtrAtIndex(0));
}

TEST_F(GameObjectTest, RemoveComponentDetachesAndAnnouncesWithoutDestroyingWhenInRange)
{
    GameObject* go = MakeGameObject("Remover");
    RecorderComponent* watcher = Add<RecorderComponent>(*go, "Watcher");
    RecorderComponent* removed = Add<RecorderComponent>(*go, "Removed");
    TakeEvents();

    // Index 0 is the transform and 1 the watcher, so 2 is the component to remove.
    go->RemoveComponentAtIndex(2);
    EXPECT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(removed->GetGameObjectPtr(), nullptr);
    // Removal ends the membership, not the life of the component: it is still registered under its
    // ID, and whoever removed it now has to take care of it.
    EXPECT_EQ(FindLiveObject(removed->GetInstanceID()), removed);
    // The removed component does not hear of its own removal, unlike an added one, which is told
    // of its own arrival. It has left the list by the time the message goes out.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"OnDidRemoveComponent:Watcher"});
    EXPECT_EQ(watcher->m_LastDataObject, removed);
    go->AddComponentInternal(removed); // back in the list, so the fixture frees it

    m_Log.Clear();
    // With three components the valid indices are 0 to 2, so 3 is the first one out of range. The
    // list has to stay as it was.
    go->RemoveComponentAtIndex(3);
    EXPECT_EQ(go->GetComponentCount(), 3u);
    EXPECT_TRUE(m_Log.HasEntryContaining("RemoveComponentAtIndex: index 3 is out of range; the game object has 3 "
                                         "components."));
}

TEST_F(GameObjectTest, DestroyedComponentLeavesTheListWhenDestroyedWhileListed)
{
    GameObject* go = MakeGameObject("Owner");
    RecorderComponent* doomed = Add<RecorderComponent>(*go, "Doomed");
    RecorderComponent* kept = Add<RecorderComponent>(*go, "Kept");
    // Destroyed directly, without a removal first. The component has to unlist itself, or the game
    // object would keep a dangling entry at index 1; Kept moves up to that place instead.
    DestroySingleObject(doomed);
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(go->GetComponentPtrAtIndex(1), kept);
}

TEST_F(GameObjectTest, GameObjectDestroyedFirstLeavesNoBackReferenceInItsComponents)
{
    GameObject* go = MakeGameObject("Owner");
    RecorderComponent* survivor = Add<RecorderComponent>(*go, "Survivor");
    // Fetched before the object is destroyed, because afterwards there is no list left to find it
    // through.
    Transform* transform = go->QueryTransform();
    // Destroys the game object alone. Its components live on and must have their back references
    // cleared, or they would point to freed memory.
    DestroySingleObject(go);
    EXPECT_EQ(survivor->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(transform->GetGameObjectPtr(), nullptr);
    // Asking for the name would go through the game object if the component still thought it had
    // one. With the reference cleared, it falls back to the class name.
    EXPECT_STREQ(survivor->GetName(), "RecorderComponent");
    // No game object lists these two any more, so the fixture cannot reach them and the test
    // destroys them itself.
    DestroySingleObject(survivor);
    DestroySingleObject(transform);
}

TEST_F(GameObjectTest, ReplaceTransformMovesTheHierarchyToTheNewTransformWhenReplaced)
{
    GameObject* parent = MakeGameObject("Parent");
    GameObject* go = MakeGameObject("Middle");
    GameObject* child = MakeGameObject("Child");
    Transform* old = go->QueryTransform();
    // Puts the transform in the middle of a chain, so the replacement has to mend links in both
    // directions: the parent's child entry and the child's parent pointer.
    old->SetParent(parent->QueryTransform());
    child->QueryTransform()->SetParent(old);
    old->SetLocalPosition(Vector3f(3.0f, 4.0f, 5.0f));
    // Kept as a number, because the old transform is destroyed by the replacement and its pointer
    // cannot be used afterwards.
    const int32_t oldID = old->GetInstanceID();

    RectTransform* rect = Object::Produce<RectTransform>();
    go->ReplaceTransform(rect);

    EXPECT_EQ(go->GetComponentPtrAtIndex(0), rect);
    EXPECT_EQ(rect->GetGameObjectPtr(), go);
    EXPECT_EQ(rect->GetParent(), parent->QueryTransform());
    // The new transform takes over the old one's place among the parent's children, here index 0.
    EXPECT_EQ(parent->QueryTransform()->GetChildIndex(*rect), 0);
    ASSERT_EQ(rect->GetChildrenCount(), 1u);
    EXPECT_EQ(&rect->GetChild(0), child->QueryTransform());
    EXPECT_EQ(child->QueryTransform()->GetParent(), rect);
    // The local position (3, 4, 5) carries over, and its x and y appear as the anchored position
    // (3, 4).
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(3.0f, 4.0f));
    EXPECT_EQ(FindLiveObject(oldID), nullptr);
}

TEST_F(GameObjectTest, ReplaceTransformIsRefusedWhenTheNewTransformIsAttached)
{
    GameObject* go = MakeGameObject("Keeper");
    GameObject* other = MakeGameObject("Other");
    Transform* before = go->QueryTransform();
    // The transform offered here already belongs to Other. Taking it would leave one transform
    // shared by two objects, so the call must change neither of them.
    go->ReplaceTransform(other->QueryTransform());
    EXPECT_EQ(go->QueryTransform(), before);
    EXPECT_EQ(other->QueryTransform()->GetGameObjectPtr(), other);
    EXPECT_TRUE(m_Log.HasEntryContaining("ReplaceTransform needs the game object's transform at index 0"));
}

// --- activation ---

TEST_F(GameObjectTest, ChildOfInactiveParentWakesOnlyWhenTheParentIsActivated)
{
    GameObject* parent = MakeGameObject("Parent", false);
    GameObject* child = MakeGameObject("Child", false);
    child->QueryTransform()->SetParent(parent->QueryTransform());
    Add<RecorderComponent>(*parent, "P");
    Add<RecorderComponent>(*child, "C");
    TakeEvents();

    // Sets the child's own flag only. Being active also needs an active parent, so the child reads
    // as self active but not active, and nothing is woken yet.
    child->SetActive(true);
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(GameObjectTestsCpp::Filter(TakeEvents(), "Awake").empty());

    // The child is activated along with the parent, because its own flag was already switched on
    // above.
    parent->SetActive(true);
    EXPECT_TRUE(parent->IsActive());
    EXPECT_TRUE(child->IsActive());
    // Woken after the whole hierarchy was walked: children are reached first.
    EXPECT_EQ(GameObjectTestsCpp::Filter(TakeEvents(), "Awake"), (std::vector<std::string>{"Awake8:C", "Awake8:P"}));
}

TEST_F(GameObjectTest, ActivationSkipsAComponentThatAnEarlierAwakeDestroyed)
{
    GameObject* go = MakeGameObject("Waking", false);
    Add<RecorderComponent>(*go, "A");
    RecorderComponent* victim = Add<RecorderComponent>(*go, "Victim");
    Add<RecorderComponent>(*go, "C");
    const int32_t victimID = victim->GetInstanceID();
    g_OnRecorderAwake = [victimID](RecorderComponent& component, AwakeFromLoadMode mode)
    {
        // Checks the mode as well as the label, so the destruction happens in the wake-up caused
        // by activation. Victim was due next; it must be skipped while C, which follows it, is
        // still woken.
        if (component.m_Label == "A" && mode == AwakeFromLoadMode::Activate)
            DestroySingleObject(FindLiveObject(victimID));
    };
    TakeEvents();

    go->SetActive(true);
    EXPECT_EQ(GameObjectTestsCpp::Filter(TakeEvents(), "Awake"), (std::vector<std::string>{"Awake8:A", "Awake8:C"}));
    // The transform, A and C; the destroyed victim is no longer listed.
    EXPECT_EQ(go->GetComponentCount(), 3u);
}

TEST_F(GameObjectTest, DeactivatingAParentDeactivatesActiveDescendantsChildrenFirstOnce)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child");
    GameObject* grandchild = MakeGameObject("Grandchild");
    // Switched off by its own flag before the root is, so it has no activity to lose and must not
    // report a second deactivation.
    GameObject* sleeping = MakeGameObject("Sleeping", false);
    child->QueryTransform()->SetParent(root->QueryTransform());
    grandchild->QueryTransform()->SetParent(child->QueryTransform());
    sleeping->QueryTransform()->SetParent(root->QueryTransform());
    Add<RecorderComponent>(*root, "R");
    Add<RecorderComponent>(*child, "C");
    Add<RecorderComponent>(*grandchild, "G");
    Add<RecorderComponent>(*sleeping, "S");
    TakeEvents();

    root->SetActive(false);
    // The deepest object goes first, then its parent, then the root, each exactly once. S is
    // missing because Sleeping was not active.
    EXPECT_EQ(GameObjectTestsCpp::Filter(TakeEvents(), "Deactivate"),
              (std::vector<std::string>{"Deactivate:G", "Deactivate:C", "Deactivate:R"}));
    EXPECT_FALSE(grandchild->IsActive());
    // Deactivation from above leaves the descendant's own flag on, which is what lets it come back
    // when the root is switched on again.
    EXPECT_TRUE(grandchild->IsSelfActive());
}

// Root -> A -> (A1, A2), Root -> B -> B1: every walk over a hierarchy goes depth first in child order.
TEST_F(GameObjectTest, HierarchyWalksGoDepthFirstInChildOrderWhenATreeIsSwitchedMessagedAndDestroyed)
{
    using GameObjectTestsCpp::Filter;
    using Events = GameObjectTestsCpp::Events;
    struct Node
    {
        const char* name;
        const char* label;
        // Index into this same table, or -1 for the root. A parent has to be listed before its
        // children, since it is looked up among the objects made so far.
        int parent;
    };
    // Two entries share the name Twin, A2 two levels below the root and B one level below it; the
    // labels tell them apart in the events.
    const Node nodes[] = {{"Root", "R", -1}, {"A", "A", 0}, {"A1", "A1", 1}, {"Twin", "A2", 1}, {"Twin", "B", 0},
                          {"B1", "B1", 4}};
    std::vector<GameObject*> made;
    for (const Node& node : nodes)
    {
        GameObject* go = MakeGameObject(node.name);
        if (node.parent >= 0)
            go->QueryTransform()->SetParent(made[static_cast<size_t>(node.parent)]->QueryTransform());
        Add<RecorderComponent>(*go, node.label);
        made.push_back(go);
    }
    GameObject* root = made.front();
    TakeEvents();
    // Children before their parent, siblings in the order they were attached: A1 and A2 precede A,
    // B1 precedes B, and the root closes the list.
    const Events postOrder = {"A1", "A2", "A", "B1", "B", "R"};
    const Events preOrder = {"R", "A", "A1", "A2", "B", "B1"};
    auto labelled = [](const char* prefix, const Events& labels)
    {
        Events out;
        for (const std::string& label : labels)
            out.push_back(prefix + label);
        return out;
    };

    root->SetActive(false);
    EXPECT_EQ(Filter(TakeEvents(), "Deactivate"), labelled("Deactivate:", postOrder));
    // Switching back on wakes in the same children-first order. It is also needed further down:
    // destroying an inactive tree would give no deactivation events to compare.
    root->SetActive(true);
    EXPECT_EQ(Filter(TakeEvents(), "Awake"), labelled("Awake8:", postOrder));
    MessageData data;
    root->QueryTransform()->SendMessageToHierarchy(kOnLayersChanged, data);
    EXPECT_EQ(TakeEvents(), labelled("OnLayersChanged:", preOrder));
    // Depth first search meets A2 at table index 3 before it gets to B at index 4. A search level
    // by level would return B, the one nearer to the root.
    EXPECT_EQ(root->QueryTransform()->FindDescendantByName("Twin"), made[3]->QueryTransform());

    EXPECT_EQ(DestroyObjectHighLevel(root), 1);
    // Taken once and filtered twice, because TakeEvents empties the record and a second call would
    // find nothing.
    const Events events = TakeEvents();
    EXPECT_EQ(Filter(events, "Deactivate"), labelled("Deactivate:", postOrder));
    // Destruction uses both orders: components are deactivated children first, but told of the
    // coming destruction parents first.
    EXPECT_EQ(Filter(events, "WillDestroy"), labelled("WillDestroy:", preOrder));
}

// Holder (switched off) -> Middle -> Leaf, the leaf's activity forgotten (as a load does) after a move
// of the holder had found the whole subtree settled off: a walk from an ancestor still reaches the leaf
// and deactivates its components, as it does for every object whose activity was not known.
TEST_F(GameObjectTest, AForgottenActivityBelowASettledSubtreeIsDeactivatedWhenAnAncestorSwitches)
{
    GameObject* top = MakeGameObject("Top");
    GameObject* other = MakeGameObject("Other");
    GameObject* holder = MakeGameObject("Holder", false);
    GameObject* middle = MakeGameObject("Middle");
    GameObject* leaf = MakeGameObject("Leaf");
    holder->QueryTransform()->SetParent(top->QueryTransform());
    middle->QueryTransform()->SetParent(holder->QueryTransform());
    leaf->QueryTransform()->SetParent(middle->QueryTransform());
    Add<RecorderComponent>(*leaf, "L");
    leaf->ResetActiveCache();
    // The question makes the leaf work out its forgotten activity again. The result is false
    // because Holder, two levels up, is switched off, although Leaf and Middle are on themselves.
    EXPECT_FALSE(leaf->IsActive());
    // The move is part of the setup: it lets the walk find the subtree below Holder settled as
    // inactive. If it were refused, the rest would test nothing, so the test stops here.
    ASSERT_TRUE(holder->QueryTransform()->SetParent(other->QueryTransform()));
    TakeEvents();

    // Forgets the activity a second time, now after the move, so the leaf is unknown below a
    // subtree that was already found settled.
    leaf->ResetActiveCache();
    other->SetActive(false);
    // A walk that stopped at the settled Holder would miss the leaf and leave this list empty.
    // Only Leaf carries a recorder, so one event is expected.
    EXPECT_EQ(GameObjectTestsCpp::Filter(TakeEvents(), "Deactivate"), std::vector<std::string>{"Deactivate:L"});
    EXPECT_FALSE(leaf->IsActive());
}

TEST_F(GameObjectTest, ReparentingUnderAnInactiveParentDeactivatesWhenTheParentChanges)
{
    GameObject* inactiveParent = MakeGameObject("Off", false);
    GameObject* go = MakeGameObject("Moved");
    Add<RecorderComponent>(*go, "M");
    TakeEvents();
    // The object's own flag stays on; it turns inactive because its new parent is. The move alone
    // has to trigger this, without a call to SetActive.
    go->QueryTransform()->SetParent(inactiveParent->QueryTransform());
    EXPECT_FALSE(go->IsActive());
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Deactivate:M"});

    // A null parent makes the object a root again. No inactive ancestor is left, so it wakes from
    // its own flag.
    go->QueryTransform()->SetParent(nullptr);
    EXPECT_TRUE(go->IsActive());
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"Awake8:M"});
}

TEST_F(GameObjectTest, SetParentIsRefusedWhenItWouldTieALoop)
{
    GameObject* top = MakeGameObject("Top");
    GameObject* below = MakeGameObject("Below");
    below->QueryTransform()->SetParent(top->QueryTransform());
    // The two ways to close a loop: a transform as its own parent, and a descendant as the parent
    // of its ancestor. Either would make walks up or down the hierarchy run forever.
    for (Transform* parent : {top->QueryTransform(), below->QueryTransform()})
    {
        m_Log.Clear();
        EXPECT_FALSE(top->QueryTransform()->SetParent(parent));
        // The caller learns it from the result alone.
        EXPECT_TRUE(m_Log.GetEntries().empty());
        EXPECT_EQ(top->QueryTransform()->GetParent(), nullptr);
    }
}

TEST_F(GameObjectTest, PersistentGameObjectIsNeverActiveWhenActivated)
{
    GameObject* go = MakeGameObject("Asset", false);
    go->SetIsPersistent(true);
    go->Activate();
    // Activate does set the object's own flag; persistence overrules it when the actual activity
    // is worked out.
    EXPECT_TRUE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActive());
    go->SetIsPersistent(false);
}

TEST_F(GameObjectTest, ActivationIsRefusedWhenTheObjectIsBeingDestroyedOrActivated)
{
    GameObject* doomed = MakeGameObject("Doomed", false);
    // Marks the object as being destroyed without destroying it, so the refused activation can be
    // observed on a live object.
    doomed->WillDestroyGameObject();
    doomed->Activate();
    EXPECT_FALSE(doomed->IsSelfActive());
    EXPECT_TRUE(m_Log.HasEntryContaining("GameObjects can not be made active when they are being destroyed."));

    // A component that re-activates its object from inside the object's deactivation.
    GameObject* go = MakeGameObject("Busy");
    Add<RecorderComponent>(*go, "R");
    // Called in the middle of SetActive(false). Letting it through would switch the object on
    // while its components are still being switched off, so the inner call is refused and logged.
    g_OnRecorderDeactivate = [](RecorderComponent& component) { component.GetGameObject().SetActive(true); };
    m_Log.Clear();
    go->SetActive(false);
    EXPECT_TRUE(m_Log.HasEntryContaining("GameObject is already being activated or deactivated."));
    // The outer deactivation completes as if the inner call had not been made, and the activation
    // state returns to 0, so later switches are not refused.
    EXPECT_FALSE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActive());
    EXPECT_EQ(go->GetActivationState(), 0u);
}

TEST_F(GameObjectTest, ActiveListsFollowActivityAndTagWhenTheNodeIsUpdated)
{
    using GameObjectTestsCpp::IsListed;
    ActiveGameObjectLists& lists = *GetActiveGameObjectLists();
    GameObject* go = MakeGameObject("Listed");
    EXPECT_TRUE(IsListed(lists.untagged, go));
    EXPECT_EQ(lists.untagged.Front()->GetData(), go); // new entries go to the front

    go->SetTag(7);
    EXPECT_TRUE(IsListed(lists.untagged, go)); // not moved until the node is updated
    // Waking the object updates its node, which is the point where the new tag takes effect: the
    // entry leaves the untagged list and joins the tagged one, so it is never in both.
    go->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_TRUE(IsListed(lists.tagged, go));
    EXPECT_FALSE(IsListed(lists.untagged, go));

    // Deactivation unlinks the node at once, with no further wake-up call, whichever list it was
    // in.
    go->SetActive(false);
    EXPECT_FALSE(IsListed(lists.tagged, go));
    EXPECT_FALSE(IsListed(lists.untagged, go));
}

TEST_F(GameObjectTest, WillDestroyMarksTheObjectAndTellsEveryComponent)
{
    GameObject* go = MakeGameObject("Doomed");
    Add<RecorderComponent>(*go, "A");
    Add<RecorderComponent>(*go, "B");
    TakeEvents();
    // Called on its own here: it marks the object and notifies the components in list order, but
    // frees nothing, so the object can still be asked about it.
    go->WillDestroyGameObject();
    EXPECT_TRUE(go->IsDestroying());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"WillDestroy:A", "WillDestroy:B"}));
}

// --- names ---

TEST_F(GameObjectTest, ComponentNameIsTheGameObjectsWhenAttachedElseItsClass)
{
    GameObject* go = MakeGameObject("Named");
    RecorderComponent* component = Add<RecorderComponent>(*go, "A");
    EXPECT_STREQ(component->GetName(), "Named");
    // An attached component has no name of its own to set; the new name goes to the game object.
    component->SetName("Renamed");
    EXPECT_STREQ(go->GetName(), "Renamed");

    RecorderComponent* loose = Produce<RecorderComponent>();
    EXPECT_STREQ(loose->GetName(), "RecorderComponent");
    // Without a game object there is nowhere to store a name, so the call has no effect and the
    // class name is still returned.
    loose->SetName("Ignored");
    EXPECT_STREQ(loose->GetName(), "RecorderComponent");

    GameObject* copy = MakeGameObject("Copy", false);
    go->SetLayer(9);
    // The copy starts switched off and ends self active, so the own flag is copied along with the
    // name and the layer.
    copy->CopyFrom(*go);
    EXPECT_STREQ(copy->GetName(), "Renamed");
    EXPECT_EQ(copy->GetLayer(), 9u);
    EXPECT_TRUE(copy->IsSelfActive());
}

TEST_F(GameObjectTest, SetEnabledIsRefusedWhenTheComponentHasNoEnabledFlag)
{
    RecorderComponent* component = Produce<RecorderComponent>();
    EXPECT_FALSE(component->HasEnabledFlag());
    component->SetEnabled(false);
    // The refused call changes nothing: a component without the flag counts as enabled.
    EXPECT_TRUE(component->GetEnabled());
    EXPECT_TRUE(m_Log.HasEntryContaining("Component of class 'RecorderComponent' does not support SetEnabled calls. "
                                         "Do not call SetEnabled on this class."));
}

// --- repairs after loading ---

TEST_F(GameObjectTest, CheckConsistencyRemovesDuplicateAndUnloadableEntries)
{
    GameObject* go = MakeGameObject("Dup");
    RecorderComponent* recorder = Add<RecorderComponent>(*go, "A");
    GameObject::Container& list = go->GetComponentContainerInternal();
    // Writing to the container directly skips the checks made when a component is added, which
    // gives the kind of damaged list a load could leave: a second entry for the same component,
    // then one with no component at all.
    list.push_back(ComponentPair{static_cast<int32_t>(recorder->GetRuntimeTypeIndex()), recorder});
    list.push_back(ComponentPair{0, nullptr});

    go->CheckConsistency();
    // Four entries go in (transform, A, A again, null) and two come out, with the first mention of
    // A kept in its place.
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(go->GetComponentPtrAtIndex(1), recorder);
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Object GameObject (named 'Dup') has multiple entries of the same RecorderComponent component. Removing it!"));
    EXPECT_TRUE(m_Log.HasEntryContaining("Component could not be loaded when loading game object. Cleaning up!"));
    // Both messages have to point at the game object whose list was repaired, not at the
    // component.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        EXPECT_EQ(entry.instanceID, go->GetInstanceID());
}

TEST_F(GameObjectTest, CheckConsistencyRepairsBackReferencesWhenTheyDisagree)
{
    GameObject* go = MakeGameObject("Holder");
    GameObject* other = MakeGameObject("Other");
    RecorderComponent* orphan = Produce<RecorderComponent>();
    RecorderComponent* foreign = Add<RecorderComponent>(*other, "Foreign");
    GameObject::Container& list = go->GetComponentContainerInternal();
    // The orphan has no game object yet, while Foreign points to Other. The check settles them
    // differently: a missing back reference is filled in, but one that names another object wins
    // over this list, so the entry is dropped here and Other keeps its component.
    list.push_back(ComponentPair{0, orphan}); // a stale type index, refreshed by the check
    list.push_back(ComponentPair{0, foreign});

    go->CheckConsistency();
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(go->GetComponentPtrAtIndex(1), orphan);
    EXPECT_EQ(go->GetComponentTypeIndexAtIndex(1), static_cast<int32_t>(RecorderComponent::GetTypeStatic()->typeIndex));
    EXPECT_EQ(orphan->GetGameObjectPtr(), go);
    EXPECT_EQ(foreign->GetGameObjectPtr(), other);
    EXPECT_TRUE(m_Log.HasEntryContaining("Component (RecorderComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_TRUE(m_Log.HasEntryContaining("Component (RecorderComponent) added to multiple GameObjects! Removing it!"));
}

TEST_F(GameObjectTest, CheckConsistencyMergesExtraTransformsIntoOneAtIndexZero)
{
    struct Case
    {
        const char* name;
        bool firstIsRect;
        bool secondIsRect;
        // Tells which transform survives. A RectTransform beats a plain one wherever it is listed;
        // between two of the same class the first stays.
        bool keepsSecond;
        Vector3f keptPosition;
    };
    const Vector3f firstPosition(1.0f, 2.0f, 3.0f);
    const Vector3f secondPosition(7.0f, 8.0f, 9.0f);
    // The position kept is that of the plain transform when the classes differ: (1, 2, 3) if it
    // was listed first, (7, 8, 9) if second. With two plain transforms the first just keeps its
    // own.
    const Case cases[] = {
        {"Transform, Transform", false, false, false, firstPosition},     // same class: no copy
        {"Transform, RectTransform", false, true, true, firstPosition},   // the rect wins and copies
        {"RectTransform, Transform", true, false, false, secondPosition}, // the rect stays and copies
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        GameObject* go = MakeBareGameObject("Merged");
        Transform* first = c.firstIsRect ? Produce<RectTransform>() : Produce<Transform>();
        Transform* second = c.secondIsRect ? Produce<RectTransform>() : Produce<Transform>();
        first->SetLocalPosition(firstPosition);
        second->SetLocalPosition(secondPosition);
        RecorderComponent* other = Produce<RecorderComponent>();
        // Listed ahead of both transforms, so the check also has to move the surviving one to
        // index 0 and push this component to index 1.
        go->AddComponentNoAwake(other);
        go->AddComponentNoAwake(first);
        go->AddComponentNoAwake(second);
        Transform* kept = c.keepsSecond ? second : first;
        Transform* dropped = c.keepsSecond ? first : second;
        GameObject* child = MakeGameObject("Child", false);
        // Hung on the transform that will be dropped, because its children would be lost if the
        // merge did not hand them over to the kept one.
        child->QueryTransform()->SetParent(dropped);

        go->CheckConsistency();
        ASSERT_EQ(go->GetComponentCount(), 2u);
        EXPECT_EQ(go->GetComponentPtrAtIndex(0), kept);
        EXPECT_EQ(go->GetComponentPtrAtIndex(1), other);
        // The dropped transform is detached and left without children, but still alive, so it can
        // be examined here.
        EXPECT_EQ(dropped->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(dropped->GetChildrenCount(), 0u);
        EXPECT_EQ(child->QueryTransform()->GetParent(), kept);
        EXPECT_EQ(kept->GetLocalPosition(), c.keptPosition);
        // In the first case a plain transform is kept, so there is no anchored position to
        // compare.
        if (RectTransform* rect = DynamicObjectCast<RectTransform>(kept))
        {
            EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(c.keptPosition.x, c.keptPosition.y));
        }
        EXPECT_TRUE(m_Log.HasEntryContaining("GameObject has multiple Transform components! Merged into single one."));
        // The transform was there, only more than once, so the check must not also report it as
        // missing.
        EXPECT_FALSE(m_Log.HasEntryContaining("could not be found"));
    }
}

TEST_F(GameObjectTest, CheckConsistencyLeavesPrefabTransformsAloneWhenThereAreSeveral)
{
    GameObject* go = MakeBareGameObject("Prefab");
    Transform* first = Produce<Transform>();
    Transform* second = Produce<Transform>();
    go->AddComponentNoAwake(first);
    go->AddComponentNoAwake(second);
    // Persistence is what separates this from the merge test: the same two transforms are now
    // reported but left in place.
    go->SetIsPersistent(true);
    go->CheckConsistency();
    go->SetIsPersistent(false);

    // Both transforms stay listed, and the second still refers to the object, so nothing was
    // detached either.
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_EQ(second->GetGameObjectPtr(), go);
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Prefab has multiple Transform components! Removing them automatically would not be safe."));
}

TEST_F(GameObjectTest, CheckConsistencyPutsTheTransformFirstAddingOneWhenMissing)
{
    for (bool hasTransform : {false, true})
    {
        SCOPED_TRACE(hasTransform ? "transform listed late" : "no transform");
        m_Log.Clear();
        GameObject* go = MakeBareGameObject("Loaded");
        RecorderComponent* recorder = Produce<RecorderComponent>();
        go->AddComponentNoAwake(recorder);
        // Added after the recorder when present, which puts it at index 1 and makes the check move
        // it. When absent, the check has to create one. Both cases must end with the same layout.
        Transform* listed = hasTransform ? Produce<Transform>() : nullptr;
        if (listed != nullptr)
            go->AddComponentNoAwake(listed);

        go->CheckConsistency();
        ASSERT_EQ(go->GetComponentCount(), 2u);
        Transform* transform = DynamicObjectCast<Transform>(go->GetComponentPtrAtIndex(0));
        ASSERT_NE(transform, nullptr);
        if (listed != nullptr)
        {
            // An existing transform has to be moved, not replaced by a new one, or its position
            // and links would be lost.
            EXPECT_EQ(transform, listed);
        }
        EXPECT_EQ(go->GetComponentPtrAtIndex(1), recorder);
        // The text appears only when a transform had to be made; moving a listed one to the front
        // does not count as missing.
        EXPECT_EQ(m_Log.HasEntryContaining("Transform component could not be found on game object. Adding one!"),
                  !hasTransform);
        EXPECT_FALSE(m_Log.HasEntryContaining("multiple Transform"));
    }
}

TEST_F(GameObjectTest, ComponentCheckConsistencyRelistsItselfWhenItsGameObjectLostIt)
{
    GameObject* go = MakeGameObject("Forgetful");
    RecorderComponent* recorder = Add<RecorderComponent>(*go, "A");
    GameObject::Container& list = go->GetComponentContainerInternal();
    // Erases the list entry behind the component's back, so the component still refers to the
    // object while the object no longer lists it.
    list.erase(list.begin() + go->GetComponentIndex(recorder));
    m_Log.Clear();

    // The repair starts from the component this time: it finds itself missing and goes back into
    // the list, at index 1 after the transform.
    recorder->CheckConsistency();
    EXPECT_EQ(go->GetComponentIndex(recorder), 1);
    ASSERT_TRUE(m_Log.HasEntryContaining(
        "CheckConsistency: GameObject does not reference component RecorderComponent. Fixing."));
    EXPECT_EQ(m_Log.GetEntries()[0].instanceID, go->GetInstanceID());

    m_Log.Clear();
    // A second run finds the two sides in agreement, so it logs nothing and does not add the
    // component again.
    recorder->CheckConsistency();
    EXPECT_TRUE(m_Log.GetEntries().empty());
    EXPECT_EQ(go->GetComponentCount(), 2u);
}
