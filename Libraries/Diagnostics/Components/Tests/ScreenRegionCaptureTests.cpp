// The screen region capture over the null device, its routine stepped as the engine steps it: the region
// of the margins in screen pixels, the capture-only object on until the end of the frame and off again,
// the texture of the region given to the UI image as its sprite, two captures of one frame each making
// a texture (the second kept), margins that leave no pixels: no texture, one error, the object off, and
// the outline of the region drawn in the GUI pass only when asked.
#include "Libraries/Diagnostics/Components/ScreenRegionCapture.h"
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Diagnostics/DebugGui/Tests/PaddedSkin.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <gtest/gtest.h>

#include <optional>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::ScreenRegionCapture;
using QuarnEngine::RectInt;
using ScriptRuntime::Ref;

// Each test gets a 1000 x 500 screen, a null device in place of the current one, and a component
// whose Start has already run with m_Frame as its capture-only object.
class ScreenRegionCaptureTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The GUI module's image and the library's, so the component's GUI pass runs.
    ScreenRegionCaptureTest()
        : ScriptAPIFixture({"QuarnEngine.IMGUIModule.dll", "QuarnEngine.TextRenderingModule.dll",
                            "Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll"})
    {
    }
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Screen.emplace(1000, 500);
        // The old device and a copy of the caps are taken before either is replaced, since both
        // are global and TearDown has to put them back.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        m_SavedCaps = GetGraphicsCaps();
        FillNullDeviceCaps(GetGraphicsCaps(), false);
        m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("capture"));
        m_Frame = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("capture frame"));
        m_Capture = m_Owner->AddComponent<ScreenRegionCapture>();
        m_Capture->captureOnly = m_Frame;
        // Start is called by hand here; the tests rely on it having switched m_Frame off before
        // the first capture.
        m_Capture->Start();
    }
    void TearDown() override
    {
        // The objects are destroyed while the script runtime and the null device are still in
        // place; only then are the caps and the earlier device restored.
        QuarnEngine::Object::DestroyImmediate(m_Owner);
        QuarnEngine::Object::DestroyImmediate(m_Frame);
        ScriptAPIFixture::TearDown();
        GetGraphicsCaps() = m_SavedCaps;
        SetGfxDevice(m_Previous);
        m_Screen.reset();
    }
    bool FrameShown() { return m_Frame->get_activeSelf(); }

    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
    // Owned by the fixture while the global device pointer refers to it, so m_Previous must be set
    // again before the fixture goes away.
    GfxDeviceNull m_Device{kGfxRendererOpenGLES3};
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    Ref<QuarnEngine::GameObject> m_Owner;
    Ref<QuarnEngine::GameObject> m_Frame;
    Ref<ScreenRegionCapture> m_Capture;
};

TEST_F(ScreenRegionCaptureTest, TheMarginsCutTheRegionInScreenPixelsFromTheBottomLeft)
{
    struct Case
    {
        float left, right, top, bottom;
        RectInt region;
    };
    // In the second case the width is 1000 * (1 - 0 - 0.5) = 500 and the height 500 * (1 - 0.25 -
    // 0) = 375. The top margin only shortens the region, while the bottom one also moves its
    // origin. The last two cases show that Region does not clamp: margins that meet give a width
    // of 0, and margins that overlap give -100.
    const Case cases[] = {
        {0.1f, 0.1f, 0.1f, 0.1f, {100, 50, 800, 400}},
        {0.0f, 0.5f, 0.25f, 0.0f, {0, 0, 500, 375}},
        {0.5f, 0.5f, 0.1f, 0.1f, {500, 50, 0, 400}},
        {0.6f, 0.5f, 0.0f, 0.0f, {600, 0, -100, 500}},
    };
    for (const Case& c : cases)
    {
        // The left margin differs in every case, so it is enough to identify the failing one.
        SCOPED_TRACE(c.left);
        const RectInt region = ScreenRegionCapture::Region(1000, 500, c.left, c.right, c.top, c.bottom);
        EXPECT_EQ(region.m_XMin, c.region.m_XMin);
        EXPECT_EQ(region.m_YMin, c.region.m_YMin);
        EXPECT_EQ(region.m_Width, c.region.m_Width);
        EXPECT_EQ(region.m_Height, c.region.m_Height);
    }
}

TEST_F(ScreenRegionCaptureTest, TheRegionIsReadAtTheEndOfTheFrameIntoTheImagesSprite)
{
    const Ref<QuarnEngine::GameObject> shown =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("shown"));
    // Starts inactive, so finding it active later proves that the capture switched it on.
    shown->SetActive(false);
    m_Capture->showAfter = shown;
    m_Capture->targetImage = m_Owner->AddComponent<QuarnEngine::UI::Image>();
    EXPECT_FALSE(FrameShown()) << "switched off at start";
    const Ref<System::Collections::IEnumerator> routine = m_Capture->CaptureRoutine();
    ASSERT_TRUE(routine->MoveNext());
    EXPECT_TRUE(ScriptRuntime::Is<QuarnEngine::WaitForEndOfFrame>(routine->GetCurrent().Get()));
    EXPECT_TRUE(FrameShown()) << "on for the frame being captured";
    EXPECT_FALSE(m_Capture->texture);
    // The step that reads the pixels still returns true, so the routine yields once more after its
    // work; the third call is the one that ends it.
    ASSERT_TRUE(routine->MoveNext());
    EXPECT_FALSE(FrameShown());
    ASSERT_TRUE(m_Capture->texture);
    EXPECT_EQ(m_Capture->texture->get_width(), 800);
    EXPECT_EQ(m_Capture->texture->get_height(), 400);
    EXPECT_TRUE(shown->get_activeSelf());
    const Ref<QuarnEngine::Sprite> sprite = m_Capture->targetImage->get_sprite();
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->get_texture() == m_Capture->texture);
    // The sprite spans the texture's full width instead of a part of it.
    EXPECT_FLOAT_EQ(sprite->get_rect().m_Width, 800.0f);
    EXPECT_FLOAT_EQ(sprite->get_pixelsPerUnit(), 100.0f);
    EXPECT_FALSE(routine->MoveNext());
    QuarnEngine::Object::DestroyImmediate(shown);
}

TEST_F(ScreenRegionCaptureTest, TwoCapturesOfOneFrameEachMakeATextureAndTheSecondIsKept)
{
    // Both routines are brought to their wait before either one reads, the order in which two
    // captures started in the same frame would interleave.
    const Ref<System::Collections::IEnumerator> first = m_Capture->CaptureRoutine();
    const Ref<System::Collections::IEnumerator> second = m_Capture->CaptureRoutine();
    ASSERT_TRUE(first->MoveNext());
    ASSERT_TRUE(second->MoveNext());
    ASSERT_TRUE(first->MoveNext());
    // Held separately because the second capture overwrites the component's own reference.
    const Ref<QuarnEngine::Texture2D> firstTexture = m_Capture->texture;
    ASSERT_TRUE(second->MoveNext());
    ASSERT_TRUE(m_Capture->texture);
    EXPECT_FALSE(m_Capture->texture == firstTexture);
    // Replacing the reference does not destroy the earlier texture, so code that took it from the
    // component can go on using it.
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(firstTexture.Get())))
        << "the first one lives on";
}

TEST_F(ScreenRegionCaptureTest, MarginsThatLeaveNoPixelsGiveNoTextureOneErrorAndTheFrameOffAgain)
{
    struct Case
    {
        float left, right, top, bottom;
    };
    // One case for each axis: the first leaves a width of 1000 * (1 - 0.5 - 0.5) = 0, the second a
    // height of 500 * (1 - 0.7 - 0.4) = -50. Zero and negative sizes must both be refused.
    const Case cases[] = {{0.5f, 0.5f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.7f, 0.4f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.top);
        m_Capture->marginLeft = c.left;
        m_Capture->marginRight = c.right;
        m_Capture->marginTop = c.top;
        m_Capture->marginBottom = c.bottom;
        // A new capture for each case, made before the routine is stepped, keeps the error count
        // from including the previous case.
        LogCapture log;
        const Ref<System::Collections::IEnumerator> routine = m_Capture->CaptureRoutine();
        ASSERT_TRUE(routine->MoveNext());
        // Even with nothing to read, the second step returns true, just as a successful capture
        // does.
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_FALSE(m_Capture->texture);
        EXPECT_FALSE(FrameShown());
        int errors = 0;
        // Only errors are counted, so an unrelated message of another type does not fail the test;
        // the text check below then ties the one error to the empty region.
        for (const CapturedLogEntry& entry : log.GetEntries())
            errors += entry.type == LogType::Error ? 1 : 0;
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(log.HasEntryContaining(ScreenRegionCapture::kEmptyRegionError));
    }
}
TEST_F(ScreenRegionCaptureTest, TheOutlineIsTheRegionInGuiCoordinatesAndDrawnOnlyWhenAsked)
{
    namespace GUIRecording = QuarnEngine::GUIRecording;
    const Ref<QuarnEngine::GUISkin> skin = DiagnosticsTestSupport::ApplyPaddedSkin();
    ASSERT_TRUE(skin);
    Keep(static_cast<::Object*>(skin->GetCachedPtr()));
    // Made different from the bottom margin so that a region left in bottom-up coordinates would
    // show: the outline must start at y = 500 * 0.2 = 100, not at 50, and be 500 * (1 - 0.2 - 0.1)
    // = 350 high.
    m_Capture->marginTop = 0.2f;
    // Runs one GUI pass and returns its box calls. The recording is cleared first, so boxes from
    // an earlier pass are not counted again.
    const auto boxes = []
    {
        GUIRecording::Clear();
        IMGUITests::RepaintThenQueuedEvents();
        std::vector<QuarnEngine::GUIDrawCall> drawn;
        for (const QuarnEngine::GUIDrawCall& call : GUIRecording::Calls())
            if (call.kind == QuarnEngine::GUICallKind::Box)
                drawn.push_back(call);
        return drawn;
    };
    EXPECT_TRUE(boxes().empty()) << "no outline unless asked";
    m_Capture->drawFrame = true;
    const std::vector<QuarnEngine::GUIDrawCall> drawn = boxes();
    // Fatal on purpose: the checks below index the first element.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].rect.m_XMin, 100.0f);
    EXPECT_FLOAT_EQ(drawn[0].rect.m_YMin, 100.0f) << "the top margin, from the top";
    EXPECT_FLOAT_EQ(drawn[0].rect.m_Width, 800.0f);
    EXPECT_FLOAT_EQ(drawn[0].rect.m_Height, 350.0f);
    // The recording, the event queue and the skin statics are shared state that this fixture's
    // TearDown does not reset, so the test clears them itself.
    GUIRecording::SetRecording(false);
    GUIRecording::Clear();
    GetGUIEventManager().Clear();
    QuarnEngine::GUISkin::ResetStatics();
}
} // namespace DiagnosticsTests
