/*
 * Tests the helpers that cut stage blocks out of combined GLSL source, recognise array uniforms by
 * name and take struct member names apart. The first three tests run tables of strings and need no
 * graphics context. The last two share one source text and one split, in which each stage is
 * extracted from what the stage before it left over. One compares the resulting text, and the
 * other compiles every stage on a real OpenGL ES context, which it makes current first and
 * releases at the end.
 */
#include "Runtime/GfxDevice/GLSLUtilities.h"

#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstring>

namespace GLSLUtilitiesTests
{
// A block's text begins right behind the name, so the line break after the name belongs to it. The
// matching #endif and one character after it belong to neither result.
TEST(GLSLUtilities, ExtractsTheNamedBlocksAndLeavesTheRestAsRemainder)
{
    struct Case
    {
        const char* what;
        const char* source;
        const char* blocks;
        const char* remainder;
    };
    // In the first case the block is the line break, v and a line break, and the remainder closes
    // up to a and b. A block without its #endif stays in the remainder whole, directive included.
    const Case cases[] = {
        {"one block", "a\n#ifdef VERTEX\nv\n#endif\nb\n", "\nv\n", "a\nb\n"},
        {"a longer name is another block", "#ifdef VERTEXLIT\nx\n#endif\n", "", "#ifdef VERTEXLIT\nx\n#endif\n"},
        {"the directive at the very end", "a\n#ifdef VERTEX", "", "a\n#ifdef VERTEX"},
        {"a tab ends the name too", "#ifdef VERTEX\tv\n#endif\n", "\tv\n", ""},
        {"a nested block stays inside", "#ifdef VERTEX\n#if A\ni\n#endif\nv\n#endif\nz", "\n#if A\ni\n#endif\nv\n",
         "z"},
        {"#ifdef and #ifndef nest alike", "#ifdef VERTEX\n#ifndef B\n#ifdef C\n#endif\n#endif\n#endif\n",
         "\n#ifndef B\n#ifdef C\n#endif\n#endif\n", ""},
        {"two blocks in a row", "p\n#ifdef VERTEX\n1\n#endif\nq\n#ifdef VERTEX\n2\n#endif\nr", "\n1\n\n2\n", "p\nq\nr"},
        {"an unterminated block is not taken", "a\n#ifdef VERTEX\nv\n", "", "a\n#ifdef VERTEX\nv\n"},
        {"an unterminated second block stays", "#ifdef VERTEX\n1\n#endif\nx#ifdef VERTEX\n2\n", "\n1\n",
         "x#ifdef VERTEX\n2\n"},
        {"#endif at the source's end", "#ifdef VERTEX\nv\n#endif", "\nv\n", ""},
        {"the block takes one character after #endif", "#ifdef VERTEX\nv\n#endif\r\nt", "\nv\n", "\nt"},
        {"no block at all", "void main() {}\n", "", "void main() {}\n"},
        {"empty source", "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const core::string source(c.source, kMemShader);
        // Starts with text in it to show that the remainder is replaced and not appended to. Its
        // memory label differs from the source's, so the label check below can tell whose label
        // the result carries.
        core::string remainder("old text", kMemTempAlloc);
        const core::string blocks = ExtractIfdefBlocks("VERTEX", source, &remainder);
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(remainder, c.remainder);
        EXPECT_EQ(blocks.get_memory_label(), kMemShader);
        // The remainder is optional; without it the blocks come out the same.
        EXPECT_EQ(ExtractIfdefBlocks("VERTEX", source, nullptr), c.blocks);
    }
}

TEST(GLSLUtilities, RecognisesArrayNamesByTheirZeroIndexOrReportedSize)
{
    struct Case
    {
        const char* name;
        int32_t reportedSize;
        bool array;
        bool zeroIndex;
    };
    // A trailing [0] makes an array even at reported size 1, but only with a name before it, so a
    // bare [0] is none. Without that suffix the size has to be above 1.
    const Case cases[] = {
        {"_Lights[0]", 1, true, true}, {"_Lights", 1, false, false}, {"_Lights", 2, true, false},
        {"a[0]", 1, true, true},       {"[0]", 1, false, false},     {"_Lights[1]", 1, false, false},
        {"", 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " size " << c.reportedSize);
        // Starts as the opposite of the expected value, so the check passes only if the function
        // writes the flag, also for names that are no arrays.
        bool zeroIndex = !c.zeroIndex;
        EXPECT_EQ(IsArrayUniformName(c.name, std::strlen(c.name), c.reportedSize, &zeroIndex), c.array);
        EXPECT_EQ(zeroIndex, c.zeroIndex);
        EXPECT_EQ(IsArrayUniformName(c.name, std::strlen(c.name), c.reportedSize, nullptr), c.array);
    }
}

// The result says whether the name has the form of a struct member, not whether it could be read.
// A member that cannot be read still gives true, with the reason in the error text and the other
// outputs untouched.
TEST(GLSLUtilities, TakesStructMemberNamesApartOrSaysWhyNot)
{
    struct Case
    {
        const char* name;
        bool member;
        const char* structName;
        const char* memberName;
        int32_t index;
        const char* error;
    };
    // The dashes and -7 are the values the outputs start with, so they mean "not written". A
    // member without brackets, as in sArray.m, gets index 0, and s[3] has no member part and so
    // gives false.
    const Case cases[] = {
        {"s[3].m", true, "s", "m", 3, ""},
        {"s[0].m", true, "s", "m", 0, ""},
        {"quarn_Builtins0Array[12].quarn_ObjectToWorldArray", true, "quarn_Builtins0Array", "quarn_ObjectToWorldArray",
         12, ""},
        {"s[1].t[2].m", true, "-", "-", -7, "struct parameter 's[1].t[2].m' has nested arrays"},
        {"s[x].m", true, "-", "-", -7, "array index of struct parameter 's[x].m' cannot be recognized"},
        {"s[].m", true, "-", "-", -7, "array index of struct parameter 's[].m' cannot be recognized"},
        {"s].m", true, "-", "-", -7, "array index of struct parameter 's].m' cannot be recognized"},
        {"sArray.m", true, "sArray", "m", 0, ""},
        {"plain", false, "-", "-", -7, ""},
        {"s[3]", false, "-", "-", -7, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The error starts as stale text because a call that succeeds, or finds no member, has to
        // clear it.
        core::string structName("-"), memberName("-"), error("stale");
        int32_t index = -7;
        EXPECT_EQ(ParseStructMemberName(core::string(c.name), structName, memberName, index, error), c.member);
        EXPECT_EQ(structName, c.structName);
        EXPECT_EQ(memberName, c.memberName);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(error, c.error);
    }
}

// One program text for all five stages, as the device receives it: shared declarations around the
// stage blocks, a nested conditional inside one of them.
const char* const kCombinedSource = R"(#version 320 es
precision highp float;
uniform vec4 u_Tint;
#ifdef VERTEX
in vec4 a_Position;
void main() { gl_Position = a_Position * u_Tint.x; }
#endif
#ifdef FRAGMENT
out vec4 o_Color;
void main()
{
#if defined(QUARN_DIM)
    o_Color = u_Tint * 0.5;
#else
    o_Color = u_Tint;
#endif
}
#endif
#ifdef GEOMETRY
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main()
{
    for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position + u_Tint; EmitVertex(); }
    EndPrimitive();
}
#endif
#ifdef HULL
layout(vertices = 3) out;
void main()
{
    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
    gl_TessLevelOuter[0] = gl_TessLevelOuter[1] = gl_TessLevelOuter[2] = u_Tint.y;
    gl_TessLevelInner[0] = 1.0;
}
#endif
#ifdef DOMAIN
layout(triangles, equal_spacing, ccw) in;
void main()
{
    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position +
                  gl_TessCoord.z * gl_in[2].gl_Position;
}
#endif
)";

struct Stage
{
    const char* name;
    GLenum kind;
};
// The order matters: it is the order of extraction, and the same index picks the stage's text in
// the arrays of five. HULL is GL's tessellation control stage and DOMAIN its evaluation stage.
const Stage kStages[] = {{"VERTEX", GL_VERTEX_SHADER},
                         {"FRAGMENT", GL_FRAGMENT_SHADER},
                         {"GEOMETRY", GL_GEOMETRY_SHADER},
                         {"HULL", GL_TESS_CONTROL_SHADER},
                         {"DOMAIN", GL_TESS_EVALUATION_SHADER}};

// The device's split: each stage on the previous remainder; the last remainder is the shared code.
core::string SplitCombinedSource(core::string stages[5])
{
    core::string remainder(kCombinedSource);
    for (int i = 0; i < 5; ++i)
    {
        // The remainder is written by the call that also reads the source, so the source has to be
        // a copy of its own.
        const core::string previous = remainder;
        stages[i] = ExtractIfdefBlocks(kStages[i].name, previous, &remainder);
    }
    return remainder;
}

TEST(GLSLUtilities, SplitsACombinedSourceInTheDevicesOrderDownToTheSharedCode)
{
    core::string stages[5];
    const core::string remainder = SplitCombinedSource(stages);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(stages[i].empty()) << kStages[i].name;
    // The five blocks leave no blank lines behind, and #version stays the very first line, as GLSL
    // requires of it.
    EXPECT_EQ(remainder, "#version 320 es\nprecision highp float;\nuniform vec4 u_Tint;\n");
    // The conditional inside the fragment block survives, so its #endif was not taken for the end
    // of the block.
    EXPECT_NE(stages[1].find("#if defined(QUARN_DIM)"), core::string::npos);
    EXPECT_EQ(stages[0], "\nin vec4 a_Position;\nvoid main() { gl_Position = a_Position * u_Tint.x; }\n");
}

// What the device does with the pieces: each stage's text after the shared code, compiled by GL.
TEST(GLSLUtilities, EveryStageTextAfterTheSharedCodeCompilesOnMesa)
{
    ASSERT_TRUE(GLESContext::IsPlatformAvailable()) << "the OpenGL ES stand-in needs Mesa's surfaceless EGL";
    GLESContext* context = GLESContext::Create(3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(GLESContext::SetCurrentContext(context));
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 3.2 is compared as 3 x 10 + 2 = 32.
    EXPECT_GE(major * 10 + minor, 32) << "geometry and tessellation stages need OpenGL ES 3.2";

    core::string stages[5];
    const core::string remainder = SplitCombinedSource(stages);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(kStages[i].name);
        // The shared code goes first because it carries the #version line, the precision and
        // u_Tint. The stage directives are already gone, so no stage macro has to be defined, and
        // with QUARN_DIM undefined the fragment shader compiles its #else branch.
        const core::string text = remainder + stages[i];
        const char* source = text.c_str();
        const GLuint shader = glCreateShader(kStages[i].kind);
        ASSERT_NE(shader, 0u);
        // GL copies the text during this call, so the string only has to live until then. The null
        // length means that the text is zero-terminated.
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        EXPECT_EQ(compiled, GL_TRUE) << log;
        glDeleteShader(shader);
    }
    // The context is taken off the thread before it is released.
    GLESContext::SetCurrentContext(nullptr);
    GLESContext::Release(context);
}
} // namespace GLSLUtilitiesTests
