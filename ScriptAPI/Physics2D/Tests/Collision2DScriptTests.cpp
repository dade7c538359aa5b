// The 2D physics module's script side of collisions: script behaviours receiving the collision and
// trigger messages through the engine's message dispatch, the Collision2D objects the manager makes
// (seen from each receiver, reused or new), their layouts against the engine's, the 2D physics script
// class table with and without its image, and Collider2D's natives.
#include "Generated/Physics2DScriptingClassRows.h"
#include "Modules/Physics2D/Generated/Physics2DScriptingClasses.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/ScriptingCollision2D.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Collision2D.h"
#include "ScriptAPI/Physics2D/Physics2DValueTypes.h"
#include "ScriptAPI/Physics2D/Tests/Physics2DTestScripts.h"
#include "ScriptAPI/Physics2D/Tests/Physics2DWorldScriptTest.h"

#include <cstring>
#include <string>

namespace Physics2DScriptTests
{
using Physics2DTests::TestBox;
using Physics2DTests::TestCollider2D;
using Physics2DTestScripts::ContactListener;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

using Collision2DScriptTest = Physics2DWorldScriptTest;

TEST_F(Collision2DScriptTest, ScriptBehavioursReceiveCollisionAndTriggerMessagesThroughTheDispatch)
{
    GameObject& ground = MakeBox("ground", 0, -0.5f, TestBox{10.0f, 0.5f, 0, 0}, false, false, false);
    GameObject& zone = MakeBox("zone", 0, 0.5f, TestBox{1.0f, 1.0f, 0, 0}, false, true);
    GameObject& box = MakeBox("box", 0, 0.6f, TestBox{}, true);
    for (int step = 0; step < 20 && ListenerOf(box)->m_CollisionEnters == 0; ++step)
        Simulate(1);
    const Ref<ContactListener> listener = ListenerOf(box);
    EXPECT_EQ(listener->m_CollisionEnters, 1);
    EXPECT_EQ(listener->m_LastOther, ColliderOf(ground).GetInstanceID());
    EXPECT_EQ(listener->m_LastContactCount, 2);
    EXPECT_NEAR(listener->m_LastNormal.y, 1.0f, 1e-5f) << "from the ground towards the box";
    ASSERT_TRUE(listener->m_LastCollision);
    EXPECT_EQ(listener->m_LastCollision->m_OtherCollider, ColliderOf(box).GetInstanceID());
    EXPECT_EQ(listener->m_LastCollision->m_OtherRigidbody, box.QueryComponent<Rigidbody2D>()->GetInstanceID());
    EXPECT_EQ(listener->m_LastCollision->m_Rigidbody, 0) << "the ground has none";
    EXPECT_TRUE(listener->m_LastCollision->m_LegacyContacts) << "reuse is off: an array of its own";
    EXPECT_FALSE(listener->m_LastCollision->m_ReusedContacts);
    EXPECT_EQ(
        ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(listener->m_LastCollision->m_LegacyContacts.Get())),
        2);
    // The trigger hands over the other collider's wrapper, made for the message.
    const Ref<ContactListener> zoneListener = ListenerOf(zone);
    EXPECT_EQ(zoneListener->m_TriggerEnters, 1);
    ASSERT_TRUE(zoneListener->m_LastTrigger);
    EXPECT_EQ(zoneListener->m_LastTrigger->GetInstanceID(), ColliderOf(box).GetInstanceID());
    EXPECT_EQ(listener->m_TriggerEnters, 1);
    EXPECT_EQ(listener->m_LastTrigger->GetInstanceID(), ColliderOf(zone).GetInstanceID());
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A script component added by code takes its messages into its game object's mask (the collision
// reports skip game objects whose mask lacks the message).
TEST_F(Collision2DScriptTest, ScriptReceiverAddedByCodePutsItsCollisionMessagesInItsGameObjectsMask)
{
    GameObject& plain = MakeBox("plain", 0, 0, TestBox{}, true, false, false);
    GameObject& listening = MakeBox("listening", 3, 0, TestBox{}, true);
    for (const MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D})
    {
        SCOPED_TRACE(message->messageName);
        ASSERT_LT(message->messageID, 32);
        const uint32_t bit = 1u << static_cast<uint32_t>(message->messageID);
        EXPECT_EQ(plain.GetSupportedMessages() & bit, 0u);
        EXPECT_NE(listening.GetSupportedMessages() & bit, 0u);
    }
    const uint32_t exitBit = 1u << static_cast<uint32_t>(kOnCollisionExit2D.messageID);
    EXPECT_EQ(listening.GetSupportedMessages() & exitBit, 0u) << "the script has no OnCollisionExit2D";
}

// A behaviour's part of its game object's mask is its script class's early script messages (a
// method it lacks, or a message that is not early, adds no bit), the same as walking every message
// through its method table, and it follows the behaviour to a new script class.
TEST_F(Collision2DScriptTest, BehaviourMaskIsItsScriptClassesEarlyMessagesWhenBuiltOrWhenItsScriptChanges)
{
    const auto early = [](const MessageIdentifier& message) {
        return message.HasOption(MessageIdentifier::kSendToScripts) &&
               message.HasOption(MessageIdentifier::kEarlyMessage) && message.messageID >= 0;
    };
    const auto bitsOf = [&early](std::initializer_list<const MessageIdentifier*> messages) {
        uint32_t mask = 0;
        for (const MessageIdentifier* message : messages)
            if (early(*message))
                mask |= 1u << (static_cast<uint32_t>(message->messageID) % 32u);
        return mask;
    };
    const auto walk = [&early](const ::MonoBehaviour& behaviour) {
        uint32_t mask = 0;
        for (const MessageIdentifier* message : *GetMessageListPtr())
            if (early(*message) && behaviour.GetManagedRef().GetMethod(kScriptMessageSlotBase + message->messageID) != nullptr)
                mask |= 1u << (static_cast<uint32_t>(message->messageID) % 32u);
        return mask;
    };
    struct Case
    {
        const char* name;
        ScriptingClassPtr klass;
        uint32_t expected;
    };
    const Case cases[] = {
        // OnTriggerEnter2D is a script message but not an early one: no bit.
        {"ContactListener", ContactListener::StaticClass(),
         bitsOf({&kOnCollisionEnter2D, &kOnCollisionStay2D})},
        {"ExitListener", Physics2DTestScripts::ExitListener::StaticClass(), bitsOf({&kOnCollisionExit2D})},
    };
    ASSERT_NE(cases[0].expected, 0u);
    ASSERT_NE(cases[0].expected, cases[1].expected);
    const Case* previous = &cases[1];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = MakeBox(c.name, 0, 0, TestBox{}, true, false, false);
        MonoScript* first = MonoScript::CreateScriptForClass(previous->klass);
        MonoScript* second = MonoScript::CreateScriptForClass(c.klass);
        auto* behaviour = static_cast<::MonoBehaviour*>(
            AddComponent(gameObject, ::MonoBehaviour::GetTypeStatic(), previous->klass));
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->GetSupportedMessages(), previous->expected);
        EXPECT_EQ(behaviour->GetSupportedMessages(), walk(*behaviour));
        behaviour->SetScript(second);
        ASSERT_NE(behaviour->GetInstance(), nullptr);
        EXPECT_EQ(behaviour->GetSupportedMessages(), c.expected);
        EXPECT_EQ(behaviour->GetSupportedMessages(), walk(*behaviour));
        DestroyObjectHighLevel(&gameObject);
        DestroySingleObject(first);
        DestroySingleObject(second);
        previous = &c;
    }
}

TEST_F(Collision2DScriptTest, CollisionDataIsSeenFromEachReceiverAndReusedWhenTheSettingsAsk)
{
    GameObject& first = MakeBox("first", 0, 0, TestBox{}, true, false, false);
    GameObject& second = MakeBox("second", 3, 0, TestBox{}, true, false, false);
    ContactPairRecord2D record = MakeRecord(ColliderOf(first), ColliderOf(second), 3);
    for (bool reuse : {false, true})
    {
        SCOPED_TRACE(reuse ? "reuse" : "no reuse");
        m_Settings->SetReuseCollisionCallbacks(reuse);
        record.receivingCollider = record.colliderA;
        const Ref<QuarnEngine::Collision2D> forA =
            ScriptRuntime::Cast<QuarnEngine::Collision2D>(Manager().GetCollision2D(record));
        ASSERT_TRUE(forA);
        EXPECT_EQ(forA->m_Collider, ColliderOf(second).GetInstanceID()) << "the other collider";
        EXPECT_EQ(forA->m_OtherCollider, ColliderOf(first).GetInstanceID());
        EXPECT_EQ(forA->get_contactCount(), 3);
        EXPECT_FLOAT_EQ(forA->get_relativeVelocity().x, 2.0f);
        EXPECT_TRUE(forA->get_enabled());
        const QuarnEngine::ContactPoint2D pointA = forA->GetContact(2);
        EXPECT_FLOAT_EQ(pointA.m_Normal.y, 1.0f);
        EXPECT_FLOAT_EQ(pointA.m_Point.x, 1.0f) << "the second entry's first point";
        EXPECT_FLOAT_EQ(pointA.m_NormalImpulse, 5.0f);
        EXPECT_EQ(RaisedBy([&] { forA->GetContact(3); }).className, "IndexOutOfRangeException");
        const int32_t otherID = forA->m_Collider;

        record.receivingCollider = record.colliderB;
        const Ref<QuarnEngine::Collision2D> forB =
            ScriptRuntime::Cast<QuarnEngine::Collision2D>(Manager().GetCollision2D(record));
        EXPECT_EQ(forB->m_Collider, ColliderOf(first).GetInstanceID());
        EXPECT_EQ(forB->m_Rigidbody, first.QueryComponent<Rigidbody2D>()->GetInstanceID());
        EXPECT_FLOAT_EQ(forB->GetContact(0).m_Normal.y, -1.0f) << "normals point at the receiver";
        EXPECT_FLOAT_EQ(forB->get_relativeVelocity().y, -3.0f);
        EXPECT_EQ(forB.Get() == forA.Get(), reuse) << "one object serves every callback with reuse";
        if (!reuse)
            EXPECT_EQ(otherID, forA->m_Collider) << "a new object leaves the earlier one as it was";
    }
}

TEST_F(Collision2DScriptTest, SharedContactArrayGrowsOnceAndCallbacksAllocateNothingAfterWarmUp)
{
    m_Settings->SetReuseCollisionCallbacks(true);
    GameObject& first = MakeBox("first", 0, 0, TestBox{}, true, false, false);
    GameObject& second = MakeBox("second", 3, 0, TestBox{}, true, false, false);
    EXPECT_EQ(Manager().GetReusableContactArray(), nullptr);
    // A pair records at most 32 entries (64 points), so a 200-point array comes from the array request
    // alone; a first collision makes the array of the start capacity.
    ContactPairRecord2D record = MakeRecord(ColliderOf(first), ColliderOf(second), 3);
    record.receivingCollider = record.colliderA;
    Manager().GetCollision2D(record);
    ASSERT_NE(Manager().GetReusableContactArray(), nullptr);
    EXPECT_EQ(ScriptingArrayLength(Manager().GetReusableContactArray()), PhysicsManager2D::kContactArrayStartCapacity);
    ScriptingArrayPtr grown = Manager().GetContactArray(200, true);
    EXPECT_EQ(ScriptingArrayLength(grown), 200);
    const Ref<QuarnEngine::Collision2D> collision =
        ScriptRuntime::Cast<QuarnEngine::Collision2D>(Manager().GetCollision2D(record));
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(collision->m_ReusedContacts.Get()), grown);
    EXPECT_EQ(ScriptingArrayLength(grown), 200) << "a 3-point collision reuses it";
    EXPECT_EQ(collision->get_contactCount(), 3);

    // Callbacks through the dispatch: after the first, nothing new waits to be released.
    MakeBox("ground", 0, -0.5f, TestBox{10.0f, 0.5f, 0, 0}, false, false, false);
    GameObject& box = MakeBox("box", 0, 0.45f, TestBox{}, true);
    Simulate(2);
    ScriptingReachSafePoint();
    ASSERT_GE(ListenerOf(box)->m_CollisionEnters + ListenerOf(box)->m_CollisionStays, 2);
    ScriptingReachSafePoint();
    const int32_t stays = ListenerOf(box)->m_CollisionStays;
    ScriptingReachSafePoint();
    Simulate(5);
    EXPECT_EQ(ListenerOf(box)->m_CollisionStays, stays + 5);
    EXPECT_EQ(ScriptRuntime::GetDeferredReleaseCount(), 0u) << "no script object was made for the callbacks";
    EXPECT_EQ(ListenerOf(box)->m_LastCollision.Get(), Manager().GetReusableCollision());
    ScriptingReachSafePoint();
    m_Settings->SetReuseCollisionCallbacks(false);
    Simulate(1);
    EXPECT_GT(ScriptRuntime::GetDeferredReleaseCount(), 0u) << "without reuse every callback makes its objects";
}

TEST_F(Collision2DScriptTest, ScriptLayoutsMatchWhatTheManagerWrites)
{
    struct Row
    {
        ScriptRuntime::Class* cls;
        const char* field;
        size_t offset; // as the engine writes it, object or box header included
    };
    constexpr size_t kHeader = kScriptingObjectHeaderSize;
    const Row rows[] = {
        {ScriptRuntime::ClassOf<QuarnEngine::ContactPoint2D>(), "m_Point",
         kHeader + offsetof(ScriptingContactPoint2D, point)},
        {ScriptRuntime::ClassOf<QuarnEngine::ContactPoint2D>(), "m_Normal",
         kHeader + offsetof(ScriptingContactPoint2D, normal)},
        {ScriptRuntime::ClassOf<QuarnEngine::ContactPoint2D>(), "m_RelativeVelocity",
         kHeader + offsetof(ScriptingContactPoint2D, relativeVelocity)},
        {ScriptRuntime::ClassOf<QuarnEngine::ContactPoint2D>(), "m_Separation",
         kHeader + offsetof(ScriptingContactPoint2D, separation)},
        {ScriptRuntime::ClassOf<QuarnEngine::ContactPoint2D>(), "m_TangentImpulse",
         kHeader + offsetof(ScriptingContactPoint2D, tangentImpulse)},
        {ScriptRuntime::ClassOf<QuarnEngine::ContactPoint2D>(), "m_OtherRigidbody",
         kHeader + offsetof(ScriptingContactPoint2D, otherRigidbody)},
        {ScriptRuntime::ClassOf<QuarnEngine::ContactPoint2D>(), "m_Enabled",
         kHeader + offsetof(ScriptingContactPoint2D, enabled)},
        {ScriptRuntime::ClassOf<QuarnEngine::Collision2D>(), "m_Collider",
         kHeader + offsetof(ScriptingCollision2DFields, collider)},
        {ScriptRuntime::ClassOf<QuarnEngine::Collision2D>(), "m_OtherRigidbody",
         kHeader + offsetof(ScriptingCollision2DFields, otherRigidbody)},
        {ScriptRuntime::ClassOf<QuarnEngine::Collision2D>(), "m_RelativeVelocity",
         kHeader + offsetof(ScriptingCollision2DFields, relativeVelocity)},
        {ScriptRuntime::ClassOf<QuarnEngine::Collision2D>(), "m_Enabled",
         kHeader + offsetof(ScriptingCollision2DFields, enabled)},
        {ScriptRuntime::ClassOf<QuarnEngine::Collision2D>(), "m_ContactCount",
         kHeader + offsetof(ScriptingCollision2DFields, contactCount)},
        {ScriptRuntime::ClassOf<QuarnEngine::Collision2D>(), "m_ReusedContacts",
         kHeader + offsetof(ScriptingCollision2DFields, reusedContacts)},
        {ScriptRuntime::ClassOf<QuarnEngine::Collision2D>(), "m_LegacyContacts",
         kHeader + offsetof(ScriptingCollision2DFields, legacyContacts)},
        {ScriptRuntime::ClassOf<QuarnEngine::PhysicsJobOptions2D>(), "m_InterpolationPosesPerJob", kHeader + 4},
        {ScriptRuntime::ClassOf<QuarnEngine::PhysicsJobOptions2D>(), "m_IslandSolverContactsPerJob", kHeader + 60},
    };
    for (const Row& row : rows)
    {
        ASSERT_NE(row.cls, nullptr);
        SCOPED_TRACE(std::string(row.cls->GetName()) + "." + row.field);
        const ScriptRuntime::Field* field = row.cls->FindField(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(static_cast<size_t>(field->GetOffset()), row.offset);
    }
}

TEST_F(Collision2DScriptTest, ClassTableFillsEverySlotWithTheImageAndLogsOnlyRequiredMissesWithout)
{
    // With the image listed (the fixture's set-up): every slot found, nothing logged.
    InitPhysics2DScriptingClasses();
    const Physics2DScriptingClasses* table = GetPhysics2DScriptingClasses();
    for (const Physics2DScriptingClassRow& row : kPhysics2DScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        void* slot = nullptr;
        std::memcpy(&slot, reinterpret_cast<const char*>(table) + row.offset, sizeof(slot));
        EXPECT_NE(slot, nullptr);
        EXPECT_FALSE(row.pending);
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();

    // A script manager without the image: the optional rows stay silent, the two required ones log.
    dynamic_array<core::string> names;
    names.push_back(core::string("QuarnEngine.dll"));
    names.push_back(core::string("QuarnEngine.CoreModule.dll"));
    dynamic_array<int32_t> kinds;
    kinds.push_back(0);
    kinds.push_back(kScriptingAssemblyEngineModule);
    m_ScriptManager->SetAssemblyList(names, kinds);
    m_ScriptManager->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_Log.Clear();
    InitPhysics2DScriptingClasses();
    table = GetPhysics2DScriptingClasses();
    for (const Physics2DScriptingClassRow& row : kPhysics2DScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        void* slot = nullptr;
        std::memcpy(&slot, reinterpret_cast<const char*>(table) + row.offset, sizeof(slot));
        EXPECT_EQ(slot, nullptr);
        const std::string miss =
            std::string("Unable to find type [QuarnEngine.Physics2DModule.dll]QuarnEngine.") + row.classPath;
        EXPECT_EQ(std::strstr(m_Log.GetConsoleText().c_str(), miss.c_str()) != nullptr, !row.optional) << miss;
    }
    // The manager makes no collision object without its classes.
    GameObject& first = MakeBox("first", 0, 0, TestBox{}, true, false, false);
    ContactPairRecord2D record = MakeRecord(ColliderOf(first), ColliderOf(first), 1);
    record.receivingCollider = record.colliderA;
    EXPECT_EQ(Manager().GetCollision2D(record), nullptr);
}

TEST_F(Collision2DScriptTest, ColliderIsTriggerFromScriptBuildsTheShapesAsSensors)
{
    GameObject& box = MakeBox("box", 0, 0, TestBox{}, true, false, false);
    const Ref<QuarnEngine::Collider2D> collider = WrapperOf<QuarnEngine::Collider2D>(&ColliderOf(box));
    ASSERT_TRUE(collider);
    collider->set_isTrigger(true);
    EXPECT_TRUE(ColliderOf(box).GetIsTrigger());
    ASSERT_TRUE(ColliderOf(box).HasShapes());
    EXPECT_EQ(Manager().GetColliderGameObject(ColliderOf(box).GetInstanceID()), &box);
}
} // namespace Physics2DScriptTests
