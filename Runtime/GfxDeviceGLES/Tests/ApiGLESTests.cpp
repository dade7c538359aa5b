// The OpenGL ES API layer: the cache rule on a table of counting fakes (repeated state makes no
// second GL call, a reset makes the next one go through, names of another context never count as
// cached), the wrappers' refusals, the error check, and the symbol lookup and debug output on a
// real context.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace ApiGLESTestsLocal
{
// One recorded GL call with at most two of its arguments. Which two depends on the fake:
// glColorMask keeps red and alpha, glBindBufferBase keeps target and index but not the buffer.
struct Call
{
    std::string name;
    int64_t first;
    int64_t second;
};
// At namespace scope because the fakes are lambdas without captures, as plain function pointers
// require, and so can reach no fixture member. Tests clear it midway to count just the calls that
// follow.
std::vector<Call> s_Calls;
// Errors the fake glGetError hands out, oldest first, one per call.
std::deque<uint32_t> s_PendingErrors;
const char* s_Extensions = "";
// The last value given to glVertexAttrib4fv, kept apart because a Call has room for two integers
// only.
float s_LastConstant[4] = {};

void Record(const char* name, int64_t first = 0, int64_t second = 0)
{
    s_Calls.push_back({name, first, second});
}

size_t Count(const char* name)
{
    size_t count = 0;
    for (const Call& call : s_Calls)
        count += call.name == name ? 1 : 0;
    return count;
}

// Compares the first recorded argument only. For glBindTexture that is the target, so textures 7
// and 8 bound at GL_TEXTURE_2D count as two.
size_t CountWith(const char* name, int64_t first)
{
    size_t count = 0;
    for (const Call& call : s_Calls)
        count += call.name == name && call.first == first ? 1 : 0;
    return count;
}

// Searches from the newest call back and answers null when the function was not called. The
// pointer leads into s_Calls, so the next recorded call or a clear can end it; use it at once.
const Call* Last(const char* name)
{
    for (auto it = s_Calls.rbegin(); it != s_Calls.rend(); ++it)
    {
        if (it->name == name)
            return &*it;
    }
    return nullptr;
}

// Every entry point the default state and the wrappers under test reach, each one recording.
void InstallCountingFakes(ApiGLES& api)
{
    api.glEnable = [](uint32_t cap) { Record("glEnable", cap); };
    api.glDisable = [](uint32_t cap) { Record("glDisable", cap); };
    api.glDepthMask = [](uint8_t flag) { Record("glDepthMask", flag); };
    api.glDepthFunc = [](uint32_t func) { Record("glDepthFunc", func); };
    api.glColorMask = [](uint8_t r, uint8_t, uint8_t, uint8_t a) { Record("glColorMask", r, a); };
    api.glBlendFuncSeparate = [](uint32_t, uint32_t, uint32_t, uint32_t) { Record("glBlendFuncSeparate"); };
    api.glBlendEquationSeparate = [](uint32_t, uint32_t) { Record("glBlendEquationSeparate"); };
    // Face first, so a test can count front and back separately; the reference value and mask are
    // not kept.
    api.glStencilFuncSeparate = [](uint32_t face, uint32_t func, int32_t, uint32_t) {
        Record("glStencilFuncSeparate", face, func);
    };
    api.glStencilOpSeparate = [](uint32_t face, uint32_t fail, uint32_t, uint32_t) {
        Record("glStencilOpSeparate", face, fail);
    };
    api.glStencilMask = [](uint32_t mask) { Record("glStencilMask", mask); };
    api.glCullFace = [](uint32_t mode) { Record("glCullFace", mode); };
    api.glFrontFace = [](uint32_t mode) { Record("glFrontFace", mode); };
    api.glBindSampler = [](uint32_t unit, uint32_t sampler) { Record("glBindSampler", unit, sampler); };
    api.glBindBuffer = [](uint32_t target, uint32_t buffer) { Record("glBindBuffer", target, buffer); };
    api.glBindBufferBase = [](uint32_t target, uint32_t index, uint32_t) { Record("glBindBufferBase", target, index); };
    api.glUseProgram = [](uint32_t program) { Record("glUseProgram", program); };
    api.glActiveTexture = [](uint32_t unit) { Record("glActiveTexture", unit); };
    api.glBindTexture = [](uint32_t target, uint32_t texture) { Record("glBindTexture", target, texture); };
    api.glPixelStorei = [](uint32_t pname, int32_t value) { Record("glPixelStorei", pname, value); };
    api.glBindFramebuffer = [](uint32_t target, uint32_t framebuffer) {
        Record("glBindFramebuffer", target, framebuffer);
    };
    api.glBindVertexArray = [](uint32_t array) { Record("glBindVertexArray", array); };
    api.glDisableVertexAttribArray = [](uint32_t index) { Record("glDisableVertexAttribArray", index); };
    // Keeps the index type as second value, which lets a test check how the index format was
    // translated.
    api.glDrawElements = [](uint32_t mode, int32_t count, uint32_t type, const void*) {
        Record("glDrawElements", mode, type);
        (void)count;
    };
    api.glDrawElementsBaseVertex = [](uint32_t mode, int32_t, uint32_t, const void*, int32_t base) {
        Record("glDrawElementsBaseVertex", mode, base);
    };
    api.glDrawElementsInstanced = [](uint32_t mode, int32_t, uint32_t, const void*, int32_t instances) {
        Record("glDrawElementsInstanced", mode, instances);
    };
    api.glClear = [](uint32_t mask) { Record("glClear", mask); };
    api.glClearColor = [](float, float, float, float) { Record("glClearColor"); };
    api.glClearDepthf = [](float) { Record("glClearDepthf"); };
    api.glClearStencil = [](int32_t stencil) { Record("glClearStencil", stencil); };
    // Removes the error it returns, as GL clears a flag when it is read. An empty queue gives
    // GL_NO_ERROR, which ends a loop that reads until there is none.
    api.glGetError = []() -> uint32_t {
        if (s_PendingErrors.empty())
            return GL_NO_ERROR;
        const uint32_t error = s_PendingErrors.front();
        s_PendingErrors.pop_front();
        return error;
    };
    // Gives the same text for any name asked, so it serves the extension query and nothing that
    // needs a version or vendor string.
    api.glGetString = [](uint32_t) -> const uint8_t* { return reinterpret_cast<const uint8_t*>(s_Extensions); };
    api.glBindBufferRange = [](uint32_t target, uint32_t index, uint32_t, intptr_t, intptr_t) {
        Record("glBindBufferRange", target, index);
    };
    // Records the first name only, which is enough while a test deletes one buffer at a time.
    api.glDeleteBuffers = [](int32_t, const uint32_t* names) { Record("glDeleteBuffers", names[0]); };
    api.glEnableVertexAttribArray = [](uint32_t index) { Record("glEnableVertexAttribArray", index); };
    api.glVertexAttribPointer = [](uint32_t index, int32_t, uint32_t, uint8_t, int32_t stride, const void*) {
        Record("glVertexAttribPointer", index, stride);
    };
    // Copies the four floats during the call, since the pointer need not stay valid after it.
    api.glVertexAttrib4fv = [](uint32_t index, const float* v) {
        s_LastConstant[0] = v[0];
        s_LastConstant[1] = v[1];
        s_LastConstant[2] = v[2];
        s_LastConstant[3] = v[3];
        Record("glVertexAttrib4fv", index);
    };
}

// An ES 3.0 device with four texture units and attributes, sampler objects, vertex arrays and
// separate framebuffer bindings, its GL calls counted.
class CountingApiTest : public testing::Test
{
protected:
    // The capabilities are filled before the format tables are built from them and before the
    // layer gets their addresses. Tests that change a field later rely on the layer reading it
    // through that pointer. The state is not reset here, so the cache starts out invalid.
    void SetUp() override
    {
        s_Calls.clear();
        s_PendingErrors.clear();
        caps.m_MaxTextureUnits = 4;
        capsGLES.level = kGfxLevelES3;
        capsGLES.maxVertexAttribs = 4;
        capsGLES.hasSamplerObjects = true;
        capsGLES.hasVertexArrayObject = true;
        capsGLES.hasBlitFramebuffer = true;
        capsGLES.has32BitIndexBuffer = true;
        capsGLES.hasDrawBaseVertex = true;
        capsGLES.hasFixedPointES2Compat = true;
        InitFormatTables(api.GetFormatTables(), capsGLES, kGfxLevelES3);
        api.SetCaps(&caps, &capsGLES);
        InstallCountingFakes(api);
    }
    // The default state as a context switch issues it, with the test's context current.
    void Reset()
    {
        // Names passed to the layer travel with the context they belong to; here both are 0 in
        // kContext, the same context made current on the next line.
        api.ResetState({0, kContext}, {0, kContext});
        api.SetCurrentContext(kContext);
    }

    // Two distinct made-up handles; no real context stands behind them, as the fakes take all GL
    // calls.
    static constexpr GLESContextHandle kContext = 0x1000;
    static constexpr GLESContextHandle kOtherContext = 0x2000;
    GraphicsCaps caps;
    GraphicsCapsGLES capsGLES;
    ApiGLES api;
};
} // namespace ApiGLESTestsLocal

using namespace ApiGLESTestsLocal;

TEST_F(CountingApiTest, MakesNoSecondGLCallWhenTheSameStateIsAskedForAgain)
{
    // The cache suppresses repeats only once a reset has given it a known state, so the reset
    // comes first.
    Reset();
    struct Case
    {
        const char* name;
        const char* glName;
        void (*request)(ApiGLES& api);
    };
    // The cases run in order on one state and ask for something other than what it holds, or the
    // first request would already be cached. Blending is off after the reset, so it is enabled
    // before the disable case; culling is at back, so the case asks for front.
    const Case cases[] = {
        {"enable", "glEnable", [](ApiGLES& api) { api.Enable(CapabilityGLES::Blend); }},
        {"disable after enable", "glDisable", [](ApiGLES& api) { api.Disable(CapabilityGLES::Blend); }},
        {"cull mode", "glCullFace", [](ApiGLES& api) { api.SetCullMode(CullModeGLES::Front); }},
        {"program switch", "glUseProgram", [](ApiGLES& api) { api.UseProgram(5, false); }},
        {"texture bind", "glBindTexture", [](ApiGLES& api) { api.BindTexture(2, 7, GL_TEXTURE_2D); }},
        {"sampler bind", "glBindSampler", [](ApiGLES& api) { api.BindSampler(1, 9); }},
        {"framebuffer bind", "glBindFramebuffer", [](ApiGLES& api) { api.BindFramebuffer(0, 3, kContext); }},
        {"vertex array bind", "glBindVertexArray", [](ApiGLES& api) { api.BindVertexArray(4, kContext); }},
        {"indirect buffer bind", "glBindBuffer", [](ApiGLES& api) { api.BindDrawIndirectBuffer(6); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reset and earlier cases may have called the same function, so a case checks the
        // growth of the count, not its total.
        const size_t before = Count(c.glName);
        c.request(api);
        EXPECT_EQ(Count(c.glName), before + 1) << "the first request reaches GL";
        c.request(api);
        c.request(api);
        EXPECT_EQ(Count(c.glName), before + 1) << "repeats are cached";
    }
}

TEST_F(CountingApiTest, PassesEveryCallWhileTheCacheIsNotYetValid)
{
    // No reset was made, so the layer cannot know what GL holds: both requests of a pair have to
    // go through.
    EXPECT_FALSE(api.IsCacheValid());
    api.Enable(CapabilityGLES::ScissorTest);
    api.Enable(CapabilityGLES::ScissorTest);
    api.UseProgram(5, false);
    api.UseProgram(5, false);
    EXPECT_EQ(CountWith("glEnable", GL_SCISSOR_TEST), 2u);
    EXPECT_EQ(Count("glUseProgram"), 2u);
}

TEST_F(CountingApiTest, LetsTheNextCallThroughWhenTheStateWasReset)
{
    Reset();
    EXPECT_TRUE(api.IsCacheValid());
    api.Enable(CapabilityGLES::Blend);
    api.UseProgram(5, false);
    api.BindTexture(1, 7, GL_TEXTURE_2D);
    // Zero is a real request here: the binding is unknown after a reset, not 0, so even unbinding
    // reaches GL.
    api.BindDrawIndirectBuffer(0);
    // Drops the first round, so the counts below belong to the second reset alone.
    s_Calls.clear();

    Reset();
    // The reset disabled blending, unbound the program and the textures and marked the buffer
    // bindings unknown (0xFFFFFFFF): the same requests go to GL again.
    EXPECT_EQ(CountWith("glDisable", GL_BLEND), 1u);
    // Cleared again, because the reset's own calls would otherwise mix with those of the repeated
    // requests.
    s_Calls.clear();
    api.Enable(CapabilityGLES::Blend);
    api.UseProgram(5, false);
    api.BindTexture(1, 7, GL_TEXTURE_2D);
    api.BindDrawIndirectBuffer(0);
    EXPECT_EQ(CountWith("glEnable", GL_BLEND), 1u);
    EXPECT_EQ(CountWith("glUseProgram", 5), 1u);
    EXPECT_EQ(CountWith("glBindTexture", GL_TEXTURE_2D), 1u);
    EXPECT_EQ(CountWith("glBindBuffer", GL_DRAW_INDIRECT_BUFFER), 1u);
}

// The expected counts follow from the fixture: four texture units give four texture and four
// sampler binds, and four attributes give four disables.
TEST_F(CountingApiTest, IssuesTheDefaultStateForEveryUnitAndAttributeWhenResetting)
{
    Reset();
    // Units from the highest down, ending on unit 0; one sampler per unit; every attribute off.
    EXPECT_EQ(Count("glBindTexture"), 4u);
    EXPECT_EQ(Last("glActiveTexture")->first, GL_TEXTURE0);
    EXPECT_EQ(Count("glBindSampler"), 4u);
    EXPECT_EQ(Count("glDisableVertexAttribArray"), 4u);
    // One bind per target, since this device has separate draw and read framebuffer bindings.
    EXPECT_EQ(CountWith("glBindFramebuffer", GL_DRAW_FRAMEBUFFER), 1u);
    EXPECT_EQ(CountWith("glBindFramebuffer", GL_READ_FRAMEBUFFER), 1u);
    EXPECT_EQ(CountWith("glCullFace", GL_BACK), 1u);
    EXPECT_EQ(CountWith("glEnable", GL_CULL_FACE), 1u);
    EXPECT_EQ(CountWith("glFrontFace", GL_CW), 1u);
    EXPECT_EQ(CountWith("glDepthFunc", GL_ALWAYS), 1u);
    // The depth test is on although GL_ALWAYS lets every fragment pass: GL writes depth only while
    // the test is enabled.
    EXPECT_TRUE(api.IsEnabledCached(CapabilityGLES::DepthTest));
    EXPECT_FALSE(api.IsEnabledCached(CapabilityGLES::Blend));
    // Switches nothing else touches are issued too: the cache takes them as off.
    EXPECT_EQ(CountWith("glDisable", GL_RASTERIZER_DISCARD), 1u);
    EXPECT_EQ(CountWith("glDisable", GL_DEPTH_CLAMP_EXT), 0u) << "no depth clamp at this level";
    // Changed on the live capabilities after setup; the second reset has to pick it up without
    // another SetCaps.
    capsGLES.hasDepthClamp = true;
    s_Calls.clear();
    Reset();
    EXPECT_EQ(CountWith("glDisable", GL_DEPTH_CLAMP_EXT), 1u);
}

TEST_F(CountingApiTest, NeverCountsANameOfAnotherContextAsCached)
{
    Reset();
    s_Calls.clear();
    // Name 5 means nothing in the current context, so the layer sends the unknown name instead of
    // binding an unrelated object that has the same number.
    api.BindFramebuffer(0, 5, kOtherContext);
    ASSERT_NE(Last("glBindFramebuffer"), nullptr);
    EXPECT_EQ(Last("glBindFramebuffer")->second, static_cast<int64_t>(kGLUnknownName))
        << "another context's name reaches GL as 0xFFFFFFFF";
    // The same number with the right context must reach GL. Had the layer remembered 5 from the
    // request before, it would take this one for a repeat and leave the wrong binding.
    api.BindFramebuffer(0, 5, kContext);
    EXPECT_EQ(Count("glBindFramebuffer"), 2u);
    EXPECT_EQ(Last("glBindFramebuffer")->second, 5);

    api.BindVertexArray(8, kOtherContext);
    EXPECT_EQ(Last("glBindVertexArray")->first, static_cast<int64_t>(kGLUnknownName));
    api.BindVertexArray(8, kContext);
    EXPECT_EQ(Count("glBindVertexArray"), 2u);
    EXPECT_EQ(Last("glBindVertexArray")->first, 8);
}

TEST_F(CountingApiTest, KeepsThePreviousContextWhenAskedToRecordTheInvalidOne)
{
    EXPECT_TRUE(api.SetCurrentContext(kContext));
    // The refusal shows in the return value, and the handle recorded before stays in place.
    EXPECT_FALSE(api.SetCurrentContext(kInvalidContext));
    EXPECT_EQ(api.GetCurrentContext(), kContext);
}

TEST_F(CountingApiTest, ComparesTheStencilDescriptionByAddressAndSendsItAgainAfterAReset)
{
    StencilStateDesc desc;
    desc.stencilEnable = true;
    desc.front.func = CompareFunction::Equal;
    desc.back.failOp = 2; // replace
    // No reset came before, so this also shows that the stencil check does not depend on the
    // validity of the general cache.
    api.SetStencilState(&desc, 3);
    EXPECT_EQ(CountWith("glStencilFuncSeparate", GL_FRONT), 1u);
    // Checked by address even while the cache is invalid.
    api.SetStencilState(&desc, 3);
    EXPECT_EQ(CountWith("glStencilFuncSeparate", GL_FRONT), 1u);
    // The description has the same address, but the reference value went from 3 to 4, and that
    // alone has to send the stencil functions again.
    api.SetStencilState(&desc, 4);
    EXPECT_EQ(CountWith("glStencilFuncSeparate", GL_FRONT), 2u);
    // The last stencil operation call is the one for the back face, whose failOp was set to 2
    // above.
    EXPECT_EQ(Last("glStencilOpSeparate")->second, GL_REPLACE);

    // The reset put GL's default stencil state back, so the same description must go again.
    Reset();
    s_Calls.clear();
    api.SetStencilState(&desc, 4);
    EXPECT_EQ(CountWith("glStencilFuncSeparate", GL_FRONT), 1u);
    EXPECT_EQ(CountWith("glEnable", GL_STENCIL_TEST), 1u);
}

TEST_F(CountingApiTest, KeepsTheFirstTessellationFlagWhenTheSameProgramIsUsedAgain)
{
    Reset();
    api.UseProgram(5, false);
    // A repeat by program name: it returns as cached and its new flag is not taken over, so the
    // draw below still uses triangles.
    api.UseProgram(5, true);
    api.DrawElements(GfxPrimitiveType::Triangles, 0, 3, 0, 1, 2);
    EXPECT_EQ(Last("glDrawElements")->first, GL_TRIANGLES);
    // Another name is a real switch, so its flag counts and the same draw call turns into patches.
    api.UseProgram(6, true);
    api.DrawElements(GfxPrimitiveType::Triangles, 0, 3, 0, 1, 2);
    EXPECT_EQ(Last("glDrawElements")->first, GL_PATCHES) << "tessellated programs draw patches";
}

TEST_F(CountingApiTest, DrawsByTheCapabilitiesWhenIndicesOrBaseVerticesAreNotSupported)
{
    Reset();
    capsGLES.has32BitIndexBuffer = false;
    {
        // The capture lives in its own block, so the single expected entry is the one from this
        // refused draw.
        LogCapture capture;
        api.DrawElements(GfxPrimitiveType::Triangles, 0, 3, 0, 1, kIndexFormat32Bit);
        EXPECT_TRUE(capture.HasEntryContaining(
            "OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call"));
        EXPECT_EQ(capture.GetEntries().size(), 1u);
    }
    EXPECT_EQ(Count("glDrawElements"), 0u);

    // Base vertex 5 and one instance: with the capability present the draw goes to the base vertex
    // function.
    api.DrawElements(GfxPrimitiveType::Lines, 6, 4, 5, 1, 2);
    EXPECT_EQ(CountWith("glDrawElementsBaseVertex", GL_LINES), 1u);
    capsGLES.hasDrawBaseVertex = false;
    // The same draw without the capability falls back to plain glDrawElements, and index format 2
    // arrives there as GL_UNSIGNED_SHORT.
    api.DrawElements(GfxPrimitiveType::Lines, 6, 4, 5, 1, 2);
    EXPECT_EQ(CountWith("glDrawElements", GL_LINES), 1u) << "the base vertex is dropped";
    EXPECT_EQ(Last("glDrawElements")->second, GL_UNSIGNED_SHORT);
    // Three instances choose the instanced call. GL ES has no quad primitive, and the mode
    // expected for it is GL_POINTS.
    api.DrawElements(GfxPrimitiveType::Quads, 0, 4, 0, 3, 2);
    EXPECT_EQ(CountWith("glDrawElementsInstanced", GL_POINTS), 1u);
}

TEST_F(CountingApiTest, IssuesNothingWhenClearingWithAnEmptyMask)
{
    const float colour[4] = {0, 0, 0, 1};
    // No reset was made and SetUp cleared the list, so an empty list proves that a zero mask sets
    // not even a clear value.
    api.Clear(0, colour, true, 0, 1.0f);
    EXPECT_TRUE(s_Calls.empty());
    // Colour and stencil without depth: a clear value is set just for the buffers in the mask, so
    // glClearDepthf stays unused. The third argument limits the colour clear to alpha, which costs
    // one colour mask call before the clear and one after.
    api.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, colour, true, 7, 1.0f);
    EXPECT_EQ(Count("glClearColor"), 1u);
    EXPECT_EQ(CountWith("glClearStencil", 7), 1u);
    EXPECT_EQ(Count("glClearDepthf"), 0u);
    EXPECT_EQ(Count("glColorMask"), 2u) << "alpha only: masked, then restored";
}

TEST_F(CountingApiTest, ReportsElevenErrorsAndStopsWhenTwelveAreQueued)
{
    // An empty queue is the plain success case; it also shows that nothing is left over before the
    // errors are queued.
    EXPECT_TRUE(api.CheckErrors("label", __FILE__, __LINE__));
    for (int i = 0; i < 12; ++i)
        s_PendingErrors.push_back(GL_INVALID_VALUE);
    LogCapture capture;
    EXPECT_FALSE(api.CheckErrors("label", __FILE__, __LINE__));
    EXPECT_EQ(capture.GetEntries().size(), 11u);
    EXPECT_NE(capture.GetConsoleText().find("GLES: error count exceeds 10, stop reporting errors"), core::string::npos);
    // Of the twelve errors eleven were read and one remains. The limit keeps a context that
    // returns errors without end from holding the loop.
    EXPECT_EQ(s_PendingErrors.size(), 1u);
}

TEST_F(CountingApiTest, AnswersNoErrorWhenGetErrorIsNotResolved)
{
    // Before the entry points are resolved the pointer is null; the check has to answer true
    // without calling it.
    api.glGetError = nullptr;
    EXPECT_TRUE(api.CheckErrors("label", __FILE__, __LINE__));
}

TEST_F(CountingApiTest, FindsWholeNamesOnlyWhenQueryingTheES2ExtensionString)
{
    capsGLES.level = kGfxLevelES2;
    // The level changed after SetUp, so the capabilities are handed over again. At ES 2 the
    // extensions come as one string from glGetString, which the fake supplies.
    api.SetCaps(&caps, &capsGLES);
    struct Case
    {
        const char* extensions;
        bool found;
    };
    // In the first case a longer name with the same beginning stands before the wanted one: a
    // search that stops at the first partial match would miss it. In the second case the longer
    // name is all there is and must not count.
    const Case cases[] = {
        {"GL_EXT_sRGB_write_control GL_EXT_sRGB", true},
        {"GL_EXT_sRGB_write_control", false},
        {"GL_OES_x GL_EXT_sRGB GL_OES_y", true},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extensions);
        s_Extensions = c.extensions;
        EXPECT_EQ(api.QueryExtension("GL_EXT_sRGB"), c.found);
    }
    s_Extensions = "GL_EXT_sRGB";
    // The option overrides the driver: the name is in the string, yet the answer has to be false.
    ScopedCommandLine options({"-no-extensions"});
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));
}

TEST(ApiGLES, LogsTheLabelAndTheErrorTextOnceWhenGLRecordedAnError)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    ProbedGLES probed(kGfxLevelES3);
    // Errors left by the probe would be reported together with the one raised below and break the
    // count of one entry.
    EXPECT_TRUE(probed.api.CheckErrors("label", __FILE__, __LINE__)) << "the probe leaves no error behind";
    probed.api.glEnable(0xFFFF); // not a capability: GL_INVALID_ENUM
    LogCapture capture;
    EXPECT_FALSE(probed.api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__));
    const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(),
                 "OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range");
    // The check above read the error and thereby cleared it, so a second check finds nothing.
    EXPECT_TRUE(probed.api.CheckErrors("label", __FILE__, __LINE__));
}

TEST(ApiGLES, ResolvesCoreAndExtensionNamesAndLeavesUnknownOnesNullWhenLookingUpSymbols)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    EXPECT_NE(LookupGLSymbol("glGetString"), nullptr);
    // glvnd's library exports no KHR-suffixed names: EGL resolves them.
    EXPECT_NE(LookupGLSymbol("glDebugMessageInsertKHR"), nullptr);
    // Unknown names have to give null, since callers test the pointer to learn whether a function
    // exists; a null name is accepted and gives null too.
    EXPECT_EQ(LookupGLSymbol("quarnNoSuchEntryPoint"), nullptr);
    EXPECT_EQ(LookupGLSymbol(nullptr), nullptr);

    ProbedGLES probed(kGfxLevelES3);
    EXPECT_NE(probed.api.glDrawElements, nullptr);
    EXPECT_NE(probed.api.glDebugMessageInsert, nullptr) << "level ES 3.0 takes the KHR names";
    EXPECT_NE(probed.api.glTexStorage2D, nullptr);
    // ES 3.0 has no core function for 64-bit query results, so this pointer depends on the
    // extension name being tried.
    EXPECT_NE(probed.api.glGetQueryObjectui64v, nullptr) << "filled from the EXT timer query name";
}

TEST(ApiGLES, InsertsTheTextIntoTheDebugLogWhenKHRDebugIsSupported)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    ProbedGLES probed(kGfxLevelES3);
    ASSERT_TRUE(probed.capsGLES.hasKHRDebug);
    // GL drops debug messages while this switch is off, and outside debug contexts it starts off;
    // without it the log read below would be empty.
    glEnable(GL_DEBUG_OUTPUT);
    probed.api.LogDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    char text[256] = {};
    GLenum source = 0, type = 0, severity = 0;
    GLuint id = 0;
    GLsizei length = 0;
    // Takes one message from the log and answers how many it returned. The text has to fit the 256
    // bytes with its closing null, or the call returns 0.
    ASSERT_EQ(glGetDebugMessageLog(1, sizeof(text), &source, &type, &id, &severity, &length, text), 1u);
    EXPECT_EQ(source, static_cast<GLenum>(GL_DEBUG_SOURCE_APPLICATION));
    EXPECT_EQ(severity, static_cast<GLenum>(GL_DEBUG_SEVERITY_NOTIFICATION));
    EXPECT_STREQ(text, "OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    glDisable(GL_DEBUG_OUTPUT);
}

TEST(ApiGLES, IssuesTheDefaultStateWithoutErrorsWhenResetOnARealContext)
{
    QUARN_REQUIRE_GLES_CONTEXT();
    ScopedGLESContext context;
    ASSERT_TRUE(context.IsValid());
    ProbedGLES probed(kGfxLevelES3);
    // Passes the handle of the context that is really current: with another one the layer would
    // send the unknown name 0xFFFFFFFF, which a real driver refuses with an error.
    probed.api.ResetState({0, GetCurrentContextHandle()}, {0, GetCurrentContextHandle()});
    EXPECT_TRUE(probed.api.CheckErrors("reset", __FILE__, __LINE__));
    EXPECT_EQ(probed.api.GetCurrentContext(), GetCurrentContextHandle());
    // Values read back after the reset. GL starts with GL_LESS as depth function, so GL_ALWAYS
    // shows that the reset reached the driver.
    EXPECT_EQ(probed.api.GetInteger(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(probed.api.GetInteger(GL_DEPTH_FUNC), GL_ALWAYS);
    EXPECT_EQ(probed.api.GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

TEST_F(CountingApiTest, BindsUploadsAtTheUploadTargetUnlessTheGPUIsMali)
{
    Reset();
    // The answer is the target the buffer was really bound at, which the caller needs for the
    // upload that follows. Mode 2 gives GL_COPY_WRITE_BUFFER whatever target was asked for, which
    // is why the second request, made for Array, is cached.
    capsGLES.bufferCopyMode = 2;
    EXPECT_EQ(api.BindBuffer(5, BufferTargetGLES::ElementArray), static_cast<uint32_t>(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(CountWith("glBindBuffer", GL_COPY_WRITE_BUFFER), 1u);
    EXPECT_EQ(api.BindBuffer(5, BufferTargetGLES::Array), static_cast<uint32_t>(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(CountWith("glBindBuffer", GL_COPY_WRITE_BUFFER), 1u) << "the same name at the same target is cached";
    capsGLES.bufferCopyMode = 1;
    EXPECT_EQ(api.BindBuffer(6, BufferTargetGLES::ElementArray), static_cast<uint32_t>(GL_ARRAY_BUFFER));
    // Still mode 1, which gave GL_ARRAY_BUFFER a line earlier; on Mali the buffer goes to the
    // target that was asked for.
    capsGLES.isMali = true;
    EXPECT_EQ(api.BindBuffer(6, BufferTargetGLES::ElementArray), static_cast<uint32_t>(GL_ELEMENT_ARRAY_BUFFER));
}

TEST_F(CountingApiTest, RebindsAWholeUniformBufferAfterARangeOfItOnTheSameSlot)
{
    // Set before the reset, so that it covers the uniform buffer slots and the cache knows their
    // state.
    capsGLES.hasUniformBuffers = true;
    capsGLES.maxUniformBufferBindings = 8;
    Reset();
    s_Calls.clear();
    api.BindUniformBufferRange(2, 9, 256, 64);
    api.BindUniformBufferRange(2, 9, 256, 64);
    EXPECT_EQ(Count("glBindBufferRange"), 1u);
    // Same slot 2 and same buffer 9 as the range of 64 bytes at offset 256. A cache that compared
    // slot and name alone would skip this call, and shaders would go on seeing 64 bytes.
    api.BindUniformBuffer(2, 9);
    api.BindUniformBuffer(2, 9);
    EXPECT_EQ(CountWith("glBindBufferBase", GL_UNIFORM_BUFFER), 1u) << "offset and size differ from the range";
}

TEST_F(CountingApiTest, UnbindsEverySlotHoldingABufferBeforeDeletingIt)
{
    capsGLES.hasUniformBuffers = true;
    capsGLES.maxUniformBufferBindings = 8;
    // Shader storage buffers come with compute support, so the flag is set before the reset
    // touches their slots.
    caps.m_ShaderCaps |= kShaderCapsCompute;
    Reset();
    // Slot 7 is the last of the eight, so the search for the buffer has to cover the whole range.
    api.BindUniformBuffer(7, 12);
    api.BindShaderStorageBuffer(3, 12);
    api.BindElementArrayBuffer(12);
    uint8_t changed = 0;
    api.SetStateChangeFlag(&changed);
    s_Calls.clear();
    uint32_t name = 12;
    api.DeleteBuffer(name);
    // The name is passed by reference and overwritten, so the caller cannot use the freed number
    // by mistake.
    EXPECT_EQ(name, kGLUnknownName);
    ASSERT_FALSE(s_Calls.empty());
    // The deletion has to be the last call: a slot unbound after it would for a moment refer to a
    // name that no longer exists.
    EXPECT_EQ(s_Calls.back().name, "glDeleteBuffers");
    EXPECT_EQ(s_Calls.back().first, 12);
    EXPECT_EQ(CountWith("glBindBufferBase", GL_UNIFORM_BUFFER), 1u);
    EXPECT_EQ(CountWith("glBindBufferBase", GL_SHADER_STORAGE_BUFFER), 1u);
    EXPECT_EQ(CountWith("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER), 1u);
    EXPECT_EQ(api.GetUniformBufferBinding(7), 0u);
    EXPECT_EQ(api.GetStorageBufferBinding(3), 0u);
    EXPECT_EQ(changed, 1) << "the index buffer went away";
    // The layer holds the address of a local variable, so it is taken away before the test
    // returns.
    api.SetStateChangeFlag(nullptr);
}

TEST_F(CountingApiTest, SetsAnAttributeUpAgainWhenItsBufferWasDeletedAndItsNameTakenAgain)
{
    Reset();
    // Attributes 0 and 1 differ only in index and buffer, 12 and 13, so the counts below show
    // whose cache entry was dropped.
    api.SetVertexAttrib(0, 12, 0, 3, 16, 0);
    api.SetVertexAttrib(1, 13, 0, 3, 16, 0);
    s_Calls.clear();
    // GL may hand out a freed name again. If the layer kept the entry for 12, the new buffer would
    // look already set up and the attribute would not be pointed at its data.
    uint32_t name = 12;
    api.DeleteBuffer(name);
    // A new buffer given the freed name, set up with the same format, stride and offset.
    api.SetVertexAttrib(0, 12, 0, 3, 16, 0);
    api.SetVertexAttrib(1, 13, 0, 3, 16, 0);
    EXPECT_EQ(CountWith("glVertexAttribPointer", 0), 1u) << "the deleted buffer's attribute is sent again";
    EXPECT_EQ(CountWith("glVertexAttribPointer", 1), 0u) << "another buffer's attribute stays cached";
}

TEST_F(CountingApiTest, GivesAnAbsentChannelItsConstantOnceWhenTheStrideIsZero)
{
    Reset();
    // Turns the array of attribute 1 on first, so that the constant cases have something to
    // disable.
    api.SetVertexAttrib(1, 4, 0, 3, 16, 0);
    EXPECT_EQ(CountWith("glEnableVertexAttribArray", 1), 1u);
    struct Case
    {
        int32_t format;
        uint64_t pointer;
        float value[4];
    };
    // With buffer 0 and stride 0 the pointer is no address: together with the format it selects
    // one of a few constants. Format 0 with pointer 12 gives (1, 0, 0, -1), format 2 with the same
    // pointer gives (1, 0, 0, 1). Neighbouring cases differ, so none is taken for a repeat of the
    // one before.
    const Case cases[] = {
        {0, 0, {0, 0, -1, 0}}, {0, 12, {1, 0, 0, -1}}, {2, 4, {1, 1, 1, 1}},  {2, 8, {0, 0, 1, 0}},
        {2, 12, {1, 0, 0, 1}}, {2, 16, {1, 0, 0, 0}},  {2, 20, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " pointer " << c.pointer);
        s_Calls.clear();
        api.SetVertexAttrib(1, 0, c.format, 4, 0, c.pointer);
        EXPECT_EQ(Count("glVertexAttrib4fv"), 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s_LastConstant[i], c.value[i]);
        // The mask has one bit per attribute, and attribute 1 is 1 << 1 = 2. With the array still
        // enabled GL would read from it and ignore the constant.
        EXPECT_EQ(api.GetEnabledVertexAttributes() & 2u, 0u) << "the array is disabled";
        api.SetVertexAttrib(1, 0, c.format, 4, 0, c.pointer);
        EXPECT_EQ(Count("glVertexAttrib4fv"), 1u) << "a repeat with a valid cache issues nothing";
    }
}
