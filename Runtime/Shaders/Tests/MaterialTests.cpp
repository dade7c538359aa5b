// Materials: float properties by identifier, the default of a property never set, and copies.
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
using MaterialTest = GraphicsObjectTest;
} // namespace

TEST_F(MaterialTest, FloatsReadBackPerPropertyWhenSetAndOverwritten)
{
    Material& material = MakeLoose<Material>();
    const int32_t glow = FastPropertyName::ToID("_MaterialTestGlow");
    const int32_t fade = FastPropertyName::ToID("_MaterialTestFade");
    material.SetFloat(glow, 0.25f);
    material.SetFloat(fade, 3.0f);
    material.SetFloat(glow, -1.5f);
    EXPECT_FLOAT_EQ(material.GetFloat(glow), -1.5f);
    EXPECT_FLOAT_EQ(material.GetFloat(fade), 3.0f);
}

TEST_F(MaterialTest, UnknownPropertyReadsZeroWhenNeverSet)
{
    Material& material = MakeLoose<Material>();
    // With one float stored, a miss has to come from comparing identifiers and not from the
    // material being empty.
    material.SetFloat(FastPropertyName::ToID("_MaterialTestSet"), 7.0f);
    for (int32_t id : {FastPropertyName::ToID("_MaterialTestNeverSet"), FastPropertyName::kNoProperty})
    {
        SCOPED_TRACE(id);
        // A read of 0 cannot tell a missing float from one set to 0, so presence is checked
        // separately.
        EXPECT_FALSE(material.HasFloat(id));
        EXPECT_EQ(material.GetFloat(id), 0.0f);
    }
}

TEST_F(MaterialTest, CopyTakesNameAndValuesButNoOwnerWhenMade)
{
    Material& source = MakeLoose<Material>();
    source.SetName("Wood");
    const int32_t glow = FastPropertyName::ToID("_MaterialTestGlow");
    source.SetFloat(glow, 0.5f);
    // The owner has to be nonzero here, or the copy's 0 below would prove nothing.
    source.SetOwnerRendererID(42);
    Material* copy = Material::CreateMaterialCopy(source);
    // An assertion, not an expectation: a null copy has to end the test before it is dereferenced
    // below.
    ASSERT_NE(copy, nullptr);
    Keep(copy);
    EXPECT_NE(copy->GetInstanceID(), source.GetInstanceID());
    EXPECT_STREQ(copy->GetName(), "Wood");
    EXPECT_FLOAT_EQ(copy->GetFloat(glow), 0.5f);
    EXPECT_EQ(copy->GetOwnerRendererID(), 0);
    // Writing to the copy would expose shared storage: the source would then read 2.0 instead of
    // 0.5.
    copy->SetFloat(glow, 2.0f);
    EXPECT_FLOAT_EQ(source.GetFloat(glow), 0.5f) << "the copy's values are its own";
}
