// The 2D body reset over an engine body of the 2D physics module's world.
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"

namespace StandardScriptsTests
{
namespace
{
// Brings up the 2D physics manager by hand around each test, since the reset acts on a real engine
// body and not on a stub.
class ResetBodyTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ResetBodyTest() : ScriptAPIFixture({"QuarnEngine.Physics2DModule.dll", "Ostrevan.StandardScripts.dll"}) {}
    // The settings and the time manager are placed in their slots before the module and its
    // manager start, so both are there to be found during start-up.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Settings = ::Object::Produce<Physics2DSettings>();
        m_Settings->Reset();
        SetManagerInContext(kPhysics2DSettingsSlot, m_Settings);
        m_Time = ::Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        StartPhysics2DModule();
        InitializePhysics2DManager();
    }
    // Undoes SetUp from the top down. The holder goes first, while the physics manager its body
    // belongs to still exists. The slots are emptied before the two managers are destroyed, so
    // that the context never points at a destroyed object.
    void TearDown() override
    {
        // Empty if the test ended before it made its object.
        if (m_Holder)
            QuarnEngine::Object::DestroyImmediate(m_Holder);
        m_Holder = ScriptRuntime::Ref<QuarnEngine::GameObject>();
        CleanupPhysics2DManager();
        StopPhysics2DModule();
        SetManagerInContext(kPhysics2DSettingsSlot, nullptr);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Time);
        ScriptAPIFixture::TearDown();
    }

    // Owned by the fixture: the context slots only refer to these two, and TearDown destroys them.
    Physics2DSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
    ScriptRuntime::Ref<QuarnEngine::GameObject> m_Holder;
};
} // namespace

TEST_F(ResetBodyTest, AMovingBodyStopsWithTheTypeSet)
{
    // The null marks the end of the component list.
    const char* const components[] = {"Transform", nullptr};
    ::GameObject& holder = CreateGameObjectWithComponents("body", true, 0, components);
    // Handed to the fixture at once, so TearDown destroys the object even when an ASSERT below
    // ends the test early.
    m_Holder = WrapperOf<QuarnEngine::GameObject>(&holder);
    ::Rigidbody2D& native = *static_cast<::Rigidbody2D*>(AddComponent(holder, ::Rigidbody2D::GetTypeStatic()));
    // Script wrapper and native reference name the same body: the script side drives it and the
    // native side is read.
    ScriptRuntime::Ref<QuarnEngine::Rigidbody2D> body = WrapperOf<QuarnEngine::Rigidbody2D>(&native);
    ASSERT_TRUE(body);
    // Both velocities start away from zero and the type starts as Dynamic, so each value checked
    // after the reset must really have been changed by it.
    body->set_velocity(QuarnEngine::Vector2{3.0f, -2.0f});
    body->set_angularVelocity(90.0f);
    ASSERT_EQ(native.GetBodyType(), ::RigidbodyType2D::Dynamic);
    // The spin is compared with zero and not with 90, which leaves open the unit the engine body
    // keeps it in.
    ASSERT_NE(native.GetAngularVelocity(), 0.0f);

    // One call has to do both things, set the new type and clear linear and angular motion.
    Ostrevan::ComponentExtensions::ResetBody(body, QuarnEngine::RigidbodyType2D::Kinematic);
    // The script face reads no type or spin back: the engine body tells.
    EXPECT_EQ(native.GetBodyType(), ::RigidbodyType2D::Kinematic);
    EXPECT_EQ(native.GetVelocity().x, 0.0f);
    EXPECT_EQ(native.GetVelocity().y, 0.0f);
    EXPECT_EQ(native.GetAngularVelocity(), 0.0f);
    // An empty body reference raises a managed exception rather than passing silently.
    EXPECT_THROW(Ostrevan::ComponentExtensions::ResetBody({}, QuarnEngine::RigidbodyType2D::Static),
                 ScriptRuntime::ManagedException);
}
} // namespace StandardScriptsTests
