#pragma once
// What the 2D physics module's tests share: objects made for one test and destroyed after it, a
// record of what the 2D physics manager's hooks were asked, and the log of the test; a fixture with
// the module started (settings, a time manager and the manager with its default scene); bodies with
// boxes made straight on their Box2D body; and a test joint component. The binary's environment
// starts the object model with the test classes and resolves the message handlers.
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"

#include <box2d/b2_world_callbacks.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class GameObject;
class Physics2DSettings;
class PhysicsManager2D;
class TimeManager;
class Transform;
class b2Fixture;

namespace Physics2DTests
{
class TestCollider2D;
struct TestBox;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float kStep = 0.02f;

// What the manager was asked while the recorder's hooks were installed.
struct ManagerRecord
{
    int initializeCalls = 0;
    int cleanupCalls = 0;
    std::vector<Vector2f> gravities;
};

class Physics2DTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetPhysics2DManagerHooks(nullptr);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
    }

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

    // Installs hooks that write into m_Manager.
    void InstallRecordingManager();
    // Every console text of the test, for failure messages.
    std::string LogText() const { return m_Log.GetConsoleText().c_str(); }
    // The instance ID the first entry containing the text carries; -1 when no entry contains it.
    int32_t InstanceIDOfEntry(const char* text) const;
    // Entries whose message contains the text.
    int CountEntries(const char* text) const;

    LogCapture m_Log;
    ManagerRecord m_Manager;

private:
    std::vector<Object*> m_Made;
};

// A joint for the scenes' break tests: a component whose Box2D joint a test makes, with break
// limits, listed in the scene's joint list. Its "OnJointBreak2D" handler counts and runs s_OnBreak.
class TestJoint2D final : public Component, public PhysicsJoint2D
{
    QUARN_DECLARE_OBJECT(TestJoint2D, Component)
public:
    TestJoint2D(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();

    float GetBreakForce() const override { return m_BreakForce; }
    float GetBreakTorque() const override { return m_BreakTorque; }
    b2Joint* GetBox2DJoint() const override { return m_Joint; }
    Quarn::Component& GetJointComponent() override { return *this; }
    void ForgetBox2DJoint() override { m_Joint = nullptr; }
    void BodyDestroyed(bool deactivating) override { ++m_BodyDestroyedCalls; }
    void RecreateBox2DJoint() override { ++m_RecreateCalls; }
    // Its Box2D joint goes with it, as any joint component's does.
    void PreDestroyCleanup() override;

    float m_BreakForce = std::numeric_limits<float>::infinity();
    float m_BreakTorque = std::numeric_limits<float>::infinity();
    b2Joint* m_Joint = nullptr;
    int m_Breaks = 0;
    int m_BodyDestroyedCalls = 0;
    int m_RecreateCalls = 0;
    // Run by the break handler with the receiving joint.
    static std::function<void(TestJoint2D&)> s_OnBreak;

protected:
    ~TestJoint2D() override = default;
};

// In place of the scene's listener: runs its call from the world's first new contact, inside the
// step, and counts the contacts that began.
class CallingListener final : public b2ContactListener
{
public:
    explicit CallingListener(std::function<void()> run) : m_Run(std::move(run)) {}
    void BeginContact(b2Contact*) override
    {
        if (m_Run)
            m_Run();
        m_Run = nullptr;
        ++m_Calls;
    }
    int m_Calls = 0;

private:
    std::function<void()> m_Run;
};

// A step member that counts its calls and runs s_OnStep.
struct CountingStepMember final : PhysicsStepMember2D
{
    bool IsStepActive() const override { return active; }
    void StepUpdate(double timeStep) override;
    bool active = true;
    int calls = 0;
    double lastStep = 0.0;
    std::function<void()> onStep;
};

// The module started around each test: settings (gravity (0, -10)) and a time manager in their slots,
// the manager initialised with its default scene. Game objects made here go after the test.
class PhysicsWorldTest : public Physics2DTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    PhysicsManager2D& Manager() const;
    PhysicsScene2D& DefaultScene() const;
    // An active game object with a transform at (x, y), under parent when given.
    GameObject& MakeObject(const char* name, float x = 0.0f, float y = 0.0f, GameObject* parent = nullptr);
    // A rigid body of the type on a new game object; made inactive first when interpolation or
    // sleeping is asked for, so that the state applies as the object wakes.
    Rigidbody2D& MakeBody(const char* name, float x, float y, RigidbodyType2D type = RigidbodyType2D::Dynamic,
                          GameObject* parent = nullptr,
                          RigidbodyInterpolation2D interpolation = RigidbodyInterpolation2D::None);
    // A box fixture straight on the body's Box2D body (density 1 unless given).
    b2Fixture* AddBox(Rigidbody2D& body, float halfWidth, float halfHeight, float density = 1.0f,
                      float centerX = 0.0f, float centerY = 0.0f);
    // A static box on the scene's ground body.
    b2Fixture* AddGroundBox(PhysicsScene2D& scene, float x, float y, float halfWidth, float halfHeight);
    // A test collider of that box on the game object, set up while the object is inactive so that it
    // builds its shapes once, as the object wakes.
    TestCollider2D& AddCollider(GameObject& gameObject, const TestBox& box, bool trigger = false);
    // A game object at (x, y) with a rigid body of the type (none when static is asked for: its shapes
    // go on the ground body), a test collider of that box and a contact recorder.
    GameObject& MakeColliderObject(const char* name, float x, float y, const TestBox& box, bool trigger = false,
                                   const RigidbodyType2D* type = nullptr, GameObject* parent = nullptr);
    // The same with a dynamic rigid body.
    GameObject& MakeDynamicBox(const char* name, float x, float y, float halfWidth = 0.5f, float halfHeight = 0.5f);
    // A static ground collider (no rigid body) whose top is at y = 0.
    GameObject& MakeGround(const char* name = "ground", float halfWidth = 10.0f);
    static TestCollider2D& ColliderOf(GameObject& gameObject);
    static Rigidbody2D& RigidbodyOf(GameObject& gameObject);
    bool Simulate(int steps = 1, float step = kStep);
    // Destroys the game objects this fixture made, newest first.
    void DestroyMadeObjects();
    static uint32_t StepsOf(const PhysicsScene2D& scene);

    Physics2DSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;

private:
    std::vector<int32_t> m_Objects;
};

// The rigid body's transform.
Transform& TransformOf(Rigidbody2D& body);

// The test classes of the binary, registered before the classes are numbered.
void RegisterPhysics2DTestClasses();
} // namespace Physics2DTests
