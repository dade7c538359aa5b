// The OpenGL ES device's render textures on Mesa's llvmpipe: clears with their write masks,
// target switches and their count, read-backs into images of other formats and out of bounds,
// the back buffer read top row first, multisample resolves against GL's own blit, grabs through
// the blitter, the blitter's texts, and a hundred frames leaving no GL error.
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/BlitterGLES.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/GfxDeviceGLES/FrameBufferCopyGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <cstring>
#include <string>

namespace GfxDeviceGLESTargetsTestsLocal
{
constexpr int32_t kSurfaceRGBA8 = 8;
constexpr int32_t kSurfaceRGBA16F = 48;
// Given to Target as its third argument. With it, setting a target that is already active is not
// skipped: the change is counted and nothing is left pending.
constexpr uint32_t kApplyAtOnce = 0x10;

// One triangle over the lower-left half of the target, in one colour, drawn straight through GL.
void DrawRawDiagonal(uint32_t framebuffer, int32_t size)
{
    // GLSL ES requires the version directive on the first line, so the text starts with it.
    // Location 0 is fixed here so that the attribute set up below needs no lookup by name.
    static const char* vertex = "#version 300 es\nlayout(location = 0) in vec2 position;\n"
                                "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    static const char* fragment = "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                                  "void main() { c = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    const uint32_t program = LinkRawProgramGLES(vertex, fragment);
    // The assertion returns from this helper alone. If the program does not link, the calling test
    // goes on with nothing drawn and fails later, at its comparison.
    ASSERT_NE(program, 0u);
    // The long edge runs along x + y = 0, from the bottom right corner to the top left. In a
    // square target it crosses the pixels of that diagonal, so with several samples per pixel some
    // of their samples are covered and some are not.
    const float triangle[6] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    GLuint array = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    // The null pointer means offset 0 in the buffer bound just above, and 8 is the size of one
    // vertex, two floats. Both the vertex array and the buffer have to be bound before this call.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size, size);
    // The device may have left a scissor, culling, a depth test, blending or a colour mask on, and
    // each could cut or change the triangle. These calls go past the device's record of the state,
    // so the caller has to call InvalidateState afterwards.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // A program in use is only marked for deletion, so it is taken out of use before it is deleted
    // below.
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
}

// Adds the buffers still pending to the free ones of each usage. The hundred-frame test takes this
// sum twice, to see whether the pool keeps growing.
size_t PooledBuffers()
{
    const DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    size_t count = pool.GetPendingCount();
    for (uint32_t usage = 0; usage < static_cast<uint32_t>(DataBufferUsageGLES::Count); ++usage)
        count += pool.GetFreeCount(static_cast<DataBufferUsageGLES>(usage));
    return count;
}
} // namespace GfxDeviceGLESTargetsTestsLocal

using namespace GfxDeviceGLESTargetsTestsLocal;

// The first clear lays down a reference colour. Depth and colour writes are then switched off, and
// each buffer is cleared alone, to see that the clear turns on the write mask it needs and leaves
// the colour alone when colour is not named.
TEST_F(GLESDeviceTest, ClearsWhatTheFlagsNameWithTheirWriteMasksOn)
{
    RenderSurfaceGLES* color = MakeColor(16, 16, kSurfaceRGBA8);
    RenderSurfaceGLES* depth = MakeDepth(16, 16);
    Target(color, depth);
    device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    // Pixel packs red into the top byte and alpha into the lowest: 0.2, 0.4, 0.6 and 1.0 times 255
    // are 51, 102, 153 and 255, or 33, 66, 99 and FF in hexadecimal.
    EXPECT_EQ(Pixel(3, 3), 0x336699FFu);

    // Writes switched off by the caller's states come back on for the buffers cleared.
    DepthStateDesc noDepthWrites;
    noDepthWrites.depthWrite = false;
    device->SetDepthState(device->CreateDepthState(noDepthWrites));
    BlendStateDesc noColorWrites;
    noColorWrites.renderTargets[0].writeMask = 0;
    device->SetBlendState(device->CreateBlendState(noColorWrites));
    struct Case
    {
        uint32_t flags;
        bool colorWritten;
    };
    // The order matters. The depth and stencil cases expect the colour of the first clear to be
    // still there, so the clear that turns the pixel red has to come last.
    const Case cases[] = {{kGfxClearDepth, false}, {kGfxClearStencil, false}, {kGfxClearColor, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        device->Clear(c.flags, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.5f, 7);
        EXPECT_EQ(Pixel(3, 3), c.colorWritten ? 0xFF0000FFu : 0x336699FFu);
        const DeviceStateGLES& state = device->GetState();
        // A clear does not put the caller's state back. The state with writes on stays in the
        // device's record, so a caller that wants its writes off again has to set its own state
        // after the clear.
        if ((c.flags & kGfxClearDepth) != 0)
            EXPECT_TRUE(state.depthState->sourceState.depthWrite);
        if ((c.flags & kGfxClearStencil) != 0)
            EXPECT_EQ(state.stencilState->sourceState.writeMask, 255);
        if ((c.flags & kGfxClearColor) != 0)
            EXPECT_EQ(state.blendState->sourceState.renderTargets[0].writeMask, 0xF);
    }
    // GL holds an error until it is read, so one check at the end can still catch an error raised
    // earlier in the test.
    EXPECT_TRUE(device->GetApi().CheckErrors("clears", __FILE__, __LINE__));
}

// A target switch is only noted until something needs it. If the second clear did not apply the
// noted switch first, its blue would land on the first surface, which is read again at the end and
// must still be green.
TEST_F(GLESDeviceTest, AClearRecordedBeforeTheTargetIsBoundLandsOnThatTarget)
{
    RenderSurfaceGLES* first = MakeColor(8, 8, kSurfaceRGBA8);
    RenderSurfaceGLES* second = MakeColor(8, 8, kSurfaceRGBA8);
    Target(first, nullptr);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    Target(second, nullptr);
    // At this point the switch to the second surface is noted but not yet applied; the clear that
    // follows has to apply it.
    EXPECT_TRUE(device->GetFramebufferState().IsPending());
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0), 0x0000FFFFu);
    Target(first, nullptr);
    EXPECT_EQ(Pixel(7, 7), 0x00FF00FFu);
}

TEST_F(GLESDeviceTest, AClearUnderAScissorClearsOnlyTheScissoredRectangle)
{
    RenderSurfaceGLES* color = MakeColor(8, 8, kSurfaceRGBA8);
    Target(color, nullptr);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // The rectangle covers columns and rows 0 to 3, so pixel (1, 1) lies inside it and turns
    // white, while (6, 6) keeps the black of the first clear.
    device->SetScissorRect(RectInt{0, 0, 4, 4});
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    device->DisableScissor();
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(6, 6), 0x000000FFu);
}

TEST_F(GLESDeviceTest, SettingTheActiveTargetAgainCountsNothingUnlessAskedToApplyAtOnce)
{
    RenderSurfaceGLES* color = MakeColor(8, 8, kSurfaceRGBA8);
    const uint32_t before = device->GetRenderTargetChangeCount();
    Target(color, nullptr);
    EXPECT_EQ(device->GetRenderTargetChangeCount(), before + 1);
    // Applies the noted switch, so that IsPending starts out false. If it is still false after the
    // repeated Target, the repeat was dropped and not noted again.
    device->BeforeDrawCall();
    Target(color, nullptr);
    EXPECT_EQ(device->GetRenderTargetChangeCount(), before + 1);
    EXPECT_FALSE(device->GetFramebufferState().IsPending());
    // The same surface once more, now with the flag: the count goes up by one although the target
    // does not differ, and the switch does not wait for a draw.
    Target(color, nullptr, kApplyAtOnce);
    EXPECT_EQ(device->GetRenderTargetChangeCount(), before + 2);
    EXPECT_FALSE(device->GetFramebufferState().IsPending());
    EXPECT_EQ(device->GetActiveRenderColorSurface(0).object, color);
    EXPECT_EQ(device->GetActiveRenderTargetCount(), 1);
}

TEST_F(GLESDeviceTest, ReadsPixelsIntoImagesOfOtherFormatsAndRefusesRectanglesOutsideTheTarget)
{
    RenderSurfaceGLES* color = MakeColor(8, 8, kSurfaceRGBA8);
    Target(color, nullptr);
    device->Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);

    // Straight into RGBA bytes; through the row converter into ARGB bytes with a wider row.
    EXPECT_EQ(Read(0, 0, 2, 2), std::vector<uint8_t>({51, 102, 153, 255, 51, 102, 153, 255, 51, 102, 153, 255, 51,
                                                       102, 153, 255}));
    // Three rows of three four-byte pixels, 12 bytes to a row. The read covers 2 by 2 pixels and
    // goes to column 1, row 1, so the first row and the first column must stay zero.
    std::vector<uint8_t> argb(3 * 12, 0);
    ImageReference image{kTexFormatARGB32, 3, 3, 12, argb.data()};
    ASSERT_TRUE(device->ReadPixels(image, 4, 4, 2, 2, 1, 1));
    EXPECT_EQ(argb[0], 0);
    // The first pixel written starts at byte 1 * 12 + 1 * 4 = 16. ARGB puts alpha first, so the
    // clear's 51, 102, 153, 255 arrives as 255, 51, 102, 153.
    EXPECT_EQ(std::vector<uint8_t>(argb.begin() + 16, argb.begin() + 20), std::vector<uint8_t>({255, 51, 102, 153}));

    // 0xEE is 238, a value that none of the clear's channels has, so even a partial write into the
    // image would show.
    std::vector<uint8_t> untouched(16, 0xEE);
    ImageReference outside{kTexFormatRGBA32, 2, 2, 8, untouched.data()};
    LogCapture capture;
    // From 7, two pixels reach to 9 in a target of 8. Pixel (7, 7) does exist, yet the read is
    // refused as a whole and not trimmed to the part inside.
    EXPECT_FALSE(device->ReadPixels(outside, 7, 7, 2, 2, 0, 0));
    EXPECT_TRUE(capture.HasEntryContaining("Trying to read pixels out of bounds"));
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0xEE));
    EXPECT_TRUE(device->GetApi().CheckErrors("read-backs", __FILE__, __LINE__));
}

TEST_F(GLESDeviceTest, ReadsAHalfFloatTargetIntoAFloatImageDirectly)
{
    RenderSurfaceGLES* color = MakeColor(4, 4, kSurfaceRGBA16F);
    Target(color, nullptr);
    // These four values are exact in half floats, so they can be compared for equality. 2.0 and
    // -1.0 lie outside 0 to 1 and would be clamped if the read went through bytes.
    device->Clear(kGfxClearColor, ColorRGBAf(0.25f, 2.0f, -1.0f, 0.5f), 1.0f, 0);
    float pixel[4] = {};
    ImageReference image{kTexFormatRGBAFloat, 1, 1, 16, reinterpret_cast<uint8_t*>(pixel)};
    ASSERT_TRUE(device->ReadPixels(image, 2, 2, 1, 1, 0, 0));
    EXPECT_EQ(pixel[0], 0.25f);
    EXPECT_EQ(pixel[1], 2.0f);
    EXPECT_EQ(pixel[2], -1.0f);
    EXPECT_EQ(pixel[3], 0.5f);
}

// GL counts rows from the bottom, while ReadBackBufferRGBA8 hands out the top row first. Painting
// GL's row 0 blue on red tells the two orders apart: blue has to turn up in the last row of the
// result.
TEST_F(GLESDeviceTest, ReadsTheBackBufferTopRowFirst)
{
    Target(device->GetBackBufferColorSurface().object, device->GetBackBufferDepthSurface().object);
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device->SetScissorRect(RectInt{0, 0, 1280, 1}); // GL's bottom row
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device->DisableScissor();
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(device->ReadBackBufferRGBA8(pixels, width, height));
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    const uint8_t* top = pixels.data();
    // Start of the last row: 1280 * 4 * 719 = 3681280 bytes in. The cast comes first so that the
    // product is computed in size_t.
    const uint8_t* bottom = pixels.data() + static_cast<size_t>(width) * 4 * (height - 1);
    EXPECT_EQ(std::vector<uint8_t>(top, top + 4), std::vector<uint8_t>({255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 4), std::vector<uint8_t>({0, 0, 255, 255}));
}

TEST_F(GLESDeviceTest, ResolvesAFourSampleTargetAsGLsOwnBlitDoes)
{
    constexpr int32_t kSize = 16;
    RenderSurfaceGLES* multisampled = MakeColor(kSize, kSize, kSurfaceRGBA8, 4);
    RenderSurfaceGLES* resolved = MakeColor(kSize, kSize, kSurfaceRGBA8);
    // The samples are kept in a renderbuffer and not in a texture, so the comparison below reaches
    // them through the framebuffer the device bound.
    ASSERT_NE(multisampled->renderbuffer, 0u);
    Target(multisampled, nullptr);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Taken after the clear, because the clear applies the noted target. Before it, the bound
    // framebuffer could still be that of an earlier target.
    const uint32_t samples = device->GetFramebufferState().GetBoundFramebuffer().name;
    DrawRawDiagonal(samples, kSize);
    // The raw calls changed bindings and masks behind the device's back. Without this the device
    // could skip calls it believes are already in effect.
    device->InvalidateState();

    // GL's own resolve of the same samples, for comparison.
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samples);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // A blit from a multisampled framebuffer to a single-sampled one resolves the samples. OpenGL
    // ES demands equal formats and the same rectangle on both sides for this, hence the RGBA8
    // texture of the same size.
    glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    std::vector<uint8_t> expected(kSize * kSize * 4);
    // glReadPixels is an error on a multisampled framebuffer, so the read moves to the one that
    // holds the resolved copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, expected.data());
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    device->InvalidateState();

    device->ResolveColorSurface(RenderSurfaceHandle(multisampled), RenderSurfaceHandle(resolved));
    Target(resolved, nullptr);
    const std::vector<uint8_t> actual = Read(0, 0, kSize, kSize);
    EXPECT_EQ(actual, expected);
    // The diagonal's pixels are averages of covered and uncovered samples.
    bool anyPartial = false;
    // Looks at the red byte of each pixel. Without at least one value between 0 and 255 the images
    // could match even if just one sample per pixel had been copied.
    for (size_t i = 0; i < actual.size(); i += 4)
        anyPartial = anyPartial || (actual[i] != 0 && actual[i] != 255);
    EXPECT_TRUE(anyPartial);
    EXPECT_EQ(actual[0], 255);                         // inside, bottom left
    // The last pixel, (15, 15), starts at byte 255 * 4 = 1020.
    EXPECT_EQ(actual[(kSize * kSize - 1) * 4], 0);      // outside, top right

    LogCapture capture;
    // A depth surface as the source is turned down with a message, and the error check after it
    // shows that no GL error was raised on the way.
    device->ResolveColorSurface(RenderSurfaceHandle(MakeDepth(4, 4)), RenderSurfaceHandle(resolved));
    EXPECT_TRUE(capture.HasEntryContaining("RenderTexture: Resolving non-color surfaces."));
    EXPECT_TRUE(device->GetApi().CheckErrors("resolves", __FILE__, __LINE__));
}

TEST_F(GLESDeviceTest, GrabsARectangleOfTheTargetIntoATextureOfAnotherFormat)
{
    struct Case
    {
        int32_t sourceFormat;
        ColorRGBAf colour;
        uint32_t expected;
    };
    // In the second case 0.5 is exact as a half float, and 0.5 * 255 = 127.5 is rounded up to 128,
    // which is the 80 in the expected value.
    const Case cases[] = {
        {kSurfaceRGBA8, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 0x336699FFu},
        {kSurfaceRGBA16F, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 0xFF8000FFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sourceFormat);
        RenderSurfaceGLES* source = MakeColor(16, 16, c.sourceFormat);
        RenderSurfaceGLES* grabbed = MakeColor(4, 4, kSurfaceRGBA8);
        Target(source, nullptr);
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // The coloured square is exactly the rectangle grabbed below, with black around it. An
        // offset wrong by a single pixel would bring black into the copy.
        device->SetScissorRect(RectInt{8, 8, 4, 4});
        device->Clear(kGfxClearColor, c.colour, 1.0f, 0);
        device->DisableScissor();
        device->GrabIntoRenderTexture(RenderSurfaceHandle(grabbed), RenderSurfaceHandle(), 8, 8, 4, 4);
        EXPECT_TRUE(device->GetFramebufferState().GetBlitter().IsPrepared());
        Target(grabbed, nullptr);
        const std::vector<uint8_t> pixels = Read(0, 0, 4, 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            // Packs the bytes in the order Pixel uses. Red is widened before the shift, because a
            // byte is promoted to int and 128 or more shifted by 24 would not fit there.
            const uint32_t value = (uint32_t{pixels[i]} << 24) | (uint32_t{pixels[i + 1]} << 16) |
                                   (uint32_t{pixels[i + 2]} << 8) | pixels[i + 3];
            EXPECT_EQ(value, c.expected) << "pixel " << i / 4;
        }
    }
    // The back buffer (no texture of its own) is copied with glCopyTexSubImage2D.
    RenderSurfaceGLES* fromBack = MakeColor(4, 4, kSurfaceRGBA8);
    Target(device->GetBackBufferColorSurface().object, device->GetBackBufferDepthSurface().object);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    // The whole back buffer has one colour, so this part checks that the copy arrives with the
    // right channels, not where it was taken from.
    device->GrabIntoRenderTexture(RenderSurfaceHandle(fromBack), RenderSurfaceHandle(), 100, 100, 4, 4);
    Target(fromBack, nullptr);
    EXPECT_EQ(Pixel(3, 3), 0x00FFFFFFu);
    // The back buffer is never a grab's destination.
    device->GrabIntoRenderTexture(device->GetBackBufferColorSurface(), RenderSurfaceHandle(), 0, 0, 4, 4);
    EXPECT_TRUE(device->GetApi().CheckErrors("grabs", __FILE__, __LINE__));
}

// Repeats one frame of target switches, clears and a grab, then checks two things: the pool has
// not grown with the number of frames, and the last frame left the pixels that a single frame
// would.
TEST_F(GLESDeviceTest, DrawsTheHundredthFrameAsTheFirstWithABoundedBufferPool)
{
    RenderSurfaceGLES* first = MakeColor(16, 16, kSurfaceRGBA8);
    RenderSurfaceGLES* second = MakeColor(16, 16, kSurfaceRGBA8);
    RenderSurfaceGLES* depth = MakeDepth(16, 16);
    size_t pooledAfterFirstFrames = 0;
    for (int32_t frame = 0; frame < 100; ++frame)
    {
        device->BeginFrame();
        Target(first, depth);
        device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        Target(second, nullptr);
        device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // The second surface is the active target here, so its red is what gets copied into the
        // lower left quarter of the first surface.
        device->GrabIntoRenderTexture(RenderSurfaceHandle(first), RenderSurfaceHandle(), 0, 0, 8, 8);
        Target(device->GetBackBufferColorSurface().object, device->GetBackBufferDepthSurface().object);
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        device->EndFrame();
        device->PresentFrame();
        // An assertion and not an expectation, so the loop ends at the first frame that raised an
        // error, and the message names that frame.
        ASSERT_TRUE(device->GetApi().CheckErrors("frame", __FILE__, __LINE__)) << "frame " << frame;
        // The tenth frame is the baseline, once the pool has had some frames to reuse buffers. One
        // buffer lost per frame would add 90 by the end, far above the 4 allowed.
        if (frame == 9)
            pooledAfterFirstFrames = PooledBuffers();
    }
    EXPECT_LE(PooledBuffers(), pooledAfterFirstFrames + 4);
    Target(first, nullptr);
    EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu);  // the grab of the second target
    EXPECT_EQ(Pixel(12, 12), 0x336699FFu); // outside the grabbed rectangle
}

// Adds nothing to its base but a suite name of its own. The texts are built from probed
// capabilities alone, so these tests create no device.
class BlitterTextTest : public ProbedGLESTest
{
};

TEST_F(BlitterTextTest, BuildsItsTextsForTheLevelAndTheSRGBModeTheDeviceCanHonour)
{
    char vertex[1024];
    char fragment[1024];
    bool sampler = false;
    BlitterGLES::BuildShaderTexts(api(), BlitterAlphaModeGLES::Opaque, BlitterSRGBModeGLES::LinearToSRGB, vertex,
                                  sizeof(vertex), fragment, sizeof(fragment), sampler);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with these lines.
    EXPECT_EQ(std::string(vertex).rfind("#version 300 es\n#define ATTRIBUTE_IN in\n", 0), 0u);
    // Float textures are copied whole: high precision for the arithmetic and the sampler's reads.
    EXPECT_NE(std::string(fragment).find("#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n"
                                         "precision highp sampler2D;\n#else\nprecision mediump float;\n#endif\n"),
              std::string::npos);
    EXPECT_TRUE(sampler) << "Mesa lets the texture's sRGB decode be skipped";
    // The sampler takes over the sRGB part, so the shader writes the colour as it was read. The
    // constant alpha of 1.0 comes from the opaque mode.
    EXPECT_NE(std::string(fragment).find("FRAG_COLOR = vec4(c.rgb, 1.0);"), std::string::npos);

    // Without the decode control the same mode has to be computed in the shader. The flag must
    // also come back false, although the call before left it true.
    probed->capsGLES.hasSRGBDecode = false;
    BlitterGLES::BuildShaderTexts(api(), BlitterAlphaModeGLES::Keep, BlitterSRGBModeGLES::LinearToSRGB, vertex,
                                  sizeof(vertex), fragment, sizeof(fragment), sampler);
    EXPECT_FALSE(sampler);
    EXPECT_NE(std::string(fragment).find("vec3 LinearToSRGB(vec3 c)"), std::string::npos);
    EXPECT_NE(std::string(fragment).find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), std::string::npos);

    Reprobe(kGfxLevelES2);
    BlitterGLES::BuildShaderTexts(api(), BlitterAlphaModeGLES::Keep, BlitterSRGBModeGLES::Plain, vertex,
                                  sizeof(vertex), fragment, sizeof(fragment), sampler);
    // OpenGL ES 2 texts carry no version line. What remains of it is an empty first line, and the
    // inputs are declared as attribute instead of in.
    EXPECT_EQ(std::string(vertex).rfind("\n#define ATTRIBUTE_IN attribute\n", 0), 0u);
    EXPECT_NE(std::string(fragment).find("FRAG_COLOR = c;"), std::string::npos);
}

TEST_F(GLESDeviceTest, TheBlittersRectangleDrawKeepsItsFirstModesAndTheViewportAndScissor)
{
    BlitterGLES& blitter = device->GetFramebufferState().GetBlitter();
    ApiGLES& api = device->GetApi();
    ASSERT_TRUE(blitter.Prepare(*device, api, BlitterAlphaModeGLES::Keep, BlitterSRGBModeGLES::Plain));
    const uint32_t program = blitter.GetProgram();
    // A blitter that is already prepared reports success but ignores the new modes. The program
    // stays the same, and no sampler is made for the sRGB mode asked for here.
    EXPECT_TRUE(blitter.Prepare(*device, api, BlitterAlphaModeGLES::Opaque, BlitterSRGBModeGLES::LinearToSRGB));
    EXPECT_EQ(blitter.GetProgram(), program);
    EXPECT_EQ(blitter.GetSampler(), 0u);

    RenderSurfaceGLES* source = MakeColor(64, 32, kSurfaceRGBA8);
    // The viewport and the scissor have values the blit would not choose, and the scissor is much
    // smaller than the 32 by 32 destination. DrawRect has to replace them while it draws and put
    // them back afterwards.
    device->SetViewport(RectInt{1, 2, 30, 40});
    device->SetScissorRect(RectInt{3, 4, 5, 6});
    const int32_t destination[4] = {0, 0, 32, 32};
    // Copies the 32 by 32 rectangle at (16, 0) of a 64 by 32 source. In texture coordinates the
    // offset is 16 / 64 = 0.25 and 0, the scale 32 / 64 = 0.5 and 32 / 32 = 1.
    blitter.DrawRect(*device, api, 64, 32, source->textureID.m_ID, 16, 0, 32, 32, destination);
    EXPECT_EQ(blitter.GetLastUV().offsetX, 0.25f);
    EXPECT_EQ(blitter.GetLastUV().offsetY, 0.0f);
    EXPECT_EQ(blitter.GetLastUV().scaleX, 0.5f);
    EXPECT_EQ(blitter.GetLastUV().scaleY, 1.0f);
    EXPECT_EQ(device->GetViewport().x, 1);
    EXPECT_EQ(device->GetViewport().height, 40);
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetScissorRect().width, 5);
    device->DisableScissor();
    EXPECT_TRUE(api.CheckErrors("blitter", __FILE__, __LINE__));
}
