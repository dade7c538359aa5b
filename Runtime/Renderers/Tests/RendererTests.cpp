// Renderers: the enabled switch and material slots, their stored form, and a renderer's own material.
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using RendererTest = GraphicsObjectTest;
using RendererScriptingTest = GraphicsObjectTest;

// Flattens the material slots to their instance IDs, so that a test can compare contents, order
// and length in a single check. A slot without a material shows up as 0 in the list.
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
    // The renderer starts with no slots, so writing index 2 makes three of them. The skipped slots
    // 0 and 1 stay empty and read as ID 0.
    renderer.SetMaterial(&a, 2);
    EXPECT_EQ(SlotIDs(renderer), (std::vector<int32_t>{0, 0, a.GetInstanceID()}));
    renderer.SetMaterial(&b, 0);
    // A negative index is ignored: the list keeps its three slots, and the b now in slot 0 comes
    // from the call before.
    renderer.SetMaterial(&b, -1);
    EXPECT_EQ(SlotIDs(renderer), (std::vector<int32_t>{b.GetInstanceID(), 0, a.GetInstanceID()}));
    // Index 3 is the first one past the three slots. Reading outside the range on either side
    // gives an unset pointer, where writing past the end would grow the list.
    EXPECT_FALSE(renderer.GetMaterial(3).IsSet());
    EXPECT_FALSE(renderer.GetMaterial(-1).IsSet());
    // A negative count is taken as 0, which drops the three slots still held here.
    renderer.SetMaterialCount(-4);
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
}

TEST_F(RendererTest, StoredFieldsReadBackThroughBothReadersWhenRoundTripped)
{
    MeshRenderer& source = MakeLoose<MeshRenderer>();
    Material& a = MakeLoose<Material>();
    Mesh& streams = MakeLoose<Mesh>();
    Transform& root = MakeLoose<Transform>();
    Transform& anchor = MakeLoose<Transform>();
    // Checked before the switch is turned off: because a new renderer starts enabled, the false
    // found after each read must have come from the stored data.
    EXPECT_TRUE(source.GetEnabled()) << "a renderer starts switched on";
    source.SetEnabled(false);
    // Filling slot 1 alone leaves slot 0 empty, so the round trip also covers an empty entry in
    // the stored list.
    source.SetMaterial(&a, 1);
    source.SetRendererShadowCastingMode(static_cast<ShadowCastingMode>(3));
    source.SetReceiveShadows(false);
    source.SetDynamicOccludee(false);
    source.SetMotionVectors(2);
    source.SetLightProbeUsage(4);
    source.SetReflectionProbeUsage(2);
    // The top bit is set, so a loss of the upper bits or a signed conversion on the way would have
    // a chance to show.
    source.SetRenderingLayerMask(0x80000005u);
    source.SetRendererPriority(-7);
    source.SetLightmapIndex(3, LightmapType::Static);
    // 65535 is the largest value the 16-bit stored field can hold. The getter reports it as -1,
    // while an ordinary index such as the static 3 comes back unchanged.
    source.SetLightmapIndex(65535, LightmapType::Dynamic);
    source.SetLightmapST(Vector4f(0.5f, 0.25f, 0.125f, 2.0f), LightmapType::Static);
    source.SetLightmapST(Vector4f(2.0f, 3.0f, 4.0f, 5.0f), LightmapType::Dynamic);
    source.SetStaticBatchInfo(1, 1);
    source.SetStaticBatchRoot(&root);
    source.SetProbeAnchor(&anchor);
    source.SetLightProbeVolumeOverride(&MakeLoose<GameObject>());
    source.SetSortingLayerValue(-2);
    source.SetSortingOrder(-300);
    source.SetAdditionalVertexStreams(&streams);
    ByteBuffer bytes(kMemTempAlloc);
    // The bytes and the type tree come from the same source in the same state, so the tree
    // describes exactly these bytes. The direct reader takes the bytes alone, and the converting
    // reader needs the tree as well.
    WriteObject(source, bytes);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);

    MeshRenderer& streamed = MakeLoose<MeshRenderer>();
    Transform& earlierAnchor = MakeLoose<Transform>();
    // Gives this target an anchor for the read to replace. The other target gets none, which is
    // why its previous anchor ID is expected to be 0.
    streamed.SetProbeAnchor(&earlierAnchor);
    // Comparing the returned count with the buffer size shows that the reader consumed everything
    // the writer produced, with no field skipped or read twice.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    EXPECT_EQ(streamed.GetPreviousProbeAnchorID(), earlierAnchor.GetInstanceID()) << "the anchor held before the read";
    MeshRenderer& converted = MakeLoose<MeshRenderer>();
    EXPECT_EQ(SafeReadObject(converted, tree, bytes), bytes.size());
    EXPECT_EQ(converted.GetPreviousProbeAnchorID(), 0);
    for (MeshRenderer* read : {&streamed, &converted})
    {
        EXPECT_FALSE(read->GetEnabled());
        EXPECT_EQ(SlotIDs(*read), (std::vector<int32_t>{0, a.GetInstanceID()}));
        EXPECT_EQ(read->GetShadowCastingMode(), static_cast<ShadowCastingMode>(3));
        EXPECT_FALSE(read->GetReceiveShadows());
        EXPECT_FALSE(read->GetDynamicOccludee());
        EXPECT_EQ(read->GetMotionVectors(), 2);
        EXPECT_EQ(read->GetLightProbeUsage(), 4);
        EXPECT_EQ(read->GetReflectionProbeUsage(), 2);
        EXPECT_EQ(read->GetRenderingLayerMask(), 0x80000005u);
        EXPECT_EQ(read->GetRendererPriority(), -7);
        EXPECT_EQ(read->GetLightmapIndex(LightmapType::Static), 3);
        EXPECT_EQ(read->GetLightmapIndex(LightmapType::Dynamic), -1);
        EXPECT_EQ(read->GetLightmapST(LightmapType::Static), Vector4f(0.5f, 0.25f, 0.125f, 2.0f));
        EXPECT_EQ(read->GetLightmapST(LightmapType::Dynamic), Vector4f(2.0f, 3.0f, 4.0f, 5.0f));
        EXPECT_EQ(read->GetStaticBatchFirstSubMesh(), 1);
        EXPECT_EQ(read->GetStaticBatchSubMeshCount(), 1);
        EXPECT_EQ(read->GetStaticBatchRoot().GetInstanceID(), root.GetInstanceID());
        EXPECT_EQ(read->GetProbeAnchor().GetInstanceID(), anchor.GetInstanceID());
        EXPECT_EQ(read->GetLightProbeVolumeOverride().GetInstanceID(), source.GetLightProbeVolumeOverride().GetInstanceID());
        EXPECT_EQ(read->GetSortingLayerValue(), -2);
        EXPECT_EQ(read->GetSortingOrder(), -300);
        EXPECT_EQ(read->GetAdditionalVertexStreams(), &streams);
        EXPECT_EQ(read->GetRendererType(), RendererType::MeshRenderer) << "the type bits are not stored";
    }
}

// Compares the generated tree with a fixed table, row by row. Position counts as well as name, so
// adding, removing or moving a stored field in the class means changing the table at the same
// place.
TEST_F(RendererTest, TypeTreeListsTheFieldsInStoredOrderWithTheirTypesAndMarks)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(renderer, tree);
    EXPECT_STREQ(tree.Root().Type(), "MeshRenderer");
    struct Field
    {
        const char* name;
        const char* type;
        // The tree's flags are masked before the comparison, so a bit outside the mask in this
        // column could not match.
        uint32_t metaFlags; // of kListedFlags
        // Held apart from the flags column because the align mark is not among the masked bits:
        // m_ReflectionProbeUsage expects 0 there and still aligns.
        bool alignsAfter;
    };
    // The marks the class gives its fields; the transfer adds others of its own (compact values,
    // aligning descendants, scene links).
    constexpr uint32_t kListedFlags = kMetaHidden | kMetaToggleAppearance | 0x800000u;
    // The first align mark follows seven one-byte fields, m_Enabled to m_ReflectionProbeUsage, and
    // comes just before the four-byte m_RenderingLayerMask.
    const Field kExpected[] = {
        {"m_GameObject", "PPtr<GameObject>", kMetaHidden, false},
        {"m_Enabled", "bool", 0x1, false},
        {"m_CastShadows", "UInt8", 0, false},
        {"m_ReceiveShadows", "UInt8", 0x100, false},
        {"m_DynamicOccludee", "UInt8", 0x100, false},
        {"m_MotionVectors", "UInt8", 0, false},
        {"m_LightProbeUsage", "UInt8", 0, false},
        {"m_ReflectionProbeUsage", "UInt8", 0, true},
        {"m_RenderingLayerMask", "unsigned int", 0, false},
        {"m_RendererPriority", "int", 0, false},
        {"m_LightmapIndex", "UInt16", 0x800001, false},
        {"m_LightmapIndexDynamic", "UInt16", 0x800001, false},
        {"m_LightmapTilingOffset", "Vector4f", 0x800001, false},
        {"m_LightmapTilingOffsetDynamic", "Vector4f", 0x800001, false},
        {"m_Materials", "vector", 0, true},
        {"m_StaticBatchInfo", "StaticBatchInfo", 0x1, false},
        {"m_StaticBatchRoot", "PPtr<Transform>", 0x1, false},
        {"m_ProbeAnchor", "PPtr<Transform>", 0, false},
        {"m_LightProbeVolumeOverride", "PPtr<GameObject>", 0, true},
        {"m_SortingLayerID", "int", 0x800001, false},
        {"m_SortingLayer", "SInt16", 0x1, false},
        {"m_SortingOrder", "SInt16", 0x1, true},
        {"m_AdditionalVertexStreams", "PPtr<Mesh>", 0x1, false},
    };
    size_t index = 0;
    // Stays null unless the loop meets m_StaticBatchInfo, and is tested for that before its
    // children are visited.
    TypeTreeIterator batch;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next(), ++index)
    {
        if (std::string_view(child.Name()) == "m_StaticBatchInfo")
            batch = child;
        // Must come before the table is indexed: it ends the test on a surplus field, which would
        // otherwise read past the last row.
        ASSERT_LT(index, std::size(kExpected)) << "extra field " << child.Name();
        const Field& field = kExpected[index];
        // One missing or inserted field shifts the rows after it, so the first mismatch reported
        // is the one that points to the cause.
        EXPECT_STREQ(child.Name(), field.name);
        EXPECT_STREQ(child.Type(), field.type) << field.name;
        const uint32_t flags = child.GetNode().m_MetaFlag;
        EXPECT_EQ(flags & kListedFlags, field.metaFlags) << field.name;
        EXPECT_EQ((flags & kMetaAlignAfter) != 0, field.alignsAfter) << field.name;
    }
    // The loop catches surplus fields, and this catches missing ones: a tree that ends early
    // leaves the index below the row count.
    EXPECT_EQ(index, std::size(kExpected));
    ASSERT_FALSE(batch.IsNull());
    EXPECT_STREQ(batch.Children().Name(), "firstSubMesh");
    EXPECT_STREQ(batch.Children().Next().Name(), "subMeshCount");
}

TEST_F(RendererTest, ConvertingReadKeepsTheValueOfEveryFieldTheStoredDataLacks)
{
    MeshRenderer& source = MakeLoose<MeshRenderer>();
    // These three values differ from what the target holds, so a stored value that slipped through
    // would be noticed.
    source.SetMotionVectors(3);
    source.SetRendererPriority(9);
    source.SetSortingOrder(5);
    TypeTree stored(kMemTempAlloc);
    // Only the tree is altered after this, by renaming three fields to a name the renderer does
    // not know. The bytes still contain 3, 9 and 5, and the reader has to pass over them to reach
    // the fields that follow.
    GenerateObjectTree(source, stored);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Data from before these fields existed.
    for (const char* name : {"m_MotionVectors", "m_RendererPriority", "m_SortingOrder"})
        ASSERT_TRUE(RenameStoredField(stored, 1, name, "m_RendererTestUnknown")) << name;

    MeshRenderer& target = MakeLoose<MeshRenderer>();
    // Motion vectors and priority get values of their own (1 against the stored 3, -4 against 9),
    // while the sorting order is left at its initial 0 against the stored 5.
    target.SetMotionVectors(1);
    target.SetRendererPriority(-4);
    // Sets a runtime flag before the read, so that the last check can tell whether the read
    // replaces the whole flags word or just the stored settings in it.
    target.RendererBecameVisible();
    SafeReadObject(target, stored, bytes);
    EXPECT_EQ(target.GetMotionVectors(), 1);
    EXPECT_EQ(target.GetRendererPriority(), -4);
    EXPECT_EQ(target.GetSortingOrder(), 0);
    // With sorting layer and order both 0, each 16-bit half of the key is 0x8000, the middle of
    // the unsigned range. The key therefore has to agree with the order that was kept, not with
    // the stored 5.
    EXPECT_EQ(target.GetSortingKey(), 0x80008000u);
    EXPECT_NE(target.GetDataBlock().rendererFlags & RendererFlags::kCurrentlyVisible, 0u)
        << "bits outside the stored settings keep their values";
}

TEST_F(RendererScriptingTest, OwnMaterialIsCopiedOnceWhenFirstAsked)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    Material& asset = MakeLoose<Material>();
    asset.SetName("Wood");
    const int32_t glow = FastPropertyName::ToID("_RendererTestGlow");
    // Gives the asset a property value that the copy must carry over, so that a blank material
    // with the right name would not pass.
    asset.SetFloat(glow, 0.5f);
    renderer.SetMaterial(&asset, 0);

    Material* own = RendererScripting::GetMaterial(renderer);
    ASSERT_NE(own, nullptr);
    // This material was created inside the call and not by MakeLoose, so it is passed to Keep as
    // soon as it is known not to be null.
    Keep(own);
    EXPECT_NE(own, &asset);
    EXPECT_STREQ(own->GetName(), "Wood (Instance)");
    EXPECT_FLOAT_EQ(own->GetFloat(glow), 0.5f);
    // The copy records which renderer it belongs to. That is what separates a material the
    // renderer may hand out again from one it has to copy first.
    EXPECT_EQ(own->GetOwnerRendererID(), renderer.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), own->GetInstanceID()) << "the copy takes the slot";
    EXPECT_EQ(RendererScripting::GetMaterial(renderer), own) << "later calls hand out the same copy";
    EXPECT_STREQ(asset.GetName(), "Wood");
}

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
    // The slot now holds a material that is already a copy, but one owned by the first renderer.
    // Being a copy is not enough for reuse: the owner has to match the renderer that asks.
    second.SetMaterial(firstOwn, 0);
    Material* secondOwn = RendererScripting::GetMaterial(second);
    ASSERT_NE(secondOwn, nullptr);
    Keep(secondOwn);
    EXPECT_NE(secondOwn, firstOwn);
    EXPECT_EQ(secondOwn->GetOwnerRendererID(), second.GetInstanceID());
}

TEST_F(RendererScriptingTest, EmptyRendererGetsADefaultMaterialWhenAskedForItsOwn)
{
    MeshRenderer& renderer = MakeLoose<MeshRenderer>();
    Material* own = RendererScripting::GetMaterial(renderer);
    ASSERT_NE(own, nullptr);
    Keep(own);
    // The suffix is the same one the "Wood" copy gets, so the renderer receives its own instance
    // of the default material and not the default itself.
    EXPECT_STREQ(own->GetName(), "Default-Material (Instance)");
    // Asking also created the slot: the count goes from 0 to 1, and the next call finds the copy
    // there and returns it.
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(RendererScripting::GetMaterial(renderer), own);
}
