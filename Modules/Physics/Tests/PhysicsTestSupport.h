#pragma once
// What the 3D physics module's tests share: the binary's environment (the object model started, so
// the manager's class initialiser has started the kit and made the default scene), objects made for
// one test and destroyed after it, a registered physics manager, and the test's log.
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/Public/Joint.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Mesh;

class PhysicsScene;
class Rigidbody;
struct ContactReport;

namespace PhysicsTests
{
class PhysicsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Made by the factory and reset, as the data builder makes objects.
    template <class T> T& MakeReset()
    {
        T& object = MakeLoose<T>();
        object.Reset();
        return object;
    }
    // Made by the factory only, as the loader makes objects before reading them.
    template <class T> T& MakeLoose()
    {
        T* object = Object::Produce<T>();
        m_Made.push_back(object);
        return *object;
    }
    // A reset manager in slot 9; TearDown gives the live scenes its defaults again.
    PhysicsManager& RegisterManager();
    // Ends the kit (the class cleanup) for the rest of the test; TearDown starts it again.
    void StopKit();
    int CountEntries(const char* text) const;

    LogCapture m_Log;
    std::vector<Object*> m_Made;
    bool m_KitStopped = false;
    PhysicsManager* m_Manager = nullptr; // the registered one, among m_Made
};

// One physics message a probe received: the receiving game object, the message, and the other
// collider's game object (triggers), the other side's collider's game object (collisions) or the
// force (joint breaks).
struct ProbeEvent
{
    std::string receiver;
    std::string message;
    std::string other;
    float force = 0.0f;
    // Of a collision: the report it carried.
    const ContactReport* report = nullptr;
};

// A component that tells its game object which early messages it handles, as a script would, and
// handles "OnControllerColliderHit" and the seven physics messages, which it records.
class MessageProbe final : public Quarn::Component
{
    QUARN_DECLARE_OBJECT(MessageProbe, Quarn::Component)
public:
    MessageProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    uint32_t GetSupportedMessages() override { return m_Mask; }
    uint32_t m_Mask = 0;

    // Every probe writes here; the fixtures clear it.
    static std::vector<ProbeEvent> s_Events;
    // Run after each recorded event, inside the sending.
    static std::function<void(const ProbeEvent&)> s_OnEvent;
    // "receiver message other" lines of the events, in order.
    static std::vector<std::string> Lines();

protected:
    ~MessageProbe() override = default;
};

// A joint for tests: a kit fixed joint between its game object's body and the world, made on demand.
class TestJoint final : public Quarn::Joint
{
    QUARN_DECLARE_OBJECT(TestJoint, Quarn::Joint)
public:
    TestJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}
    void PreDestroyCleanup() override;
    // Holds the body where it is; false without a body in a scene.
    bool Connect(float breakForce, float breakTorque);

protected:
    ~TestJoint() override = default;
};

// The bit of an early message in a supported-messages mask.
uint32_t MessageBit(const MessageIdentifier& message);

// A registered manager, game objects with transforms made for the test and destroyed after it, and
// the default scene stepped by hand.
class BodyTest : public PhysicsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object at the position, under the parent when given.
    GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f),
                           GameObject* parent = nullptr);
    template <class T> T& Add(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponent(gameObject, T::GetTypeStatic()));
    }
    // The component is added to the object while it is inactive, then the object wakes.
    template <class T> T& AddAsleep(GameObject& gameObject)
    {
        gameObject.SetActive(false);
        T& added = Add<T>(gameObject);
        gameObject.SetActive(true);
        return added;
    }
    PhysicsScene& DefaultScene() const;
    // One kit step of the default scene.
    void Step(float seconds = 0.02f);
    // A probe on the object telling it handles the messages.
    MessageProbe& AddProbe(GameObject& gameObject, std::initializer_list<const MessageIdentifier*> handled);
    // The probe's handled messages from now on.
    void SetHandled(GameObject& gameObject, std::initializer_list<const MessageIdentifier*> handled);
    // The manager's step of the default scene.
    void Simulate(float seconds = 0.02f);

    std::vector<int32_t> m_Objects;
};

// A body test whose meshes go through a module it publishes: the module made for the test is published
// and the one before put back after; teardown destroys the colliders first, then the meshes (whose
// shared kit meshes go through the module), then puts the module back.
class PublishedModuleTest : public BodyTest
{
protected:
    void PublishModule(IPhysics& module)
    {
        m_PreviousModule = GetPhysicsModule();
        SetPhysicsModule(&module);
    }
    void TearDown() override;
    // A triangle mesh destroyed after the test's objects.
    Mesh& MakeMesh(const char* name, const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& indices);

private:
    IPhysics* m_PreviousModule = nullptr;
    std::vector<int32_t> m_MeshIDs;
};
} // namespace PhysicsTests
