// The messages a particle system sends after its update: one "OnParticleCollision" pair per run of
// collision events against one collider (to the system's game object naming the collider's, and back),
// "OnParticleTrigger" to the system's game object with the ages capped after it, and nothing while the
// game object is being destroyed. The messages are caught by handlers on Transform, which every game
// object of the tests carries.
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParticleMessagesTestsCpp
{
struct Received
{
    int32_t receiver; // the game object
    std::string message;
    int32_t argument; // the game object the message names, 0 for none

    friend bool operator==(const Received&, const Received&) = default;
};

std::vector<Received>* s_Received = nullptr;
// What a handler does to the sending system's particles, as a script's handler might.
ParticleSystem* s_AgeingSystem = nullptr;

void Record(Object* receiver, int32_t messageID, MessageData* data)
{
    if (s_Received == nullptr)
        return;
    Object* argument = data != nullptr ? data->GetObject() : nullptr;
    const char* name = messageID == kOnParticleCollision.messageID ? "OnParticleCollision" : "OnParticleTrigger";
    s_Received->push_back({static_cast<Transform*>(receiver)->GetGameObject().GetInstanceID(), name,
                           argument != nullptr ? argument->GetInstanceID() : 0});
    if (s_AgeingSystem != nullptr)
        for (float& age : s_AgeingSystem->GetParticles().age)
            age = 250.0f;
}

// Once for the test process: Transform handles both messages.
void RegisterRecorders()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(Transform::GetTypeStatic(), kOnParticleCollision, &Record,
                                    kOnParticleCollision.parameterType);
    handler.RegisterMessageCallback(Transform::GetTypeStatic(), kOnParticleTrigger, &Record,
                                    kOnParticleTrigger.parameterType);
    handler.ResolveCallbacks();
    s_Registered = true;
}
} // namespace ParticleMessagesTestsCpp

using namespace ParticleMessagesTestsCpp;

class ParticleMessagesTest : public ParticleSystemObjectTest
{
protected:
    void SetUp() override
    {
        ParticleSystemObjectTest::SetUp();
        RegisterRecorders();
        s_Received = &m_Received;
        for (const char* name : {"Collider A", "Collider B"})
        {
            const char* const components[] = {"Transform", nullptr};
            m_Colliders.push_back(&CreateActiveGameObjectWithComponents(name, components));
        }
        CollisionModule& collision = m_System->GetModules().collisionModule;
        collision.SetEnabled(true);
        collision.collisionMessages = true;
    }
    void TearDown() override
    {
        s_Received = nullptr;
        s_AgeingSystem = nullptr;
        for (GameObject* collider : m_Colliders)
            DestroyObjectHighLevel(collider);
        ParticleSystemObjectTest::TearDown();
    }

    // Events against the colliders by index, in the order given (the update sorts them by collider).
    void SetEvents(const std::vector<int>& colliders)
    {
        dynamic_array<ParticleCollisionEvent>& events = m_System->GetParticles().collisionEvents;
        events.clear();
        for (int collider : colliders)
        {
            ParticleCollisionEvent event;
            const int32_t id = m_Colliders[collider]->QueryTransform()->GetInstanceID();
            event.colliderInstanceID = id;
            event.secondInstanceID = id;
            events.push_back(event);
        }
    }
    int32_t Self() const { return m_Object->GetInstanceID(); }
    int32_t Collider(int i) const { return m_Colliders[i]->GetInstanceID(); }
    Received Pair(bool toSelf, int collider) const
    {
        return toSelf ? Received{Self(), "OnParticleCollision", Collider(collider)}
                      : Received{Collider(collider), "OnParticleCollision", Self()};
    }

    std::vector<GameObject*> m_Colliders;
    std::vector<Received> m_Received;
};

TEST_F(ParticleMessagesTest, EachRunOfEventsAgainstOneColliderSendsOneCollisionPair)
{
    struct Case
    {
        std::vector<int> events;
        std::vector<int> runs; // the collider of each run
    };
    const Case cases[] = {
        {{0}, {0}},
        {{0, 0, 0, 1, 1}, {0, 1}},
        {{1, 1, 0}, {1, 0}},
        {{0, 1, 0}, {0, 1, 0}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.events));
        m_Received.clear();
        SetEvents(c.events);
        m_System->ProcessCollisionAndTriggerMessages();
        std::vector<Received> expected;
        for (int collider : c.runs)
        {
            expected.push_back(Pair(true, collider));
            expected.push_back(Pair(false, collider));
        }
        EXPECT_EQ(m_Received, expected);
    }

    // Without the module's message setting, or with the module off, nothing is sent.
    for (const bool enabled : {true, false})
    {
        CollisionModule& collision = m_System->GetModules().collisionModule;
        collision.SetEnabled(enabled);
        collision.collisionMessages = !enabled;
        m_Received.clear();
        SetEvents({0, 1});
        m_System->ProcessCollisionAndTriggerMessages();
        EXPECT_TRUE(m_Received.empty()) << enabled;
    }
}

TEST_F(ParticleMessagesTest, TheTriggerMessageReachesTheSystemsGameObjectAndAgesAreCappedAfterIt)
{
    m_System->GetModules().collisionModule.SetEnabled(false);
    m_System->GetModules().triggerModule.SetEnabled(true);
    m_System->EmitParticlesExternal(3);
    s_AgeingSystem = m_System; // the handler leaves every age at 250
    m_System->ProcessCollisionAndTriggerMessages();
    ASSERT_EQ(m_Received, (std::vector<Received>{{Self(), "OnParticleTrigger", 0}}));
    for (const float age : m_System->GetParticles().age)
        EXPECT_LE(age, 100.00001f);

    // Trigger module off: no message.
    m_Received.clear();
    m_System->GetModules().triggerModule.SetEnabled(false);
    m_System->ProcessCollisionAndTriggerMessages();
    EXPECT_TRUE(m_Received.empty());
}

TEST_F(ParticleMessagesTest, NothingIsSentWhileTheSystemsGameObjectIsBeingDestroyed)
{
    m_System->GetModules().triggerModule.SetEnabled(true);
    SetEvents({0, 1});
    m_System->ProcessCollisionAndTriggerMessages();
    EXPECT_EQ(m_Received.size(), 5u) << "two pairs and the trigger message while it lives";

    // Marked as the destruction of its hierarchy marks it, before its components go.
    m_Received.clear();
    m_Object->WillDestroyGameObject();
    SetEvents({0, 1});
    m_System->ProcessCollisionAndTriggerMessages();
    EXPECT_TRUE(m_Received.empty());
    DestroyObjectAfterChecks(m_Object); // the rest of that destruction
    m_Object = nullptr;
    m_System = nullptr;
}
