// The screen region capture on the OpenGL ES device over Mesa's context: a 1000 x 500 target painted in
// blocks of known colours is read, with the default margins, into an 800 x 400 texture whose every pixel
// is the target's pixel 100 to the right and 50 up.
#include "Libraries/Diagnostics/Components/ScreenRegionCapture.h"
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RenderTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::ScreenRegionCapture;
using ScriptRuntime::Ref;

namespace
{
// Both sides are whole multiples of the block, giving 20 columns and 10 rows, so the painting loop
// covers the target exactly.
constexpr int32_t kWidth = 1000;
constexpr int32_t kHeight = 500;
constexpr int32_t kBlock = 50;

// The colour of the block holding the pixel, 8-bit exact.
QuarnEngine::Color32 BlockColour(int32_t x, int32_t y)
{
    // Pixel (100, 50) lies in column 2, row 1 and gets (24, 25, 231). The last column is 19 and
    // the last row 9, so the products stop at 228 and 225 and the casts to uint8_t never wrap.
    const int32_t column = x / kBlock;
    const int32_t row = y / kBlock;
    return QuarnEngine::Color32{static_cast<uint8_t>(column * 12), static_cast<uint8_t>(row * 25),
                                static_cast<uint8_t>(255 - column * 12), 255};
}
} // namespace

class ScreenRegionCaptureGLES : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ScriptAPIFixture::SetUp();
        m_Screen.emplace(kWidth, kHeight);
        // A fatal failure here keeps the test body from running, so the body can rely on m_GLES
        // being set; TearDown still runs.
        ASSERT_TRUE(m_Device.Start());
        m_GLES = m_Device.Get();
    }
    void TearDown() override
    {
        // The script side goes first, while the device is still running.
        ScriptAPIFixture::TearDown();
        m_Device.Stop();
        m_GLES = nullptr;
        m_Screen.reset();
    }

    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
    PlayerGLESDevice m_Device;
    // Borrowed from m_Device: valid only between its Start and Stop.
    GfxDeviceGLES* m_GLES = nullptr;
};

TEST_F(ScreenRegionCaptureGLES, TheDefaultMarginsReadTheFramesPixelsFromOneTenthIn)
{
    const Ref<QuarnEngine::RenderTexture> frame = ScriptRuntime::New<QuarnEngine::RenderTexture>(kWidth, kHeight, 24);
    Keep(&GetNativeOfScriptObject<::RenderTexture>(frame.Get()));
    QuarnEngine::RenderTexture::set_active(frame);
    // One clear per block, 200 in all. The scissor rectangle confines each clear to its block, and
    // x and y name the block's first pixel.
    for (int32_t y = 0; y < kHeight; y += kBlock)
        for (int32_t x = 0; x < kWidth; x += kBlock)
        {
            const QuarnEngine::Color32 colour = BlockColour(x, y);
            m_GLES->SetScissorRect(RectInt{x, y, kBlock, kBlock});
            m_GLES->Clear(kGfxClearColor, ColorRGBAf(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f),
                          1.0f, 0);
        }
    // Otherwise the last block's rectangle would go on clipping whatever is drawn next.
    m_GLES->DisableScissor();

    const Ref<QuarnEngine::GameObject> owner =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("capture"));
    const Ref<ScreenRegionCapture> capture = owner->AddComponent<ScreenRegionCapture>();
    const Ref<System::Collections::IEnumerator> routine = capture->CaptureRoutine();
    LogCapture log;
    // The first step runs up to the wait for the end of the frame and the second does the reading,
    // so the painted target stays active across both.
    ASSERT_TRUE(routine->MoveNext());
    ASSERT_TRUE(routine->MoveNext());
    EXPECT_TRUE(log.GetEntries().empty()) << "the texture's format reads back";
    QuarnEngine::RenderTexture::set_active(Ref<QuarnEngine::RenderTexture>());
    ASSERT_TRUE(capture->texture);
    ASSERT_EQ(capture->texture->get_width(), 800);
    ASSERT_EQ(capture->texture->get_height(), 400);
    const Ref<System::Array<QuarnEngine::Color32>> pixels = capture->texture->GetPixels32();
    int32_t off = 0;
    for (int32_t y = 0; y < 400; ++y)
        for (int32_t x = 0; x < 800; ++x)
        {
            // Pixels are stored row by row: (0, 0) of the texture is compared with target pixel
            // (100, 50), and (799, 399) with (899, 449).
            const QuarnEngine::Color32 got = (*pixels)[y * 800 + x];
            const QuarnEngine::Color32 expected = BlockColour(x + 100, y + 50);
            // Mismatches are counted, so a wrong offset gives one failure with a number instead of
            // up to 320,000 messages. Alpha is not compared.
            off += got.r != expected.r || got.g != expected.g || got.b != expected.b ? 1 : 0;
        }
    EXPECT_EQ(off, 0);
    QuarnEngine::Object::DestroyImmediate(owner);
}
} // namespace DiagnosticsTests
