#pragma once
// The 2D physics module started for a script API test: settings, a time manager, the manager with its
// default scene, and game objects with test box colliders made and destroyed for one test.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Physics2D/Tests/Physics2DTestScripts.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Physics2DScriptTests
{
using Physics2DTests::TestBox;
using Physics2DTests::TestCollider2D;
using Physics2DTestScripts::ContactListener;
using ScriptRuntime::Ref;

// The 2D physics module started for one test over the script API fixture: settings with gravity
// (0, -10), a time manager stepping by 0.02 s, the manager with its default scene.
class Physics2DWorldScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    Physics2DWorldScriptTest() : ScriptAPIFixture({"QuarnEngine.Physics2DModule.dll", "Physics2DTests.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Settings = Object::Produce<Physics2DSettings>();
        m_Settings->Reset();
        m_Settings->SetGravity(Vector2f(0.0f, -10.0f));
        SetManagerInContext(kPhysics2DSettingsSlot, m_Settings);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        m_Time->SetFixedDeltaTime(0.02f);
        SetManagerInContext(kTimeManagerSlot, m_Time);
        StartPhysics2DModule();
        InitializePhysics2DManager();
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = FindLiveObject(*it))
                DestroyObjectHighLevel(object);
        CleanupPhysics2DManager();
        StopPhysics2DModule();
        SetManagerInContext(kPhysics2DSettingsSlot, nullptr);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Time);
        ScriptAPIFixture::TearDown();
    }

    PhysicsManager2D& Manager() { return *GetPhysicsManager2D(); }
    // A game object at (x, y) with a test collider of that box, a rigid body when dynamic, and a script
    // listener when asked.
    GameObject& MakeBox(const char* name, float x, float y, TestBox box, bool dynamic, bool trigger = false,
                        bool listener = true)
    {
        const char* const components[] = {"Transform", nullptr};
        GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
        m_Objects.push_back(gameObject.GetInstanceID());
        gameObject.QueryTransform()->SetPosition(Vector3f(x, y, 0.0f));
        gameObject.SetActive(false);
        if (dynamic)
            AddComponent(gameObject, Rigidbody2D::GetTypeStatic());
        auto& collider = *static_cast<TestCollider2D*>(AddComponent(gameObject, TestCollider2D::GetTypeStatic()));
        collider.m_Boxes = {box};
        collider.SetIsTrigger(trigger);
        gameObject.SetActive(true);
        if (listener)
            WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<ContactListener>();
        return gameObject;
    }
    Ref<ContactListener> ListenerOf(GameObject& gameObject)
    {
        return ScriptRuntime::Cast<ContactListener>(WrapperOf<QuarnEngine::GameObject>(&gameObject)
                                                        ->GetComponent(ScriptRuntime::TypeOf<ContactListener>())
                                                        .Get());
    }
    static TestCollider2D& ColliderOf(GameObject& gameObject) { return *gameObject.QueryComponent<TestCollider2D>(); }
    void Simulate(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Manager().Simulate(Manager().GetDefaultScene(), 0.02f);
    }
    // A pair record as a collision message carries it: one entry per two points, the normal pointing
    // up (from B towards A), rigid bodies on both.
    static ContactPairRecord2D MakeRecord(Collider2D& a, Collider2D& b, int32_t points)
    {
        ContactPairRecord2D record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.colliderA = &a;
        record.colliderB = &b;
        record.rigidbodyA = a.GetGameObject().QueryComponent<Rigidbody2D>();
        record.rigidbodyB = b.GetGameObject().QueryComponent<Rigidbody2D>();
        record.enabled = true;
        record.state = ContactState2D::Stay;
        record.entryCount = (points + 1) / 2;
        for (int32_t e = 0; e < record.entryCount; ++e)
        {
            ContactEntry2D& entry = record.entries[e];
            entry.pointCount = std::min(2, points - e * 2);
            entry.normal = Vector2f(0, 1);
            for (int32_t p = 0; p < entry.pointCount; ++p)
            {
                entry.points[p] = Vector2f(float(e), float(p));
                entry.relativeVelocities[p] = Vector2f(2, 3);
                entry.separations[p] = -0.01f;
                entry.normalImpulses[p] = 5.0f;
            }
        }
        record.liveCount = record.entryCount;
        return record;
    }

    Physics2DSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<int32_t> m_Objects;
};
} // namespace Physics2DScriptTests
