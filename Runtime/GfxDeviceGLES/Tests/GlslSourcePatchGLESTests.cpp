// The in-place rewrites of one stage's GLSL: each rule's condition and first-match scope, the
// length they keep (offsets found before a rewrite still point at the same text), and the one
// extension removal, which shortens the text.
#include "Runtime/GfxDeviceGLES/GlslSourcePatchGLES.h"

#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include <gtest/gtest.h>

#include <string>

namespace GlslSourcePatchGLESTestsLocal
{
std::string Patched(const char* text, GlslPatchStage stage, bool forceHighPrecision, const GraphicsCapsGLES& caps)
{
    core::string patched(text);
    PatchGlslStageSource(patched, stage, forceHighPrecision, caps);
    return std::string(patched.c_str(), patched.size());
}

GraphicsCapsGLES Caps(bool es31, bool uniformBuffers, bool cheapDiscard)
{
    GraphicsCapsGLES caps;
    caps.hasES31OrCore43 = es31;
    caps.glMajorVersion = es31 ? 3 : 3;
    caps.glMinorVersion = es31 ? 2 : 0;
    caps.hasUniformBuffers = uniformBuffers;
    caps.hasCheapDiscard = cheapDiscard;
    caps.hasVertexTextures = true;
    return caps;
}
} // namespace GlslSourcePatchGLESTestsLocal

using namespace GlslSourcePatchGLESTestsLocal;

TEST(GlslSourcePatchGLES, AppliesEachStageRuleOnlyUnderItsCondition)
{
    struct Case
    {
        const char* label;
        const char* text;
        GlslPatchStage stage;
        bool force;
        GraphicsCapsGLES caps;
        const char* expected;
    };
    const GraphicsCapsGLES es32 = Caps(true, true, true);
    const GraphicsCapsGLES es30 = Caps(false, true, true);
    const GraphicsCapsGLES es20 = Caps(false, false, false);
    const Case cases[] = {
        {"version raised at ES 3.2", "#version 300 es\n", GlslPatchStage::Vertex, false, es32, "#version 320 es\n"},
        {"version kept at ES 3.0", "#version 300 es\n", GlslPatchStage::Vertex, false, es30, "#version 300 es\n"},
        {"version 100 kept", "#version 100\n", GlslPatchStage::Fragment, false, es32, "#version 100\n"},
        {"no version line", "void main(){}\n", GlslPatchStage::Other, false, es32, "void main(){}\n"},
        {"only the first location switch",
         "#define QUARN_SUPPORTS_UNIFORM_LOCATION 1\n#define QUARN_SUPPORTS_UNIFORM_LOCATION 1\n",
         GlslPatchStage::Vertex, false, es30,
         "#define QUARN_SUPPORTS_UNIFORM_LOCATION 0\n#define QUARN_SUPPORTS_UNIFORM_LOCATION 1\n"},
        {"location switch kept at ES 3.1", "#define QUARN_SUPPORTS_UNIFORM_LOCATION 1\n", GlslPatchStage::Other, false,
         es32, "#define QUARN_SUPPORTS_UNIFORM_LOCATION 1\n"},
        {"uniform buffers off without them", "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1\n", GlslPatchStage::Other, false,
         es20, "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 0\n"},
        {"a switch already off is not found", "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 0\n", GlslPatchStage::Vertex,
         false, es20, "#define HLSLCC_ENABLE_UNIFORM_BUFFERS 0\n"},
        {"dynamic index on with cheap discard", "#define QUARN_DYNAMIC_INDEX_ES2 0\n", GlslPatchStage::Fragment, false,
         es30, "#define QUARN_DYNAMIC_INDEX_ES2 1\n"},
        {"dynamic index only in fragments", "#define QUARN_DYNAMIC_INDEX_ES2 0\n", GlslPatchStage::Vertex, false, es30,
         "#define QUARN_DYNAMIC_INDEX_ES2 0\n"},
        {"precision forced on request", "#ifdef GL_FRAGMENT_PRECISION_HIGH\n", GlslPatchStage::Fragment, true, es30,
         "#if 1                            \n"},
        {"precision kept unasked", "#ifdef GL_FRAGMENT_PRECISION_HIGH\n", GlslPatchStage::Fragment, false, es30,
         "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"},
        {"precision kept in vertices", "#ifdef GL_FRAGMENT_PRECISION_HIGH\n", GlslPatchStage::Vertex, true, es30,
         "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"},
        {"a match in a comment counts", "// #version 300 es\n", GlslPatchStage::Vertex, false, es32,
         "// #version 320 es\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Patched(c.text, c.stage, c.force, c.caps), c.expected);
    }
}

TEST(GlslSourcePatchGLES, LengthKeepingRewritesLeaveEarlierOffsetsPointingAtTheSameText)
{
    core::string text("#version 300 es\n#define QUARN_SUPPORTS_UNIFORM_LOCATION 1\n#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                      "#endif\nuniform vec4 MARK;\n");
    const size_t mark = std::string(text.c_str()).find("MARK");
    const size_t length = text.size();
    GraphicsCapsGLES caps = Caps(true, true, true);
    PatchGlslStageSource(text, GlslPatchStage::Fragment, true, caps);
    caps.hasES31OrCore43 = false;
    PatchGlslStageSource(text, GlslPatchStage::Fragment, true, caps);
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(std::string(text.c_str() + mark, 4), "MARK");
    EXPECT_NE(std::string(text.c_str()).find("#version 320 es"), std::string::npos);
}

TEST(GlslSourcePatchGLES, RemovesTheExternalImageExtensionLineOnly)
{
    struct Case
    {
        const char* label;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"keeps the newline", "a\n#extension GL_OES_EGL_image_external : require\nb\n", "a\n\nb\n"},
        {"the last line without a newline", "a\n#extension GL_OES_EGL_image_external : enable", "a\n"},
        {"a mention without a directive", "// GL_OES_EGL_image_external\n", "// GL_OES_EGL_image_external\n"},
        {"the directive before the mention",
         "#extension GL_OES_standard_derivatives : enable\n#extension GL_OES_EGL_image_external : enable\n",
         "#extension GL_OES_standard_derivatives : enable\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        core::string text(c.text);
        PatchGlslRemoveExternalImageExtension(text);
        EXPECT_EQ(std::string(text.c_str(), text.size()), c.expected);
    }
    // The vertex rule applies it only on Nvidia GPUs without vertex textures.
    GraphicsCapsGLES caps = Caps(false, true, true);
    caps.hasVertexTextures = false;
    const char* line = "#extension GL_OES_EGL_image_external : enable\n";
    EXPECT_EQ(Patched(line, GlslPatchStage::Vertex, false, caps), line);
    caps.isNvidia = true;
    EXPECT_EQ(Patched(line, GlslPatchStage::Vertex, false, caps), "\n");
    EXPECT_EQ(Patched(line, GlslPatchStage::Fragment, false, caps), line);
}
