// Renderers: the enabled switch and material slots, their stored form, and a renderer's own material.
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererScripting.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include <string>
#include <vector>

namespace
{
using RendererTest = GraphicsObjectTest;
using RendererScriptingTest = GraphicsObjectTest;

// Lists the slots as instance IDs, with 0 for an empty one, so a test can compare count, order and
// content in one expectation.
std::vector<int32_t> SlotIDs(const Renderer& renderer)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < renderer.GetMaterialCount(); ++i)
        ids.push_back(renderer.GetMaterial(i).GetInstanceID());
    return ids;
}
} // namespace

TEST_F(RendererTest, SetMaterialGrowsTheSlotsWhenPastTheCount)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    Material& a = MakeLoose<Material>();
    Material& b = MakeLoose<Material>();
    // Writing slot 2 of an empty list must make three slots and leave 0 and 1 empty.
    renderer.SetMaterial(&a, 2);
    EXPECT_EQ(SlotIDs(renderer), (std::vector<int32_t>{0, 0, a.GetInstanceID()}));
    renderer.SetMaterial(&b, 0);
    // The negative index must change nothing, so the next expectation sees b from the write to
    // slot 0 and a still in slot 2.
    renderer.SetMaterial(&b, -1);
    EXPECT_EQ(SlotIDs(renderer), (std::vector<int32_t>{b.GetInstanceID(), 0, a.GetInstanceID()}));
    // With three slots, 3 is the first index past the end, which checks the upper bound exactly.
    EXPECT_FALSE(renderer.GetMaterial(3).IsSet());
    EXPECT_FALSE(renderer.GetMaterial(-1).IsSet());
    renderer.SetMaterialCount(-4);
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
}

// Writes one renderer and reads it back in two ways, directly and through a type tree, then holds
// both results to the same expectations.
TEST_F(RendererTest, SwitchAndSlotsReadBackWhenRoundTripped)
{
    MeshRenderer& source = MakeLoose<MeshRenderer>();
    Material& a = MakeLoose<Material>();
    EXPECT_TRUE(source.GetEnabled()) << "a renderer starts switched on";
    // Switch and slots are moved off their defaults, so a read that left the target untouched
    // would fail below.
    source.SetEnabled(false);
    source.SetMaterial(&a, 1);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);

    // Collects the root's direct children as name and type in stored order. Renaming or reordering
    // a field in Transfer breaks this list, and with it the form that stored data relies on.
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_STREQ(tree.Root().Type(), "MeshRenderer");
    EXPECT_EQ(fields,
              (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:bool", "m_Materials:vector"}));

    MeshRenderer& streamed = MakeLoose<MeshRenderer>();
    // The returned size must equal the whole buffer, which shows that no bytes are left over,
    // alignment padding included.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    MeshRenderer& converted = MakeLoose<MeshRenderer>();
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    for (const MeshRenderer* read : {&streamed, &converted})
    {
        EXPECT_FALSE(read->GetEnabled());
        EXPECT_EQ(SlotIDs(*read), (std::vector<int32_t>{0, a.GetInstanceID()}));
    }
}

// Follows one shared material through the first request and a second one: copy, rename, owner,
// slot, and then the same pointer again.
TEST_F(RendererScriptingTest, OwnMaterialIsCopiedOnceWhenFirstAsked)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    Material& asset = MakeLoose<Material>();
    asset.SetName("Wood");
    const int32_t glow = FastPropertyName::ToID("_RendererTestGlow");
    // A property value set on the source shows that the copy carries its contents as well as its
    // name.
    asset.SetFloat(glow, 0.5f);
    renderer.SetMaterial(&asset, 0);

    Material* own = RendererScripting::GetMaterial(renderer);
    ASSERT_NE(own, nullptr);
    Keep(own);
    EXPECT_NE(own, &asset);
    EXPECT_STREQ(own->GetName(), "Wood (Instance)");
    EXPECT_FLOAT_EQ(own->GetFloat(glow), 0.5f);
    EXPECT_EQ(own->GetOwnerRendererID(), renderer.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), own->GetInstanceID()) << "the copy takes the slot";
    EXPECT_EQ(RendererScripting::GetMaterial(renderer), own) << "later calls hand out the same copy";
    // Renaming the copy must leave the shared material's name alone.
    EXPECT_STREQ(asset.GetName(), "Wood");
}

// The first renderer's copy already has an owner, but not the one asking, so the second renderer
// must receive a separate copy.
TEST_F(RendererScriptingTest, OwnMaterialIsCopiedAgainWhenTheSlotHoldsAnotherRenderersCopy)
{
    MeshRenderer& first = MakeLoose<MeshRenderer>();
    MeshRenderer& second = MakeLoose<MeshRenderer>();
    Material& asset = MakeLoose<Material>();
    asset.SetName("Stone");
    first.SetMaterial(&asset, 0);
    Material* firstOwn = RendererScripting::GetMaterial(first);
    ASSERT_NE(firstOwn, nullptr);
    Keep(firstOwn);
    second.SetMaterial(firstOwn, 0);
    Material* secondOwn = RendererScripting::GetMaterial(second);
    ASSERT_NE(secondOwn, nullptr);
    Keep(secondOwn);
    EXPECT_NE(secondOwn, firstOwn);
    EXPECT_EQ(secondOwn->GetOwnerRendererID(), second.GetInstanceID());
}

// The slot list starts empty, so the default index 0 lies past its end. The request must create
// the material, grow the list to one slot and return the same material the second time.
TEST_F(RendererScriptingTest, EmptyRendererGetsADefaultMaterialWhenAskedForItsOwn)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    Material* own = RendererScripting::GetMaterial(renderer);
    ASSERT_NE(own, nullptr);
    Keep(own);
    EXPECT_STREQ(own->GetName(), "Default-Material (Instance)");
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(RendererScripting::GetMaterial(renderer), own);
}
