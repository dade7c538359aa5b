/*
 * Brings up the object model for tests and records what happens to test components in one
 * process-wide log. EnsureObjectModelForTests registers and numbers the classes and then resolves
 * the message callbacks, and it must run before a test creates objects. From then on handlers,
 * lifecycle overrides and update calls append "what:label" to the log and, where a global hook is
 * set, run it last. The fixture makes objects, remembers them by instance ID and destroys the
 * survivors in TearDown, children before parents. Log, hooks and the pending label are plain
 * globals without a lock, so tests share them one after another.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"

#include "Runtime/BaseClasses/ActiveGameObjectLists.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/ObjectScriptHandle.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

// Class IDs in a range no engine class and no other test class uses.
QUARN_IMPLEMENT_OBJECT(RecorderComponent, 910001, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(DerivedRecorderComponent, 910002, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(SilentComponent, 910003, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(ScriptLikeComponent, 910004, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestBehaviour, 910005, "", TypeFlags::None)

std::function<void(RecorderComponent&, const char*)> g_OnRecorderMessage;
std::function<void(TestBehaviour&, const char*)> g_OnBehaviourCall;
std::function<void(RecorderComponent&)> g_OnRecorderDeactivate;
std::function<void(RecorderComponent&, AwakeFromLoadMode)> g_OnRecorderAwake;

namespace ObjectModelTestSupportCpp
{
// Shared by all test objects, which is what makes the order of calls across objects readable. The
// fixture empties it before and after each test.
std::vector<std::string> s_Events;
std::string s_NextComponentLabel;

// The cast holds because this function is registered for RecorderComponent only, whose handlers
// reach derived classes at most.
void RecorderHandle(Object* receiver, int32_t messageID, MessageData* data)
{
    RecorderComponent* recorder = static_cast<RecorderComponent*>(receiver);
    const char* name = GetMessageIdentifier(messageID).messageName;
    recorder->m_LastDataType = data->type;
    // GetObject is asked only when the data is an Object by type. Otherwise null is stored, so the
    // object of an earlier message does not linger.
    recorder->m_LastDataObject =
        data->type != nullptr && data->type->IsDerivedFrom(Object::GetTypeStatic()) ? data->GetObject() : nullptr;
    LogObjectModelEvent(std::string(name) + ":" + recorder->m_Label);
    // Last: the hook may destroy the recorder.
    if (g_OnRecorderMessage)
    {
        // The copy keeps the running callable alive even if the hook assigns to
        // g_OnRecorderMessage, for example to run only once.
        auto hook = g_OnRecorderMessage;
        hook(*recorder, name);
    }
}

// One function serves every message and takes the name from the ID. It tests the flag itself, so a
// component that implements nothing logs nothing even if ScriptLikeCanHandle was not asked.
void ScriptLikeGeneralHandler(Object* receiver, int32_t messageID, MessageData* data)
{
    ScriptLikeComponent* component = static_cast<ScriptLikeComponent*>(receiver);
    if (component->m_ImplementsMessages)
        LogObjectModelEvent(std::string(GetMessageIdentifier(messageID).messageName) + ":" + component->m_Label);
}

bool ScriptLikeCanHandle(Object* receiver, int32_t messageID, MessageData* data, const MessageIdentifier* message)
{
    return static_cast<ScriptLikeComponent*>(receiver)->m_ImplementsMessages;
}

// Logs before the hook runs, because the hook may destroy the behaviour and its label with it.
void RunBehaviourHook(TestBehaviour& behaviour, const char* phase)
{
    LogObjectModelEvent(std::string(phase) + ":" + behaviour.m_Label);
    if (g_OnBehaviourCall)
    {
        auto hook = g_OnBehaviourCall;
        hook(behaviour, phase);
    }
}

// Looks up by class ID, so the number passed must be the one the class registers under. With
// another number the check would test the wrong class.
bool RegisterIfMissing(int32_t classID, void (*registerClass)(const char*), const char* moduleName)
{
    if (GetTypeManager().FindTypeByClassID(classID) != nullptr)
        return false;
    registerClass(moduleName);
    return true;
}

// Works from the leaves up: all children with their own subtrees, then the components, then the
// game object.
void DestroyHierarchy(GameObject* gameObject)
{
    // The IDs are gathered before anything is destroyed, since destroying a child can change the
    // list being walked, and an ID can be looked up again where a pointer would dangle.
    std::vector<int32_t> children;
    if (Transform* transform = gameObject->QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                children.push_back(child->GetInstanceID());
        }
    }
    for (int32_t childID : children)
    {
        if (GameObject* child = DynamicObjectCast<GameObject>(FindLiveObject(childID)))
            DestroyHierarchy(child);
    }
    GameObject::Container& components = gameObject->GetComponentContainerInternal();
    while (!components.empty())
    {
        Component* component = components.back().component;
        // The entry leaves the container before its component is destroyed, so code that runs
        // during the destruction finds no pointer to it there. The loop asks the container afresh
        // each time, which allows for entries that vanish meanwhile.
        components.pop_back();
        DestroySingleObject(component);
    }
    DestroySingleObject(gameObject);
}

// Marks a parent before its children and destroys nothing, so the whole tree can be walked through
// its transforms.
void MarkHierarchyDestroying(GameObject& gameObject)
{
    gameObject.WillDestroyGameObject();
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                MarkHierarchyDestroying(*child);
        }
    }
}
} // namespace ObjectModelTestSupportCpp

// --- test classes ---

void RecorderComponent::RegisterMessageHandlers(MessageHandler& handler)
{
    using ObjectModelTestSupportCpp::RecorderHandle;
    // All six messages go to the same function, which tells them apart by message ID.
    handler.RegisterMessageCallback(GetTypeStatic(), kOnLayersChanged, &RecorderHandle, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidAddComponent, &RecorderHandle, Component::GetTypeStatic());
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidRemoveComponent, &RecorderHandle,
                                    Component::GetTypeStatic());
    handler.RegisterMessageCallback(GetTypeStatic(), kOnApplicationQuit, &RecorderHandle, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnRectTransformDimensionsChange, &RecorderHandle, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnRectTransformRemoved, &RecorderHandle, nullptr);
}

void RecorderComponent::SupportedMessagesDidChange(uint32_t mask)
{
    // The mask is written in decimal: mask 5 on component A gives "MaskChanged:A:5".
    LogObjectModelEvent("MaskChanged:" + m_Label + ":" + std::to_string(mask));
}

void RecorderComponent::Deactivate(DeactivateOperation operation)
{
    LogObjectModelEvent("Deactivate:" + m_Label);
    if (g_OnRecorderDeactivate)
    {
        // Nothing may touch this component after the hook, which is free to destroy it.
        auto hook = g_OnRecorderDeactivate;
        hook(*this);
    }
}

void RecorderComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The base class goes first, so the log entry and the hook come after its part of the awake.
    Component::AwakeFromLoad(mode);
    LogObjectModelEvent("Awake" + std::to_string(static_cast<int>(mode)) + ":" + m_Label);
    if (g_OnRecorderAwake)
    {
        auto hook = g_OnRecorderAwake;
        hook(*this, mode);
    }
}

void RecorderComponent::WillDestroyComponent()
{
    LogObjectModelEvent("WillDestroy:" + m_Label);
}

void ScriptLikeComponent::RegisterMessageHandlers(MessageHandler& handler)
{
    handler.RegisterAllMessagesCallback(GetTypeStatic(), &ObjectModelTestSupportCpp::ScriptLikeGeneralHandler,
                                        &ObjectModelTestSupportCpp::ScriptLikeCanHandle);
}

void TestBehaviour::Update()
{
    ObjectModelTestSupportCpp::RunBehaviourHook(*this, "Update");
}

void TestBehaviour::FixedUpdate()
{
    ObjectModelTestSupportCpp::RunBehaviourHook(*this, "FixedUpdate");
}

void TestBehaviour::LateUpdate()
{
    ObjectModelTestSupportCpp::RunBehaviourHook(*this, "LateUpdate");
}

// The flags and the execution order are read only here, so a test has to set them before the
// behaviour is added. A later change has no effect until it is added again.
void TestBehaviour::AddToManager()
{
    ++m_AddCount;
    if (m_UsesUpdate)
        GetBehaviourManager()->LinkNode(m_UpdateNode, m_ExecutionOrder);
    if (m_UsesFixedUpdate)
        GetFixedBehaviourManager()->LinkNode(m_FixedUpdateNode, m_ExecutionOrder);
    if (m_UsesLateUpdate)
        GetLateBehaviourManager()->LinkNode(m_LateUpdateNode, m_ExecutionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    ++m_RemoveCount;
    // All three nodes are taken out whatever the flags say, so a flag cleared after AddToManager
    // cannot leave a node linked.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

// --- log and environment ---

std::string TakeNextComponentLabel()
{
    std::string label;
    // The swap leaves the pending label empty, so one label goes to one component and the next
    // gets none unless it is set again.
    label.swap(ObjectModelTestSupportCpp::s_NextComponentLabel);
    return label;
}

void SetNextComponentLabel(const char* label)
{
    // Copied into a std::string, so the text need not outlive the call, but it must not be null.
    ObjectModelTestSupportCpp::s_NextComponentLabel = label;
}

std::vector<std::string>& ObjectModelEvents()
{
    return ObjectModelTestSupportCpp::s_Events;
}

void LogObjectModelEvent(const std::string& event)
{
    ObjectModelTestSupportCpp::s_Events.push_back(event);
}

bool RegisterObjectModelTestClasses()
{
    using ObjectModelTestSupportCpp::RegisterIfMissing;
    // The |= below always evaluates its right side, so every class is tried even after one has
    // been registered.
    bool registered = false;
    // The object-model classes: the engine's class list registers them in the shared start-up, and
    // RegisterIfMissing leaves a registered class alone.
    registered |= RegisterIfMissing(1, &GameObject::RegisterClass, "Core");
    registered |= RegisterIfMissing(2, &Component::RegisterClass, "Core");
    registered |= RegisterIfMissing(4, &Transform::RegisterClass, "Core");
    registered |= RegisterIfMissing(8, &Behaviour::RegisterClass, "Core");
    registered |= RegisterIfMissing(224, &RectTransform::RegisterClass, "Core");
    registered |= RegisterIfMissing(910001, &RecorderComponent::RegisterClass, "Test");
    registered |= RegisterIfMissing(910002, &DerivedRecorderComponent::RegisterClass, "Test");
    registered |= RegisterIfMissing(910003, &SilentComponent::RegisterClass, "Test");
    registered |= RegisterIfMissing(910004, &ScriptLikeComponent::RegisterClass, "Test");
    registered |= RegisterIfMissing(910005, &TestBehaviour::RegisterClass, "Test");
    return registered;
}

void EnsureObjectModelForTests()
{
    static bool s_Ready = false;
    if (s_Ready)
        return;
    // Set before the work starts, so later calls return at once even if the expectation below
    // fails.
    s_Ready = true;

    const bool registered = RegisterObjectModelTestClasses();
    if (registered)
    {
        // Renumbering moves type indices; an object alive now would keep a stale one.
        EXPECT_EQ(GetLiveObjectCount(), 0u) << "objects alive while the test classes are numbered";
        // Numbers the new classes. It has to come before the steps below that file anything by
        // type index.
        GetTypeManager().InitializeTypes();
        CleanupComponentRequirements();
        // Message callbacks and systems bound to a class keep type indices: the handler forgets the
        // old numbering (an index of the transform's may now be a test class's) and the transform
        // classes register again.
        GetMessageHandler().Cleanup();
        // Cleanup comes before initialization for both transform classes, so that what they
        // registered under the old indices is gone before they register anew.
        Transform::CleanupClass();
        Transform::InitializeClass();
        RectTransform::CleanupClass();
        RectTransform::InitializeClass();
        // The awake order's table is filed by type index too: built again for the new numbering.
        SetupAwakeOrderTable();
    }
    // The shared environment ran the class callbacks before these classes were registered.
    if (GetActiveGameObjectLists() == nullptr)
        GameObject::InitializeClass();
    // Tested like the lists above, so an environment that already has its managers does not get
    // them a second time.
    if (GetBehaviourManager() == nullptr)
        Behaviour::InitializeClass();

    RegisterMessageIdentifiers();
    RegisterMessageHandlerStatic();
    InitCleanupRegistry::ExecuteInitializations();
    MessageHandler& handler = GetMessageHandler();
    // The order matters from here: the handler is initialized after the types have their final
    // numbers, then the classes add their callbacks, and ResolveCallbacks comes last so that it
    // sees all of them.
    handler.Initialize(Object::GetTypeStatic());
    RecorderComponent::RegisterMessageHandlers(handler);
    ScriptLikeComponent::RegisterMessageHandlers(handler);
    handler.ResolveCallbacks();
}

// Accepts null, which TearDown passes for an object the test has already destroyed.
void DestroyGameObjectForTest(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return;
    if (gameObject->IsActive())
        gameObject->Deactivate(DeactivateOperation::DestroyGameObject);
    // The whole tree is marked before the first object goes, so code that runs during a
    // destruction sees every descendant already marked.
    ObjectModelTestSupportCpp::MarkHierarchyDestroying(*gameObject);
    ObjectModelTestSupportCpp::DestroyHierarchy(gameObject);
}

// --- fixture ---

void ObjectModelTest::SetUp()
{
    EnsureObjectModelForTests();
    // Cleared after the bring-up, so a test starts with an empty log whatever ran before it.
    ObjectModelEvents().clear();
}

void ObjectModelTest::TearDown()
{
    // The hooks go first. They may capture locals of the test body, which has ended, and the
    // destruction below would call them.
    g_OnRecorderMessage = nullptr;
    g_OnBehaviourCall = nullptr;
    g_OnRecorderDeactivate = nullptr;
    g_OnRecorderAwake = nullptr;
    // Looked up by ID because an object may be gone by now. If a parent and its child are both
    // listed, destroying the parent takes the child along, and the child's own ID then finds
    // nothing.
    for (int32_t id : m_GameObjects)
        DestroyGameObjectForTest(DynamicObjectCast<GameObject>(FindLiveObject(id)));
    for (int32_t id : m_LooseObjects)
        DestroySingleObject(FindLiveObject(id));
    // The destruction above writes to the log as well, so it is emptied once more.
    ObjectModelEvents().clear();
}

GameObject* ObjectModelTest::MakeGameObject(const char* name, bool active)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    // Noted right after creation, so TearDown finds the object however the test goes on.
    m_GameObjects.push_back(gameObject->GetInstanceID());
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AddComponent(*gameObject, Transform::GetTypeStatic());
    // Activation is last, when the name and the Transform are in place.
    if (active)
        gameObject->Activate();
    return gameObject;
}

// Skips AwakeFromLoad, the Transform and activation, which MakeGameObject performs.
GameObject* ObjectModelTest::MakeBareGameObject(const char* name)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    m_GameObjects.push_back(gameObject->GetInstanceID());
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}

Component* ObjectModelTest::AddComponentForTest(GameObject& gameObject, const TypeRecord* type)
{
    // Without the admission rules: the object-model tests put several components of one class on a
    // game object.
    return AddComponentInternal(gameObject, type, nullptr, nullptr);
}

TestBehaviour* ObjectModelTest::MakeBehaviour(const char* label, int32_t executionOrder)
{
    // Created inactive so that the order is set before activation puts the behaviour into its
    // manager. MakeBehaviour("B", 5) is thus linked with order 5 and not with the default 0.
    GameObject* gameObject = MakeGameObject(label, false);
    TestBehaviour* behaviour = Add<TestBehaviour>(*gameObject, label);
    behaviour->m_ExecutionOrder = executionOrder;
    gameObject->Activate();
    return behaviour;
}

std::vector<std::string> ObjectModelTest::TakeEvents()
{
    std::vector<std::string> events;
    // The swap empties the shared log, so each call returns only what was logged since the
    // previous one.
    events.swap(ObjectModelEvents());
    return events;
}
