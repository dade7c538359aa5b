// Physic materials: the values a new material takes, what reaches its kit material (clamped), the
// default material's write into the kit's first material, and the old field name.
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"

#include <limits>

namespace PhysicsTests
{
namespace
{
// Asks the kit for its material list again on each call, so a test sees the material as it stands
// after the latest wake.
physx::PxMaterial& KitFirstMaterial()
{
    physx::PxMaterial* first = nullptr;
    // The buffer holds one pointer and the search starts at index 0. The returned count is the
    // number of pointers written, so it stays 1 however many other materials the tests have made.
    EXPECT_EQ(GetPhysXContext().m_Physics->getMaterials(&first, 1, 0), 1u);
    return *first;
}
} // namespace

// The defaults are taken when a material is made, so what counts is which default the manager
// holds at the moment of each MakeReset call.
TEST_F(PhysicsTest, NewMaterialTakesTheDefaultMaterialsNameAndValuesWhenThereIsOne)
{
    PhysicsManager& manager = RegisterManager();
    PhysicMaterial& ice = MakeReset<PhysicMaterial>();
    ice.SetName("Ice");
    ice.SetDynamicFriction(0.05f);
    ice.SetStaticFriction(0.1f);
    ice.SetBounciness(0.3f);
    ice.SetFrictionCombine(1);
    ice.SetBounceCombine(3);
    manager.SetDefaultMaterial(&ice);

    // None of the values set on ice equals the built-in 0.6, 0.6, 0, 0, 0 checked further down, so
    // a match here can only have come from ice. The name is the one thing not copied as it is: it
    // gains " (Instance)".
    PhysicMaterial& made = MakeReset<PhysicMaterial>();
    EXPECT_STREQ(made.GetName(), "Ice (Instance)");
    EXPECT_FLOAT_EQ(made.GetDynamicFriction(), 0.05f);
    EXPECT_FLOAT_EQ(made.GetStaticFriction(), 0.1f);
    EXPECT_FLOAT_EQ(made.GetBounciness(), 0.3f);
    EXPECT_EQ(made.GetFrictionCombine(), 1);
    EXPECT_EQ(made.GetBounceCombine(), 3);

    // An empty pointer takes the default away, and the next material falls back to the built-in
    // values and an empty name.
    manager.SetDefaultMaterial(PPtr<PhysicMaterial>());
    PhysicMaterial& plain = MakeReset<PhysicMaterial>();
    EXPECT_STREQ(plain.GetName(), "");
    EXPECT_FLOAT_EQ(plain.GetDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(plain.GetStaticFriction(), 0.6f);
    EXPECT_FLOAT_EQ(plain.GetBounciness(), 0.0f);
    EXPECT_EQ(plain.GetFrictionCombine(), 0);
    EXPECT_EQ(plain.GetBounceCombine(), 0);
}

// Bounciness reaches the kit limited to 0..1 and friction limited to 0 up to just under the
// largest float, while the getter still returns the number that was set.
TEST_F(PhysicsTest, KitMaterialGetsClampedValuesWhileTheStoredOnesStay)
{
    struct Case
    {
        float bounciness, friction;
        float kitBounciness, kitFriction;
    };
    // The first row limits bounciness at the top (1.5 to 1), the second limits both at the bottom
    // (-0.2 and -1 to 0). In the third, friction is the largest finite float, and the kit gets the
    // float one step below it.
    const Case cases[] = {{1.5f, 0.5f, 1.0f, 0.5f}, {-0.2f, -1.0f, 0.0f, 0.0f}, {0.4f, 3.4028235e38f, 0.4f, 3.4028233e38f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bounciness << ", " << c.friction);
        PhysicMaterial& material = MakeReset<PhysicMaterial>();
        material.SetBounciness(c.bounciness);
        material.SetDynamicFriction(c.friction);
        material.SetFrictionCombine(2);
        // Waking carries the stored values to the kit material, so the setters come before it and
        // the kit pointer is fetched after it.
        material.AwakeFromLoad(AwakeFromLoadMode::Default);
        physx::PxMaterial* kit = material.GetKitMaterial();
        ASSERT_NE(kit, nullptr);
        EXPECT_FLOAT_EQ(material.GetBounciness(), c.bounciness);
        EXPECT_FLOAT_EQ(kit->getRestitution(), c.kitBounciness);
        // Exact comparison is needed here: the largest float and its neighbour are one step apart,
        // and EXPECT_FLOAT_EQ accepts a distance of four, so it would pass without the clamp.
        EXPECT_EQ(kit->getDynamicFriction(), c.kitFriction);
        // Static friction was not set, so the kit shows the built-in 0.6 and not the dynamic value
        // of the case.
        EXPECT_FLOAT_EQ(kit->getStaticFriction(), 0.6f);
        EXPECT_EQ(kit->getFrictionCombineMode(), physx::PxCombineMode::eMULTIPLY);
    }
}

TEST_F(PhysicsTest, KitMaterialGetsCombineModesClampedToTheKitsFourWhileTheStoredOnesStay)
{
    struct Case
    {
        int32_t stored;
        physx::PxCombineMode::Enum kit;
    };
    // Stored numbers below 0 become mode 0 (average) and those above 3 become mode 3 (max). The
    // two int32_t limits catch a clamp that narrows or changes sign before it compares.
    const Case cases[] = {{std::numeric_limits<int32_t>::min(), physx::PxCombineMode::eAVERAGE},
                          {-1, physx::PxCombineMode::eAVERAGE},
                          {0, physx::PxCombineMode::eAVERAGE},
                          {1, physx::PxCombineMode::eMIN},
                          {3, physx::PxCombineMode::eMAX},
                          {4, physx::PxCombineMode::eMAX},
                          {8, physx::PxCombineMode::eMAX},
                          {std::numeric_limits<int32_t>::max(), physx::PxCombineMode::eMAX}};
    PhysicsManager& manager = RegisterManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        PhysicMaterial& material = MakeReset<PhysicMaterial>();
        material.SetFrictionCombine(c.stored);
        material.SetBounceCombine(c.stored);
        // The material has to be the manager's default before it is woken, because its wake is
        // then expected to write the kit's first material as well as its own kit material.
        manager.SetDefaultMaterial(&material);
        manager.AwakeFromLoad(AwakeFromLoadMode::Default);
        material.AwakeFromLoad(AwakeFromLoadMode::Default);
        EXPECT_EQ(material.GetFrictionCombine(), c.stored);
        EXPECT_EQ(material.GetBounceCombine(), c.stored);
        // Both kit materials must agree: the one this material owns and the one at index 0.
        for (const physx::PxMaterial* kit : {material.GetKitMaterial(), &KitFirstMaterial()})
        {
            ASSERT_NE(kit, nullptr);
            EXPECT_EQ(static_cast<int32_t>(kit->getFrictionCombineMode()), static_cast<int32_t>(c.kit));
            EXPECT_EQ(static_cast<int32_t>(kit->getRestitutionCombineMode()), static_cast<int32_t>(c.kit));
        }
    }
    manager.SetDefaultMaterial(PPtr<PhysicMaterial>());
}

TEST_F(PhysicsTest, DefaultMaterialWritesTheKitsFirstMaterialWhenChangedAndWoken)
{
    PhysicsManager& manager = RegisterManager();
    PhysicMaterial& rubber = MakeReset<PhysicMaterial>();
    rubber.AwakeFromLoad(AwakeFromLoadMode::Default);
    manager.SetDefaultMaterial(&rubber);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    // The manager must have resolved its default by now, since the next steps rely on rubber being
    // recognised as the default when it wakes.
    EXPECT_EQ(manager.GetDefaultMaterialCache(), &rubber);

    rubber.SetDynamicFriction(0.9f);
    rubber.SetBounciness(0.8f);
    // One wake updates two separate kit objects. The checks below read the first material and then
    // rubber's own.
    rubber.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_FLOAT_EQ(KitFirstMaterial().getDynamicFriction(), 0.9f);
    EXPECT_FLOAT_EQ(KitFirstMaterial().getRestitution(), 0.8f);
    EXPECT_FLOAT_EQ(rubber.GetKitMaterial()->getDynamicFriction(), 0.9f);

    // Without a default material the first material goes back to 0.6, 0.6, 0.
    manager.SetDefaultMaterial(PPtr<PhysicMaterial>());
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_FLOAT_EQ(KitFirstMaterial().getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(KitFirstMaterial().getStaticFriction(), 0.6f);
    EXPECT_FLOAT_EQ(KitFirstMaterial().getRestitution(), 0.0f);
}

TEST_F(PhysicsTest, MaterialReadsTheOldBouncinessNameWhenStoredSo)
{
    PhysicMaterial& source = MakeReset<PhysicMaterial>();
    source.SetBounciness(0.7f);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree stored(kMemTempAlloc);
    // The tree describes the layout of the bytes written above. Renaming a field in it leaves the
    // bytes alone, which imitates data stored under the old name.
    GenerateObjectTree(source, stored);
    ASSERT_TRUE(RenameStoredField(stored, 1, "bounciness", "bouncyness"));
    PhysicMaterial& read = MakeReset<PhysicMaterial>();
    // A result equal to the buffer's size shows that the renamed field was consumed along with the
    // others. The 0.7 cannot be a leftover, since a reset material starts at 0.
    EXPECT_EQ(SafeReadObject(read, stored, bytes), bytes.size());
    EXPECT_FLOAT_EQ(read.GetBounciness(), 0.7f);
}

TEST_F(PhysicsTest, KitMaterialIsReleasedWhenTheKitStopsAndMadeAgainWhenWoken)
{
    PhysicMaterial& material = MakeReset<PhysicMaterial>();
    material.AwakeFromLoad(AwakeFromLoadMode::Default);
    ASSERT_NE(material.GetKitMaterial(), nullptr);
    StopKit();
    EXPECT_EQ(material.GetKitMaterial(), nullptr);
    PhysicsManager::InitializeClass();
    // InitializeClass is called on the manager directly and knows nothing of this fixture, so the
    // fixture's flag is put right by hand.
    m_KitStopped = false;
    // The same object is woken a second time: it has to notice that its pointer was cleared and
    // build a new kit material.
    material.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_NE(material.GetKitMaterial(), nullptr);
}
} // namespace PhysicsTests
