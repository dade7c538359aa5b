// The 2D physics script API over the engine's 2D physics settings and materials: gravity, the query
// flag and the filters made from it, the layer checks in front of the layer collision native, and
// material values read through a material's wrapper.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "ScriptAPI/Physics2D/PhysicsMaterial2D.h"

#include <limits>
#include <vector>

namespace Physics2DScriptTests
{
using ScriptAPIFixtures::Raised;
using ScriptAPIFixtures::RaisedBy;

std::vector<Vector2f> s_ManagerGravities;
const Physics2DManagerHooks kRecordingManager{
    nullptr, nullptr, [](const Vector2f& gravity) { s_ManagerGravities.push_back(gravity); }, nullptr};

// Reset 2D physics settings in slot 14, as the player loads them.
class Physics2DScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    Physics2DScriptTest() : ScriptAPIFixture({"QuarnEngine.Physics2DModule.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Settings = Object::Produce<Physics2DSettings>();
        m_Settings->Reset();
        SetManagerInContext(kPhysics2DSettingsSlot, m_Settings);
        s_ManagerGravities.clear();
    }
    void TearDown() override
    {
        SetPhysics2DManagerHooks(nullptr);
        SetManagerInContext(kPhysics2DSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
        ScriptAPIFixture::TearDown();
    }

    Physics2DSettings* m_Settings = nullptr;
};

TEST_F(Physics2DScriptTest, GravityReachesTheSettingsAndTheManagerWhenSetFromScript)
{
    using QuarnEngine::Physics2D;
    EXPECT_FLOAT_EQ(Physics2D::get_gravity().y, -9.81f);
    SetPhysics2DManagerHooks(&kRecordingManager);
    Physics2D::set_gravity(QuarnEngine::Vector2{2.0f, -4.0f});
    EXPECT_EQ(m_Settings->GetGravity(), Vector2f(2.0f, -4.0f));
    ASSERT_EQ(s_ManagerGravities.size(), 1u);
    EXPECT_EQ(s_ManagerGravities[0], Vector2f(2.0f, -4.0f));
    EXPECT_FLOAT_EQ(Physics2D::get_gravity().x, 2.0f);

    // A gravity that would make every body non-finite is refused with a warning.
    Physics2D::set_gravity(QuarnEngine::Vector2{std::numeric_limits<float>::quiet_NaN(), 0.0f});
    EXPECT_EQ(m_Settings->GetGravity(), Vector2f(2.0f, -4.0f));
    EXPECT_EQ(s_ManagerGravities.size(), 1u);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
}

TEST_F(Physics2DScriptTest, QueriesHitTriggersFollowsTheSettingsWhenRead)
{
    EXPECT_TRUE(QuarnEngine::Physics2D::get_queriesHitTriggers());
    m_Settings->SetQueriesHitTriggers(false);
    EXPECT_FALSE(QuarnEngine::Physics2D::get_queriesHitTriggers());
}

TEST_F(Physics2DScriptTest, IgnoreLayerCollisionRaisesForTheLayerOutOfRangeBeforeTheNativeIsReached)
{
    struct Case
    {
        int32_t layer1, layer2;
        const char* paramName;
    };
    const Case cases[] = {{-1, 0, "layer1"}, {32, 0, "layer1"}, {0, 32, "layer2"}, {5, -1, "layer2"}, {40, -3, "layer1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.layer1 << ", " << c.layer2);
        const Raised raised = RaisedBy([&] { QuarnEngine::Physics2D::GetIgnoreLayerCollision(c.layer1, c.layer2); });
        EXPECT_EQ(raised.className, "ArgumentOutOfRangeException");
        EXPECT_EQ(raised.paramName, c.paramName);
        EXPECT_NE(raised.message.find("between 0 and 31"), std::string::npos) << raised.message;
    }
    // The native would have logged its own error for each of them.
    EXPECT_TRUE(m_Log.GetEntries().empty());

    EXPECT_FALSE(QuarnEngine::Physics2D::GetIgnoreLayerCollision(31, 31));
    m_Settings->GetLayerCollisionMatrixForEditing()[31] &= ~(1u << 31);
    EXPECT_TRUE(QuarnEngine::Physics2D::GetIgnoreLayerCollision(31, 31));
}

TEST_F(Physics2DScriptTest, MaterialValuesReadBackThroughTheWrapperWhenLoadedFromStoredData)
{
    // A stored material named "Ice" (the name's length, its bytes, then friction 0.05, bounciness 0.3).
    const uint8_t stored[] = {3,    0,    0,    0,    'I',  'c',  'e',  0,    0xCD, 0xCC,
                              0x4C, 0x3D, 0x9A, 0x99, 0x99, 0x3E};
    ByteBuffer bytes(kMemTempAlloc);
    bytes.assign(stored, stored + sizeof(stored));
    PhysicsMaterial2D* material = Object::Produce<PhysicsMaterial2D>();
    Keep(material);
    ASSERT_EQ(ReadObject(*material, bytes), bytes.size());
    material->AwakeFromLoad(AwakeFromLoadMode::Default);

    ScriptRuntime::Ref<QuarnEngine::PhysicsMaterial2D> wrapper = WrapperOf<QuarnEngine::PhysicsMaterial2D>(material);
    ASSERT_TRUE(wrapper);
    EXPECT_STREQ(wrapper.Get()->GetClass()->GetName(), "PhysicsMaterial2D");
    EXPECT_STREQ(wrapper.Get()->GetClass()->GetImage()->GetFileName(), "QuarnEngine.Physics2DModule.dll");
    EXPECT_FLOAT_EQ(wrapper.Get()->get_friction(), 0.05f);
    EXPECT_FLOAT_EQ(wrapper.Get()->get_bounciness(), 0.3f);

    DestroySingleObject(material);
    const Raised raised = RaisedBy([&] { wrapper.Get()->get_friction(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

TEST_F(Physics2DScriptTest, FilterFromLayerMaskAndDepthIsConsistentAndReadsTheTriggerSettingAtEveryCall)
{
    using QuarnEngine::ContactFilter2D;
    using QuarnEngine::Mathf;
    const float kLowest = std::numeric_limits<float>::lowest();
    const float kMax = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        int32_t mask;
        float minDepth, maxDepth;
        bool hitTriggers;
        float wantMin, wantMax;
    };
    const Case cases[] = {
        {"unbounded", -5, Mathf::NegativeInfinity, Mathf::Infinity, true, kLowest, kMax},
        {"inverted", 0x30, 5.0f, 2.0f, false, 2.0f, 5.0f},
        {"in order", 1, -1.0f, 1.0f, true, -1.0f, 1.0f},
        {"NaN bounds", 0, std::numeric_limits<float>::quiet_NaN(), Mathf::NegativeInfinity, false, kLowest, kMax},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->SetQueriesHitTriggers(c.hitTriggers);
        const ContactFilter2D filter = ContactFilter2D::FromLayerMaskAndDepth(c.mask, c.minDepth, c.maxDepth);
        EXPECT_EQ(filter.m_UseTriggers, c.hitTriggers);
        EXPECT_TRUE(filter.m_UseLayerMask);
        EXPECT_EQ(filter.m_LayerMask.m_Mask, c.mask);
        EXPECT_TRUE(filter.m_UseDepth);
        EXPECT_FALSE(filter.m_UseOutsideDepth);
        EXPECT_FALSE(filter.m_UseNormalAngle);
        EXPECT_FALSE(filter.m_UseOutsideNormalAngle);
        EXPECT_EQ(filter.m_MinDepth, c.wantMin);
        EXPECT_EQ(filter.m_MaxDepth, c.wantMax);
        EXPECT_EQ(filter.m_MinNormalAngle, 0.0f);
        EXPECT_EQ(filter.m_MaxNormalAngle, 0.0f);
    }
    EXPECT_EQ(Mathf::Infinity, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Mathf::NegativeInfinity, -std::numeric_limits<float>::infinity());
}
} // namespace Physics2DScriptTests
