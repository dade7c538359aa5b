// Renderers, materials and shader property names from script code over their natives: the enabled
// switch, the renderer's material slots and bounds, the renderer's own material, float properties
// by name and by identifier, property blocks (renderer-wide and per slot, as the renderer's nodes
// draw them), and the null rules.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Shader.h"

namespace RendererScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptMaterial = QuarnEngine::Material;
using ScriptRenderer = QuarnEngine::MeshRenderer;
using QuarnEngine::Shader;

// No graphics device is set up here; the one test that builds a render node installs its own.
// Tests work on a script wrapper and its native object side by side, writing through one and
// checking through the other.
class RendererScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Makes a renderer without a game object, which is enough for slots, materials and property
    // blocks. The bounds and render node tests need a transform and a mesh and build a whole
    // object instead.
    Ref<ScriptRenderer> MakeRenderer()
    {
        ::MeshRenderer* renderer = Object::Produce<::MeshRenderer>();
        renderer->Reset();
        Keep(renderer);
        return WrapperOf<ScriptRenderer>(renderer);
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
};

// Identifiers of real names are 0 or more, so the -1 given for a null name cannot be mistaken for
// one.
TEST_F(RendererScriptTest, PropertyToIDIsStablePerNameAndMinusOneForNull)
{
    const int32_t tint = Shader::PropertyToID(Text("_ScriptTestTint"));
    EXPECT_GE(tint, 0);
    EXPECT_EQ(Shader::PropertyToID(Text("_ScriptTestTint")), tint);
    EXPECT_NE(Shader::PropertyToID(Text("_ScriptTestShade")), tint);
    EXPECT_EQ(Shader::PropertyToID(Ref<System::String>()), -1);
}

TEST_F(RendererScriptTest, OwnMaterialFloatsAgreeByNameAndIdentifierWhenSetEitherWay)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    // A fresh renderer has no material set, and still this getter answers one: the renderer's own.
    Ref<ScriptMaterial> material = renderer->get_material();
    ASSERT_FALSE(material.IsNull());
    // The getter made a native material as a side effect, so the test hands it to the fixture like
    // any other object it creates.
    Keep(&GetNativeOfScriptObject<::Material>(material.Get()));
    EXPECT_EQ(renderer->get_material().Get(), material.Get()) << "the same own copy every time";

    const int32_t glow = Shader::PropertyToID(Text("_ScriptTestGlow"));
    // Written by name and read by identifier, then the other way round, to prove that both forms
    // reach the same property.
    material->SetFloat(Text("_ScriptTestGlow"), 0.75f);
    EXPECT_FLOAT_EQ(material->GetFloat(glow), 0.75f);
    material->SetFloat(glow, 2.0f);
    EXPECT_FLOAT_EQ(material->GetFloat(Text("_ScriptTestGlow")), 2.0f);
    // A name never set and a null name both read as 0 and raise nothing.
    EXPECT_EQ(material->GetFloat(Text("_ScriptTestNeverSet")), 0.0f);
    EXPECT_EQ(material->GetFloat(Ref<System::String>()), 0.0f);
}

TEST_F(RendererScriptTest, MaterialColoursKeywordsQueueAndTexturePlacementCrossTheNatives)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    Ref<ScriptMaterial> material = renderer->get_material();
    ASSERT_FALSE(material.IsNull());
    Keep(&GetNativeOfScriptObject<::Material>(material.Get()));
    QuarnEngine::Color tint;
    tint.r = 0.25f;
    tint.g = 0.5f;
    tint.b = 0.75f;
    tint.a = 1.0f;
    material->SetColor(Text("_ScriptTestTint"), tint);
    // Set by name above and read by identifier here, so the colour also crosses between the two
    // forms.
    const QuarnEngine::Color read = material->GetColor(Shader::PropertyToID(Text("_ScriptTestTint")));
    EXPECT_EQ(read.r, 0.25f);
    EXPECT_EQ(read.b, 0.75f);
    material->EnableKeyword(Text("SCRIPT_TEST_ON"));
    EXPECT_TRUE(material->IsKeywordEnabled(Text("SCRIPT_TEST_ON")));
    material->DisableKeyword(Text("SCRIPT_TEST_ON"));
    EXPECT_FALSE(material->IsKeywordEnabled(Text("SCRIPT_TEST_ON")));
    material->set_renderQueue(2450);
    EXPECT_EQ(material->get_renderQueue(), 2450);
    QuarnEngine::Vector2 offset;
    offset.Ctor(0.5f, 0.25f);
    // Placement can be set for a texture property that has no texture. The scale stays at 1 when
    // only the offset is written, and the texture itself still reads as null.
    material->SetTextureOffset(Text("_ScriptTestTex"), offset);
    EXPECT_EQ(material->GetTextureOffset(Text("_ScriptTestTex")).x, 0.5f);
    EXPECT_EQ(material->GetTextureScale(Text("_ScriptTestTex")).x, 1.0f);
    EXPECT_TRUE(material->GetTexture(Text("_ScriptTestTex")).IsNull());
}

TEST_F(RendererScriptTest, EnabledSwitchReadsBackWhenSet)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    EXPECT_TRUE(renderer->get_enabled());
    renderer->set_enabled(false);
    EXPECT_FALSE(renderer->get_enabled());
    renderer->set_enabled(true);
    EXPECT_TRUE(renderer->get_enabled());
}

// The shared material is the object itself, unlike get_material, which gives the renderer its own.
// Both the script reference and the native pointer are compared, so a hidden copy on either side
// would show.
TEST_F(RendererScriptTest, TheFirstSlotsMaterialIsSharedReadBackAndEmptiedByNull)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    EXPECT_TRUE(renderer->get_sharedMaterial().IsNull()) << "an empty slot";
    ::Material* native = ::Material::CreateMaterial("Slot");
    Keep(native);
    Ref<ScriptMaterial> material = WrapperOf<ScriptMaterial>(native);
    renderer->set_sharedMaterial(material);
    EXPECT_EQ(renderer->get_sharedMaterial().Get(), material.Get());
    EXPECT_EQ(GetNativeOfScriptObject<::MeshRenderer>(renderer.Get()).GetMaterial(0).Resolve(), native)
        << "the reference itself, no copy";
    // Null is an accepted value that empties the slot.
    renderer->set_sharedMaterial(Ref<ScriptMaterial>());
    EXPECT_TRUE(renderer->get_sharedMaterial().IsNull());
}

// The script wrapper stays alive after its native object is gone. Every getter has to notice this
// and raise, rather than follow a dead pointer.
TEST_F(RendererScriptTest, DestroyedRendererRaisesNullReferenceWhenUsed)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    DestroySingleObject(&GetNativeOfScriptObject<::MeshRenderer>(renderer.Get()));
    EXPECT_EQ(RaisedBy([&] { renderer->get_enabled(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { renderer->get_material(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { renderer->get_sharedMaterial(); }).className, "NullReferenceException");
}
TEST_F(RendererScriptTest, SharedMaterialSlotsFollowTheScriptCalls)
{
    // Each case starts from a number of slots filled with the other material and makes one call.
    // From 3 slots, a single shared material gives first, other, other; an array of 2 gives first
    // and an empty slot, and the third slot is gone. From 0 slots, the single call makes one.
    struct Case
    {
        int32_t slotsBefore;
        int32_t arrayLength; // -1: set_sharedMaterial instead of set_sharedMaterials
        int32_t slotsAfter;
    };
    // set_sharedMaterial: count max(1, n), slot 0 replaced; set_sharedMaterials: count = array length.
    const Case cases[] = {{0, -1, 1}, {3, -1, 3}, {3, 2, 2}, {0, 2, 2}, {2, 0, 0}};
    ::Material* first = Object::Produce<::Material>();
    first->Reset();
    Keep(first);
    ::Material* other = Object::Produce<::Material>();
    other->Reset();
    Keep(other);
    Ref<ScriptMaterial> firstWrapper = WrapperOf<ScriptMaterial>(first);
    for (const Case& c : cases)
    {
        Ref<ScriptRenderer> renderer = MakeRenderer();
        ::MeshRenderer& native = GetNativeOfScriptObject<::MeshRenderer>(renderer.Get());
        native.SetMaterialCount(c.slotsBefore);
        // Filling the slots with a second material tells a slot left alone from one that was
        // emptied.
        for (int32_t i = 0; i < c.slotsBefore; ++i)
            native.SetMaterial(PPtr<::Material>(other), i);
        if (c.arrayLength < 0)
            renderer->set_sharedMaterial(firstWrapper);
        else
        {
            Ref<System::Array<ScriptMaterial>> array = System::Array<ScriptMaterial>::New(c.arrayLength);
            if (c.arrayLength > 0)
                (*array)[0] = firstWrapper; // the rest stay null
            renderer->set_sharedMaterials(array);
        }
        EXPECT_EQ(native.GetMaterialCount(), c.slotsAfter) << c.slotsBefore << " / " << c.arrayLength;
        // The case with an empty array ends with no slots, so there is no slot 0 to look at.
        if (c.slotsAfter > 0)
        {
            EXPECT_EQ(native.GetMaterial(0).GetInstanceID(), first->GetInstanceID());
        }
        // After set_sharedMaterial the remaining slots keep the other material; after an array
        // they hold its null elements, which read as instance ID 0.
        for (int32_t i = 1; i < c.slotsAfter; ++i)
            EXPECT_EQ(native.GetMaterial(i).GetInstanceID(), c.arrayLength < 0 ? other->GetInstanceID() : 0)
                << "slot " << i;
        Ref<System::Array<ScriptMaterial>> shared = renderer->get_sharedMaterials();
        // Stops the test on a wrong length, because the loop below indexes the array by the
        // expected number of slots.
        ASSERT_EQ(shared->Length(), c.slotsAfter) << "the shared array reads the slots back";
        for (int32_t i = 0; i < c.slotsAfter; ++i)
            EXPECT_EQ((*shared)[i].Get(), WrapperOf<ScriptMaterial>(native.GetMaterial(i).Resolve()).Get())
                << "slot " << i << ": the material itself, no copy";
    }

    Ref<ScriptRenderer> empty = MakeRenderer();
    // With no slots at all there is no slot 0 to read, yet the getter answers null and does not
    // raise.
    GetNativeOfScriptObject<::MeshRenderer>(empty.Get()).SetMaterialCount(0);
    EXPECT_TRUE(empty->get_sharedMaterial().IsNull()) << "no material: null";
}

TEST_F(RendererScriptTest, BoundsAreTheWorldBoundsAfterAMove)
{
    static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject& go = CreateGameObjectWithComponents("Bounded", true, 0, kComponents);
    Keep(&go);
    Mesh* mesh = Mesh::CreateMesh("Box");
    Keep(mesh);
    // The corners span (-1, -1, 0) to (1, 1, 2), so the local bounds have their centre at (0, 0,
    // 1) and extents of 1 on each axis.
    const Vector3f corners[3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 2}};
    mesh->SetVertices(corners, 3);
    mesh->RecalculateBounds();
    go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    ::MeshRenderer& native = *go.QueryComponent<::MeshRenderer>();
    Ref<ScriptRenderer> renderer = WrapperOf<ScriptRenderer>(&native);

    // Moved after the mesh is in place, so bounds kept from before the move would be caught. The
    // centre becomes (4, 5, 7): z is 6 from the position plus 1 from the mesh, which shows that
    // the mesh's own centre is counted.
    go.QueryTransform()->SetPosition(Vector3f(4, 5, 6));
    const QuarnEngine::Bounds bounds = renderer->get_bounds();
    const AABB world = native.GetWorldAABB();
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 4.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 7.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, world.m_Center.y);
    EXPECT_FLOAT_EQ(bounds.m_Extents.z, world.m_Extent.z);
    EXPECT_FALSE(renderer->get_isVisible()) << "no camera has seen it";
    renderer->set_sortingOrder(-32768);
    // The sorting order takes the upper 16 bits of the key: -32768 is 0x8000 in 16 bits, which
    // gives 0x80000000 with the lower half at zero.
    EXPECT_EQ(native.GetSortingKey(), 0x80000000u);
    renderer->set_lightmapIndex(65535);
    // 65535 is 0xFFFF and comes back as -1, not as the number that was set.
    EXPECT_EQ(renderer->get_lightmapIndex(), -1);
}

namespace PropertyBlockTestsLocal
{
// The components are given as plain values; any colour space conversion is left to the sheet that
// stores them.
QuarnEngine::Color ColorOf(float r, float g, float b, float a)
{
    QuarnEngine::Color color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    return color;
}

// The colour as a sheet stores it (converted in linear colour space), and as the renderer's sheet holds it.
Vector4f Stored(const QuarnEngine::Color& color)
{
    // A scratch sheet takes the colour the same way a block's sheet does, so the expected value
    // has been through the same conversion. Comparing with the raw components would fail in linear
    // colour space.
    ShaderPropertySheet sheet(kMemShader);
    const int32_t name = FastPropertyName::ToID("_BlockTestTint");
    // Marked as a colour; a plain vector would be stored without the conversion.
    sheet.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), kShaderPropertyColor);
    return sheet.GetVector(sheet.FindPropertyIndex(name, ShaderPropertyKind::Vector));
}

// A sheet without the tint answers -1 in every component. The colours in these tests are not
// negative, so a missing tint cannot pass for a stored one.
Vector4f TintOf(const ShaderPropertySheet& sheet)
{
    const int32_t index = sheet.FindPropertyIndex(FastPropertyName::ToID("_BlockTestTint"), ShaderPropertyKind::Vector);
    return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
}
} // namespace PropertyBlockTestsLocal
using namespace PropertyBlockTestsLocal;

// Follows one sheet through its life by address: it is rewritten in place while the renderer alone
// holds it, left alone once someone else holds it too, and dropped when the block given is null or
// disposed.
TEST_F(RendererScriptTest, APropertyBlockIsCopiedIntoTheRendererAndNullOrADisposedBlockClearsIt)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    ::MeshRenderer& native = GetNativeOfScriptObject<::MeshRenderer>(renderer.Get());
    Ref<QuarnEngine::MaterialPropertyBlock> block = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
    const QuarnEngine::Color first = ColorOf(0.25f, 0.5f, 0.75f, 1.0f);
    const QuarnEngine::Color second = ColorOf(1.0f, 0.0f, 0.5f, 0.5f);
    block->SetColor(Text("_BlockTestTint"), first);
    renderer->SetPropertyBlock(block);
    // Kept so that later steps can tell a sheet rewritten in place, at the same address, from a
    // new one.
    const ShaderPropertySheet* copied = native.GetCustomProperties();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(TintOf(*copied), Stored(first));

    // Changing the block has no effect on the renderer until the block is set again.
    block->SetColor(Shader::PropertyToID(Text("_BlockTestTint")), second);
    EXPECT_EQ(TintOf(*native.GetCustomProperties()), Stored(first)) << "the renderer holds a copy";
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(native.GetCustomProperties(), copied) << "a sheet no node holds is written in place";
    EXPECT_EQ(TintOf(*copied), Stored(second));
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(native.GetCustomProperties(), copied) << "equal content changes nothing";

    // A render node's reference keeps the old values; the renderer takes a new sheet.
    native.GetCustomProperties()->AddRef();
    block->SetColor(Text("_BlockTestTint"), first);
    renderer->SetPropertyBlock(block);
    // The extra reference makes the old sheet shared, so it keeps the second colour and the first
    // one goes into another sheet.
    ASSERT_NE(native.GetCustomProperties(), copied);
    EXPECT_EQ(TintOf(*copied), Stored(second));
    EXPECT_EQ(TintOf(*native.GetCustomProperties()), Stored(first));
    // Balances the AddRef above. The renderer has already moved to its new sheet, so the old one
    // must not be read after this.
    copied->Release();

    renderer->SetPropertyBlock(Ref<QuarnEngine::MaterialPropertyBlock>());
    EXPECT_EQ(native.GetCustomProperties(), nullptr) << "null clears";
    renderer->SetPropertyBlock(block);
    ASSERT_NE(native.GetCustomProperties(), nullptr);
    block->Dispose();
    // Disposing twice is allowed; the second call does nothing.
    block->Dispose();
    // A disposed block cannot be written to: the call raises and names the missing self argument.
    // Passing the same block to the renderer does not raise, and counts as null.
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { block->SetColor(Text("_BlockTestTint"), first); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "_quarn_self");
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(native.GetCustomProperties(), nullptr) << "a disposed block clears";
}

namespace PerMaterialBlockTestsLocal
{
// The value a script block holds, read through its native sheet (-1s when it holds none).
Vector4f TintOfBlock(const Ref<QuarnEngine::MaterialPropertyBlock>& block)
{
    // Goes through the native pointer stored in the script object, so the block must be neither
    // null nor disposed.
    return TintOf(*ScriptingObjectWithIntPtrField<ShaderPropertySheet>(block.Get()).GetPtr());
}

// What a table row does to the renderer. The integer stored with each step is a slot for the slot
// steps, a number of materials for SetMaterials, and unused for SetWide.
enum class Step
{
    SetSlot,      // SetPropertyBlock(block holding `value`, slot)
    ClearSlot,    // SetPropertyBlock(null, slot)
    SetWide,      // SetPropertyBlock(block holding `value`)
    SetMaterials, // sharedMaterials = `slot` empty materials
};
struct Case
{
    const char* name;
    // Only SetSlot and SetWide use up a value. In the second case the writes to slots 0, 2 and 0
    // carry 1, 2 and 3, so slot 0 ends with 3 and slot 2 with 2.
    std::vector<std::pair<Step, int32_t>> steps; // (step, slot or material count); values count up from 1
    // Its length is also the number of materials expected at the end. 0 is free to mean empty
    // because the values start at 1.
    std::vector<float> ownBySlot;                // what GetPropertyBlock reads per slot; 0 for an empty block
    // Counts renderer-wide blocks as well, so it can be true while every slot reads empty.
    bool hasBlock;
};
} // namespace PerMaterialBlockTestsLocal

// Runs each row's steps on a new renderer through the script calls, then reads every slot back
// both through script and natively. Going from 3 materials to 2 and back to 3 loses the block of
// slot 2 for good: the slot that returns is empty.
TEST_F(RendererScriptTest, PerMaterialBlocksAreKeptPerSlotClearedByNullAndCutWithTheMaterials)
{
    using namespace PerMaterialBlockTestsLocal;
    const Case cases[] = {
        {"slot 1 of 3", {{Step::SetMaterials, 3}, {Step::SetSlot, 1}}, {0, 1, 0}, true},
        {"two slots, one written twice",
         {{Step::SetMaterials, 3}, {Step::SetSlot, 0}, {Step::SetSlot, 2}, {Step::SetSlot, 0}},
         {3, 0, 2},
         true},
        {"null clears the slot", {{Step::SetMaterials, 3}, {Step::SetSlot, 1}, {Step::ClearSlot, 1}}, {0, 0, 0}, false},
        {"null on a renderer without any", {{Step::SetMaterials, 3}, {Step::ClearSlot, 2}}, {0, 0, 0}, false},
        {"renderer-wide only is no slot's own", {{Step::SetMaterials, 3}, {Step::SetWide, 0}}, {0, 0, 0}, true},
        {"fewer materials drop the slots past them",
         {{Step::SetMaterials, 3},
          {Step::SetSlot, 1},
          {Step::SetSlot, 2},
          {Step::SetMaterials, 2},
          {Step::SetMaterials, 3}},
         {0, 1, 0},
         true},
        {"more materials add empty slots",
         {{Step::SetMaterials, 2}, {Step::SetSlot, 1}, {Step::SetMaterials, 4}},
         {0, 1, 0, 0},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<ScriptRenderer> renderer = MakeRenderer();
        ::MeshRenderer& native = GetNativeOfScriptObject<::MeshRenderer>(renderer.Get());
        float value = 0.0f;
        for (const auto& [step, argument] : c.steps)
        {
            // Each step has its own block, disposed right after use, so whatever is read at the
            // end must be the renderer's copy.
            Ref<QuarnEngine::MaterialPropertyBlock> block = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
            if (step == Step::SetSlot || step == Step::SetWide)
                block->SetColor(Text("_BlockTestTint"), ColorOf(value += 1.0f, 0, 0, 1));
            if (step == Step::SetSlot)
                renderer->SetPropertyBlock(block, argument);
            else if (step == Step::ClearSlot)
                renderer->SetPropertyBlock(Ref<QuarnEngine::MaterialPropertyBlock>(), argument);
            else if (step == Step::SetWide)
                renderer->SetPropertyBlock(block);
            else
                renderer->set_sharedMaterials(System::Array<ScriptMaterial>::New(argument));
            block->Dispose();
        }
        // Stops here if the counts differ, since the loop below asks for every slot and a slot
        // outside the materials raises.
        ASSERT_EQ(native.GetMaterialCount(), static_cast<int32_t>(c.ownBySlot.size()));
        Ref<QuarnEngine::MaterialPropertyBlock> read = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
        for (size_t slot = 0; slot < c.ownBySlot.size(); ++slot)
        {
            // The block is filled with a wrong colour before each read. An empty slot therefore
            // has to clear it, or the 9s would show up instead of the -1s of a missing tint.
            read->SetColor(Text("_BlockTestTint"), ColorOf(9, 9, 9, 1));
            renderer->GetPropertyBlock(read, static_cast<int32_t>(slot));
            const Vector4f expected =
                c.ownBySlot[slot] == 0 ? Vector4f(-1, -1, -1, -1) : Stored(ColorOf(c.ownBySlot[slot], 0, 0, 1));
            EXPECT_EQ(TintOfBlock(read), expected) << "slot " << slot;
            // A slot without a block of its own has no native sheet at all, not just an empty one;
            // the renderer-wide sheet is not reported in its place.
            EXPECT_EQ(native.GetPerMaterialCustomProperties(static_cast<int32_t>(slot)) != nullptr,
                      c.ownBySlot[slot] != 0)
                << "slot " << slot;
        }
        EXPECT_EQ(renderer->HasPropertyBlock(), c.hasBlock);
    }
}

// With 3 materials the valid slots are 0 to 2, so -1 and 3 are the nearest values outside on
// either side.
TEST_F(RendererScriptTest, PerMaterialBlocksRefuseSlotsOutsideTheMaterialsAndANullDestination)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    ::MeshRenderer& native = GetNativeOfScriptObject<::MeshRenderer>(renderer.Get());
    native.SetMaterialCount(3);
    Ref<QuarnEngine::MaterialPropertyBlock> block = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
    block->SetColor(Text("_BlockTestTint"), ColorOf(1, 0, 0, 1));
    for (int32_t slot : {-1, 3})
    {
        SCOPED_TRACE(slot);
        EXPECT_EQ(RaisedBy([&] { renderer->SetPropertyBlock(block, slot); }).className, "ArgumentException");
        EXPECT_EQ(RaisedBy([&] { renderer->GetPropertyBlock(block, slot); }).className, "ArgumentException");
    }
    // The slot is checked before anything is written, so a refused call leaves the renderer
    // without a block.
    EXPECT_FALSE(renderer->HasPropertyBlock()) << "nothing was stored";
    // Null is refused as a destination, although SetPropertyBlock takes null as a request to
    // clear.
    const ScriptAPIFixtures::Raised raised =
        RaisedBy([&] { renderer->GetPropertyBlock(Ref<QuarnEngine::MaterialPropertyBlock>(), 0); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "dest");
}

// Tracks the reference counts of two sheets of slot 2. The first is replaced while held from
// outside, the second is cut off by a smaller material count while held; each time the renderer
// gives up its own reference and the holder's one remains.
TEST_F(RendererScriptTest, ASlotSheetANodeHoldsKeepsItsValuesAndIsReleasedWhenTheMaterialsShrink)
{
    Ref<ScriptRenderer> renderer = MakeRenderer();
    ::MeshRenderer& native = GetNativeOfScriptObject<::MeshRenderer>(renderer.Get());
    native.SetMaterialCount(3);
    Ref<QuarnEngine::MaterialPropertyBlock> block = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
    block->SetColor(Text("_BlockTestTint"), ColorOf(1, 0, 0, 1));
    // The last slot is used because it is the one lost when the count later goes from 3 to 2.
    renderer->SetPropertyBlock(block, 2);
    ShaderPropertySheet* held = native.GetPerMaterialCustomProperties(2);
    ASSERT_NE(held, nullptr);
    held->AddRef(); // as a render node does

    block->SetColor(Text("_BlockTestTint"), ColorOf(0, 1, 0, 1));
    renderer->SetPropertyBlock(block, 2);
    // Writing into the held sheet would change a draw already queued with it, so the renderer
    // takes a new one and leaves red in the old.
    ASSERT_NE(native.GetPerMaterialCustomProperties(2), held) << "a held sheet is left to its node";
    EXPECT_EQ(TintOf(*held), Stored(ColorOf(1, 0, 0, 1)));
    EXPECT_EQ(held->GetRefCount(), 1) << "the renderer's reference went to the new sheet";

    // Without this reference the renderer's would be the last one, and the count read after the
    // shrink would come from a freed sheet.
    native.GetPerMaterialCustomProperties(2)->AddRef();
    ShaderPropertySheet* second = native.GetPerMaterialCustomProperties(2);
    native.SetMaterialCount(2);
    EXPECT_EQ(second->GetRefCount(), 1) << "the cut slot's sheet lost the renderer's reference";
    // Asking for a slot past the materials answers null here, where the script call raises.
    EXPECT_EQ(native.GetPerMaterialCustomProperties(2), nullptr);
    // Both references taken by the test are given back; neither sheet may be used afterwards.
    held->Release();
    second->Release();
}

// Blocks set from script reach the renderer's render node: slot 1 draws with its own block, the
// other slots with the renderer-wide one.
TEST_F(RendererScriptTest, ANodeOfBlocksSetFromScriptDrawsSlotOneWithItsOwnAndTheOthersWithTheRendererWide)
{
    // Lives outside the inner block, so the queue and the script references declared in there are
    // gone before the previous device is put back.
    GfxDeviceNull device(kGfxRendererOpenGLES3);
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& go = CreateGameObjectWithComponents("Drawn", true, 0, kComponents);
        Keep(&go);
        Mesh* mesh = Mesh::CreateMesh("Triangle");
        Keep(mesh);
        const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(corners, 3);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        ::MeshRenderer& native = *go.QueryComponent<::MeshRenderer>();
        Ref<ScriptRenderer> renderer = WrapperOf<ScriptRenderer>(&native);
        // The three slots come first, because a block for a slot outside the materials is refused.
        renderer->set_sharedMaterials(System::Array<ScriptMaterial>::New(3));

        Ref<QuarnEngine::MaterialPropertyBlock> block = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
        block->SetColor(Text("_BlockTestTint"), ColorOf(0.25f, 0, 0, 1));
        renderer->SetPropertyBlock(block);
        // The same block object is reused for slot 1; the renderer-wide colour stays at 0.25
        // because it was copied by the first call.
        block->SetColor(Text("_BlockTestTint"), ColorOf(0.75f, 0, 0, 1));
        renderer->SetPropertyBlock(block, 1);
        block->Dispose();

        RenderNodeQueue queue(kMemRenderer);
        // The node is written into an existing element of the array, so there has to be one before
        // AddAsRenderNode is called.
        queue.GetNodeArray().resize_initialized(1);
        ASSERT_EQ(native.AddAsRenderNode(queue, RenderNodeRequest{0, 0}), 0);
        const RenderNode& node = queue.GetNode(0);
        // Slot 1 has its own block and shows 0.75; slots 0 and 2 have none and fall back to the
        // renderer-wide 0.25.
        const Vector4f expected[3] = {Stored(ColorOf(0.25f, 0, 0, 1)), Stored(ColorOf(0.75f, 0, 0, 1)),
                                      Stored(ColorOf(0.25f, 0, 0, 1))};
        for (int32_t slot = 0; slot < 3; ++slot)
        {
            // Properties are looked up by the node's sub-mesh entry and not by material slot, so
            // the slot is translated first.
            const ShaderPropertySheet* sheet =
                GetRenderNodeCustomProps(node, GetRenderNodeSubMeshForMaterial(node, slot));
            ASSERT_NE(sheet, nullptr) << "slot " << slot;
            EXPECT_EQ(TintOf(*sheet), expected[slot]) << "slot " << slot;
        }
        // Empties the queue while the device is still installed, so the node lets go of what it
        // holds.
        queue.Clear();
    }
    SetGfxDevice(previous);
}
} // namespace RendererScriptTests
