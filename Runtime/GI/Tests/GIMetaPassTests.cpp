// The meta render's set-up: the vertex and fragment controls by flags and mode, the materials the
// emission render draws, and the globals set for a render and zeroed after it.
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

namespace
{
// Falls back to -1 in each component when no vector property of that name exists. The tests expect
// only 0 or 1 here, so a global that was never set fails instead of passing as a zeroed one.
Vector4f GlobalVector(const char* name)
{
    const ShaderPropertySheet& globals = GetShaderPassContextOrFallback().properties;
    const int32_t index = globals.FindPropertyIndex(FastPropertyName(name).index, ShaderPropertyKind::Vector);
    return index < 0 ? Vector4f(-1, -1, -1, -1) : globals.GetVector(index);
}

// Same fallback as GlobalVector: -1 for a missing property, which none of the expected values
// (0.5, 0.97 and 1) can match.
float GlobalFloat(const char* name)
{
    const ShaderPropertySheet& globals = GetShaderPassContextOrFallback().properties;
    const int32_t index = globals.FindPropertyIndex(FastPropertyName(name).index, ShaderPropertyKind::Float);
    return index < 0 ? -1.0f : globals.GetFloat(index);
}

// Compares exactly, with no tolerance: the controls are whole zeros and ones, and the scale-offset
// values are binary fractions that a float holds exactly. what names the row or vector in a
// failure.
void ExpectVector(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
    EXPECT_EQ(actual.w, expected.w) << what;
}
} // namespace

TEST(GIMetaPass, ControlsAndDrawnMaterialsByFlagsAndMode)
{
    struct Case
    {
        const char* name;
        int32_t flags;
        GIRenderMode mode;
        Vector4f vertex, fragment;
    };
    // The vertex control depends on the flags alone: x is 1 with the first UV channel flag,
    // otherwise y is 1, even with no flags. The fragment control has x for an albedo render and y
    // for an emission one.
    const Case cases[] = {
        {"first UV channel", kGIRenderFirstUVChannel, GIRenderMode::Albedo, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"no flags, albedo", 0, GIRenderMode::Albedo, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {"albedo flag", kGIRenderAlbedo, GIRenderMode::Albedo, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {"realtime emission", kGIRenderRealtimeEmission, GIRenderMode::Emission, {0, 1, 0, 0}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ExpectVector(GetMetaVertexControl(c.flags), c.vertex, c.name);
        ExpectVector(GetMetaFragmentControl(c.flags, c.mode), c.fragment, c.name);
    }

    struct Draw
    {
        int32_t flags;
        GIRenderMode mode;
        uint32_t lightmapFlags;
        bool drawn;
    };
    // Among the lightmap flags, 1 marks realtime emission, 2 baked and 4 black, so 5 is realtime
    // and black, and 6 baked and black. An emission render needs the bit of its own kind and no
    // black bit. The last row shows that the black bit does not keep a material out of an albedo
    // render.
    const Draw draws[] = {
        {kGIRenderRealtimeEmission, GIRenderMode::Emission, 5, false}, // realtime but black
        {kGIRenderRealtimeEmission, GIRenderMode::Emission, 1, true},
        {kGIRenderRealtimeEmission, GIRenderMode::Emission, 2, false}, // baked only
        {kGIRenderBakedEmission, GIRenderMode::Emission, 2, true},
        {kGIRenderBakedEmission, GIRenderMode::Emission, 6, false},
        {kGIRenderAlbedo, GIRenderMode::Albedo, 4, true},
    };
    for (const Draw& d : draws)
        EXPECT_EQ(IsDrawnByMetaRender(d.flags, d.mode, d.lightmapFlags), d.drawn)
            << d.flags << " " << static_cast<int32_t>(d.mode) << " " << d.lightmapFlags;
}

TEST(GIMetaPass, GlobalsAreSetForARenderAndControlsZeroedAfter)
{
    // A boost of 2 is stored as its reciprocal, 1 / 2 = 0.5, and the closing true reads back as 1.
    // The two flags are combined so that one call covers the first UV channel together with
    // emission.
    SetMetaPassGlobals(kGIRenderFirstUVChannel | kGIRenderRealtimeEmission, GIRenderMode::Emission, 2.0f, true);
    ExpectVector(GlobalVector(kMetaVertexControlName), {1, 0, 0, 0}, "vertex");
    ExpectVector(GlobalVector(kMetaFragmentControlName), {0, 1, 0, 0}, "fragment");
    EXPECT_FLOAT_EQ(GlobalFloat(kOneOverOutputBoostName), 0.5f);
    EXPECT_FLOAT_EQ(GlobalFloat(kMaxOutputValueName), 0.97f);
    EXPECT_FLOAT_EQ(GlobalFloat(kUseLinearSpaceName), 1.0f);
    ResetMetaControls();
    // Zero is not the -1 that GlobalVector gives for a missing property, so this shows that the
    // controls still exist and were overwritten, not removed.
    ExpectVector(GlobalVector(kMetaVertexControlName), {0, 0, 0, 0}, "vertex after");
    ExpectVector(GlobalVector(kMetaFragmentControlName), {0, 0, 0, 0}, "fragment after");
}

TEST(GIMetaPass, EntryScaleOffsetGoesToBothBuiltinLightmapVectors)
{
    RecordingGfxDevice device;
    // Four different components, so that a swapped scale and offset, or two swapped axes, would
    // show.
    BindMetaLightmapST(device, Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
    ExpectVector(device.GetBuiltinParamVector(kShaderVecLightmapST), {0.5f, 0.25f, 0.125f, 0.75f}, "lightmap");
    ExpectVector(device.GetBuiltinParamVector(kShaderVecDynamicLightmapST), {0.5f, 0.25f, 0.125f, 0.75f}, "dynamic");
}
