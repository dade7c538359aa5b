// Pass render state: building from stored values, resolution with clamps, stencil faces by cull
// mode, the property ids a pass depends on and the hash of their values.
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

namespace
{
// A literal setting. A state made only of these resolves with null sheets, as many tests here do.
SerializedShaderFloatValue Const(float v)
{
    return SerializedShaderFloatValue{v, core::string()};
}
// A setting read from a property sheet. The stored v is no fallback: _PassCull below carries 2,
// yet resolves to 0 when neither sheet has it.
SerializedShaderFloatValue Prop(const char* name, float v = 0.0f)
{
    return SerializedShaderFloatValue{v, core::string(name)};
}
// Sheets and id lists are keyed by this index, so tests must go through it to name the same
// property as the state does.
int32_t Id(const char* name)
{
    return FastPropertyName(name).index;
}

// The stored state of an ordinary opaque pass.
SerializedShaderState Opaque()
{
    SerializedShaderState s;
    // Every target gets the same values, so a test that turns on separate blending changes only
    // the target it cares about.
    for (SerializedShaderRTBlendState& b : s.rtBlend)
    {
        b.srcBlend = b.srcBlendAlpha = Const(1);
        b.destBlend = b.destBlendAlpha = Const(0);
        b.colMask = Const(15);
    }
    s.zWrite = Const(1);
    s.zTest = Const(4);
    s.culling = Const(2);
    s.zClip = Const(1);
    s.stencilReadMask = s.stencilWriteMask = Const(255);
    // With this comparison in all three blocks the stencil test resolves to disabled. A test turns
    // it on by changing one block.
    for (SerializedStencilOp* op : {&s.stencilOp, &s.stencilOpFront, &s.stencilOpBack})
        op->comp = Const(8);
    return s;
}

// Discards the ids that Build reports. Tests that check them call Build themselves.
ShaderPassState Built(const SerializedShaderState& s)
{
    ShaderPassState state;
    dynamic_array<int32_t> referenced{kMemShader};
    state.Build(s, referenced);
    return state;
}
} // namespace

TEST(ShaderPassState, ValuesAreTruncatedAndClampedIntoTheDeviceDescriptions)
{
    SerializedShaderState s = Opaque();
    // Blend factors lose their fraction and are held to 0 through 10: 11 becomes 10, -3 becomes 0
    // and 2.9 becomes 2.
    s.rtBlend[0].srcBlend = Const(11);
    s.rtBlend[0].destBlend = Const(-3);
    s.rtBlend[0].srcBlendAlpha = Const(2.9f);
    s.rtBlend[0].blendOp = Const(40);
    s.rtBlend[0].colMask = Const(255);
    s.zTest = Const(9);
    s.culling = Const(5);
    // Truncation goes toward zero, so -2.7 becomes -2, where rounding down would give -3. The
    // slope factor keeps its fraction and stays 1.5.
    s.offsetUnits = Const(-2.7f);
    s.offsetFactor = Const(1.5f);
    // Fractions are not treated alike: 0.5 truncates to 0 and turns depth clipping off, while 0.25
    // for alphaToMask below still counts as on.
    s.zClip = Const(0.5f);
    // The mask keeps its low eight bits, 0x1F0 to 0xF0. Clamping would have given 0xFF.
    s.stencilReadMask = Const(0x1F0);
    s.alphaToMask = Const(0.25f);
    s.rtBlend[1].srcBlend = Const(5); // not used: one blend for every target
    const ShaderPassStateDescs d = Built(s).ResolveDescs(nullptr, nullptr);
    EXPECT_EQ(d.blend.renderTargets[0].srcBlend, 10);
    EXPECT_EQ(d.blend.renderTargets[0].dstBlend, 0);
    EXPECT_EQ(d.blend.renderTargets[0].srcBlendAlpha, 2);
    EXPECT_EQ(d.blend.renderTargets[0].blendOp, 35);
    EXPECT_EQ(d.blend.renderTargets[0].writeMask, 15);
    EXPECT_EQ(d.blend.renderTargets[1], RenderTargetBlendDesc());
    EXPECT_TRUE(d.blend.alphaToMask);
    EXPECT_EQ(d.depth.depthFunc, CompareFunction::Always);
    EXPECT_TRUE(d.depth.depthWrite);
    EXPECT_EQ(d.raster.cullMode, CullMode::Back);
    EXPECT_EQ(d.raster.depthBias, -2.0f);
    EXPECT_EQ(d.raster.slopeScaledDepthBias, 1.5f);
    EXPECT_FALSE(d.raster.depthClip);
    EXPECT_EQ(d.stencil.readMask, 0xF0);
    EXPECT_FALSE(d.stencil.stencilEnable);

    // The flag is read from the stored state, so the pass is built again. Target 1 now shows the
    // factor 5 that was ignored above.
    s.rtSeparateBlend = true;
    const ShaderPassStateDescs separate = Built(s).ResolveDescs(nullptr, nullptr);
    EXPECT_TRUE(separate.blend.separateMRTBlend);
    EXPECT_EQ(separate.blend.renderTargets[1].srcBlend, 5);
}

// The offset is dropped only if the pass is a shadow caster and both factor and units are the
// constant 1. A property whose stored value is 1 is kept, since a sheet can supply another value
// at draw time.
TEST(ShaderPassState, ShadowCastersDropOnlyAConstantUnitOffset)
{
    struct Case
    {
        const char* name;
        bool caster;
        SerializedShaderFloatValue factor;
        SerializedShaderFloatValue units;
        bool offsetKept;
    };
    const Case cases[] = {
        {"caster, constant 1 and 1", true, Const(1), Const(1), false},
        {"caster, property-driven", true, Prop("_PassOffsetFactor", 1), Const(1), true},
        {"caster, constant 2 and 1", true, Const(2), Const(1), true},
        {"not a caster, constant 1 and 1", false, Const(1), Const(1), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedShaderState s = Opaque();
        s.isShadowCaster = c.caster;
        s.offsetFactor = c.factor;
        s.offsetUnits = c.units;
        const ShaderPassState state = Built(s);
        // Dropped means both halves became the constant 0. A property-driven half does not compare
        // equal to that constant, so it counts as kept.
        EXPECT_EQ(!(state.GetOffsetFactor() == FloatVal::Constant(0)) || !(state.GetOffsetUnits() == FloatVal::Constant(0)),
                  c.offsetKept);
    }
}

TEST(ShaderPassState, StencilFacesFollowTheCullMode)
{
    struct Case
    {
        const char* name;
        float cull;
        bool genericOnly;
        bool frontGeneric;
        bool backGeneric;
        bool backFromBackBlock;
    };
    // The generic block reaches only the faces that are drawn: cull value 2 leaves the front, 1
    // the back and 0 both. A culled face keeps its default description.
    const Case cases[] = {
        {"generic, cull back", 2, true, true, false, false},
        {"generic, cull front", 1, true, false, true, false},
        {"generic, cull off", 0, true, true, true, false},
        {"per face only, cull back", 2, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedShaderState s = Opaque();
        s.culling = Const(c.cull);
        if (c.genericOnly)
        {
            s.stencilOp.comp = Const(3);
            s.stencilOp.pass = Const(2);
        }
        else
        {
            // Only the back block is filled, and the back face takes it even though the mode culls
            // that face. The cull mode limits the generic block, not the per-face ones.
            s.stencilOpBack.comp = Const(6);
            s.stencilOpBack.zFail = Const(9); // clamped to 7
        }
        const StencilStateDesc d = Built(s).ResolveDescs(nullptr, nullptr).stencil;
        EXPECT_TRUE(d.stencilEnable);
        // The operations follow the comparison in the order pass, fail, depth fail. Stored
        // comparison 3 is Equal and pass 2 carries over unchanged.
        const StencilFaceDesc generic{CompareFunction::Equal, 2, 0, 0};
        EXPECT_EQ(d.front == generic, c.frontGeneric);
        EXPECT_EQ(d.back == generic, c.backGeneric);
        if (!c.frontGeneric)
            EXPECT_EQ(d.front, StencilFaceDesc());
        if (c.backFromBackBlock)
            EXPECT_EQ(d.back, (StencilFaceDesc{CompareFunction::NotEqual, 0, 0, 7}));
        else if (!c.backGeneric)
            EXPECT_EQ(d.back, StencilFaceDesc());
    }
    EXPECT_FALSE(Built(Opaque()).ResolveDescs(nullptr, nullptr).stencil.stencilEnable);
}

TEST(ShaderPassState, PropertiesResolveFromTheMaterialThenTheGlobalSheet)
{
    SerializedShaderState s = Opaque();
    s.rtBlend[0].srcBlend = Prop("_PassSrcBlend");
    s.zTest = Prop("_PassZTest");
    s.culling = Prop("_PassCull", 2); // found in neither sheet: 0
    s.stencilRef = Prop("_PassStencilRef");
    ShaderPassState state;
    dynamic_array<int32_t> referenced{kMemShader};
    state.Build(s, referenced);
    // Four settings name properties, but Build reports only the stencil reference. The reference
    // is also resolved by its own call, apart from the descriptions.
    ASSERT_EQ(referenced.size(), 1u);
    EXPECT_EQ(referenced[0], Id("_PassStencilRef"));

    ShaderPropertySheet material(kMemShader);
    ShaderPropertySheet global(kMemShader);
    // _PassSrcBlend is in both sheets with different values, so the result 5 proves the material
    // wins. _PassZTest is only in the global sheet and shows the fallback.
    material.SetFloat(Id("_PassSrcBlend"), 0, 5);
    global.SetFloat(Id("_PassSrcBlend"), 0, 7);
    global.SetFloat(Id("_PassZTest"), 0, 3);
    global.SetFloat(Id("_PassStencilRef"), 0, 42);
    const ShaderPassStateDescs d = state.ResolveDescs(&material, &global);
    EXPECT_EQ(d.blend.renderTargets[0].srcBlend, 5);
    EXPECT_EQ(d.depth.depthFunc, CompareFunction::Equal);
    EXPECT_EQ(d.raster.cullMode, CullMode::Off);
    EXPECT_EQ(state.ResolveStencilRef(&material, &global), 42.0f);
    // Either sheet may be null. With the global sheet in first place its 7 is used, so priority
    // comes from the argument position.
    EXPECT_EQ(state.ResolveDescs(&global, nullptr).blend.renderTargets[0].srcBlend, 7);
}

TEST(ShaderPassState, CollectsItsPropertiesAndNotesThoseNotDeclaredAsFloats)
{
    SerializedShaderState s = Opaque();
    s.rtBlend[0].srcBlend = Prop("_PassSrcBlend");
    // Two settings share one property, whose id must be collected once; that is why three ids come
    // from four settings.
    s.rtBlend[0].destBlend = Prop("_PassSrcBlend");
    s.zWrite = Prop("_PassZWrite");
    s.stencilOpBack.pass = Prop("_PassStencilPass");

    ShaderPropertySheet defaults(kMemShader);
    defaults.SetFloat(Id("_PassSrcBlend"), 0, 1);
    defaults.SetFloat(Id("_PassZWrite"), 0, 1);
    defaults.SetFloat(Id("_PassStencilPass"), 0, 0);
    dynamic_array<int32_t> shaderWide{kMemShader};
    // _PassZWrite is already in the shader-wide list, so collecting adds only the other two: 1 + 2
    // = 3.
    shaderWide.push_back(Id("_PassZWrite"));
    ShaderPassState state = Built(s);
    state.CollectPropertyIds(defaults, shaderWide);
    ASSERT_EQ(state.GetPropertyIds().size(), 3u);
    // The ids come out in the order blend, depth, stencil.
    EXPECT_EQ(state.GetPropertyIds()[0], Id("_PassSrcBlend"));
    EXPECT_EQ(state.GetPropertyIds()[1], Id("_PassZWrite"));
    EXPECT_EQ(state.GetPropertyIds()[2], Id("_PassStencilPass"));
    EXPECT_FALSE(state.UsesUndeclaredProperties());
    EXPECT_EQ(shaderWide.size(), 3u);

    // A property the shader declares only as a vector is resolved at every draw.
    s.culling = Prop("_PassCullVector");
    ShaderPropertySheet vectorDefaults(kMemShader);
    vectorDefaults.SetVector(Id("_PassCullVector"), Vector4f(2, 0, 0, 0), 0);
    ShaderPassState undeclared = Built(s);
    undeclared.CollectPropertyIds(vectorDefaults, shaderWide);
    EXPECT_TRUE(undeclared.UsesUndeclaredProperties());
}

TEST(ShaderPassState, ThePropertyHashFollowsTheValues)
{
    dynamic_array<int32_t> ids{kMemShader};
    // An empty list hashes to 0 and needs no sheets.
    EXPECT_EQ(ComputeStatePropertyHash(ids, nullptr, nullptr), 0u);
    ids.push_back(Id("_PassHashA"));
    ids.push_back(Id("_PassHashB"));
    ShaderPropertySheet material(kMemShader);
    ShaderPropertySheet global(kMemShader);
    material.SetFloat(Id("_PassHashA"), 0, 1);
    global.SetFloat(Id("_PassHashB"), 0, 2);
    const uint32_t first = ComputeStatePropertyHash(ids, &material, &global);
    // Holds the same values, 1 and 2, in a single sheet. The equal hash shows that only the
    // resolved values count, not which sheet supplied them.
    ShaderPropertySheet same(kMemShader);
    same.SetFloat(Id("_PassHashA"), 0, 1);
    same.SetFloat(Id("_PassHashB"), 0, 2);
    EXPECT_EQ(ComputeStatePropertyHash(ids, &same, nullptr), first);
    // Changing one value from 1 to 3 under the same ids must change the hash, or a state resolved
    // from the old value could pass for current.
    material.SetFloat(Id("_PassHashA"), 0, 3);
    EXPECT_NE(ComputeStatePropertyHash(ids, &material, &global), first);

    // A list too long for the stack gathers on the heap and hashes alike.
    dynamic_array<int32_t> many{kMemShader};
    for (int i = 0; i < 600; ++i)
        many.push_back(Id("_PassHashA"));
    // Each of the 600 entries resolves to 1 from the first sheet, so adding the global sheet,
    // which lacks _PassHashA, must not alter the hash.
    EXPECT_EQ(ComputeStatePropertyHash(many, &same, nullptr), ComputeStatePropertyHash(many, &same, &global));
}
