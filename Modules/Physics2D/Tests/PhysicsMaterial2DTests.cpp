// The 2D physics material: defaults, the clamps of stored values and the stored form.
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <limits>
#include <string>
#include <vector>

namespace Physics2DTests
{
// Two ways to get a material, one reset and one merely made, must agree on friction 0.4 and
// bounciness 0.
TEST_F(Physics2DTest, MaterialHoldsTheDefaultsWhenResetOrMade)
{
    for (PhysicsMaterial2D* material : {&MakeReset<PhysicsMaterial2D>(), &MakeLoose<PhysicsMaterial2D>()})
    {
        EXPECT_FLOAT_EQ(material->GetFriction(), 0.4f);
        EXPECT_FLOAT_EQ(material->GetBounciness(), 0.0f);
    }
}

// Values are read after the setters and CheckConsistency have both run, so the test fixes the end
// result and not which of them does the clamping.
TEST_F(Physics2DTest, MaterialClampsBothValuesWhenOutOfRangeOrNotANumber)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float friction, bounciness;
        float wantFriction, wantBounciness;
    };
    // Both values live in [0, 100000]: -1 becomes 0, 250000 becomes 100000, and the infinities go
    // to the end on their side. NaN has no nearest end and falls back to the defaults, 0.4 and 0.
    const Case cases[] = {
        {-1.0f, 250000.0f, 0.0f, 100000.0f},
        {0.9f, 0.5f, 0.9f, 0.5f},
        {kNaN, kNaN, 0.4f, 0.0f},
        {kInf, -kInf, 100000.0f, 0.0f},
        {-kInf, kInf, 0.0f, 100000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.friction << ", " << c.bounciness);
        PhysicsMaterial2D& material = MakeReset<PhysicsMaterial2D>();
        material.SetFriction(c.friction);
        material.SetBounciness(c.bounciness);
        material.CheckConsistency();
        // Exact comparison is fine, as a clamp yields the bound itself, and a NaN that got through
        // would fail, being equal to nothing.
        EXPECT_EQ(material.GetFriction(), c.wantFriction);
        EXPECT_EQ(material.GetBounciness(), c.wantBounciness);
    }
}

TEST_F(Physics2DTest, MaterialReadsBackItsNameAndValuesWhenRoundTripped)
{
    PhysicsMaterial2D& source = MakeReset<PhysicsMaterial2D>();
    source.SetName("Ice");
    source.SetFriction(0.05f);
    source.SetBounciness(0.3f);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);

    std::vector<std::string> fields;
    // Joins each stored field's name and type in order. Renaming, retyping or reordering a field
    // changes the stored form and fails here.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_STREQ(tree.Root().Type(), "PhysicsMaterial2D");
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "friction:float", "bounciness:float"}));

    PhysicsMaterial2D& streamed = MakeLoose<PhysicsMaterial2D>();
    // The byte count returned must be the whole buffer: a smaller one would mean that a field was
    // left unread.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    PhysicsMaterial2D& converted = MakeLoose<PhysicsMaterial2D>();
    // Reads the same bytes through the type tree, matching fields by name, where the read above
    // relies on their order.
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    for (const PhysicsMaterial2D* read : {&streamed, &converted})
    {
        EXPECT_STREQ(read->GetName(), "Ice");
        EXPECT_FLOAT_EQ(read->GetFriction(), 0.05f);
        EXPECT_FLOAT_EQ(read->GetBounciness(), 0.3f);
    }

    // Data without the bounciness keeps the reader's own.
    ASSERT_TRUE(RenameStoredField(tree, 1, "bounciness", "m_Absent"));
    PhysicsMaterial2D& older = MakeLoose<PhysicsMaterial2D>();
    // 0.7 is neither the stored 0.3 nor the default 0, so the final check can tell "kept" from
    // "read" and from "reset".
    older.SetBounciness(0.7f);
    SafeReadObject(older, tree, bytes);
    EXPECT_FLOAT_EQ(older.GetFriction(), 0.05f);
    EXPECT_FLOAT_EQ(older.GetBounciness(), 0.7f);
}
} // namespace Physics2DTests
