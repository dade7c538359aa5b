// The canvas frame as the player runs it: the script event announcing canvas rendering runs once a frame
// through the canvas manager, before the renderers are synced, and a subscriber that throws is logged
// without stopping the sync.
#include "Modules/UI/Tests/CanvasTestSupport.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace CanvasTests
{
namespace
{
// The lambdas below capture nothing, so they share these statics with the test body.
int s_Calls = 0;
uint16_t s_BitsSeen = 0;
CanvasRenderer* s_Watched = nullptr;
} // namespace

TEST_F(CanvasTest, TheWillRenderSubscribersRunOnceAFrameBeforeTheSyncAndAThrowDoesNotStopIt)
{
    using ScriptCanvas = QuarnEngine::Canvas;
    Canvas& canvas = MakeCanvas("Canvas", CanvasRenderMode::ScreenSpaceOverlay);
    CanvasRenderer& renderer = MakeRenderer("Graphic", &TransformOf(canvas));
    s_Calls = 0;
    s_Watched = &renderer;
    // Records the change bits at the moment of the call. The colour bit is still up only if the
    // sync has not yet consumed it.
    auto watcher = ScriptCanvas::WillRenderCanvases::FromLambda([] {
        ++s_Calls;
        s_BitsSeen = s_Watched->GetChangeBits();
    });
    auto thrower = ScriptCanvas::WillRenderCanvases::FromLambda(
        [] { ScriptRuntime::ThrowInvalidOperation("the subscriber failed this frame"); });
    // The watcher is added ahead of the thrower, so the exception comes after its call has been
    // counted.
    ScriptCanvas::add_willRenderCanvases(watcher);
    ScriptCanvas::add_willRenderCanvases(thrower);

    PlayerLoopModuleHooks& hooks = GetPlayerLoopStepTable().hooks;
    ASSERT_NE(hooks.canvasUpdate, nullptr);
    const float red[4] = {1, 0, 0, 1};
    // The second frame shows that a throw leaves the subscribers in place and that the count rises
    // by one a frame.
    for (int frame = 1; frame <= 2; ++frame)
    {
        SCOPED_TRACE(frame);
        // Raises the colour bit again each frame, after the previous frame's sync cleared it.
        renderer.SetColor(red);
        // Emptied each frame, so the message found below was logged by this frame.
        m_Log.Clear();
        hooks.canvasUpdatePre();
        hooks.canvasUpdate();
        EXPECT_EQ(s_Calls, frame);
        EXPECT_NE(s_BitsSeen & CanvasRendererChange::kColour, 0) << "the subscriber ran before the sync";
        EXPECT_EQ(renderer.GetChangeBits(), 0) << "the sync ran after the exception";
        EXPECT_TRUE(m_Log.HasEntryContaining("the subscriber failed this frame"));
    }
    // The event is static and would go on calling both lambdas after the test, the watcher through
    // a pointer to a renderer that is gone.
    ScriptCanvas::remove_willRenderCanvases(watcher);
    ScriptCanvas::remove_willRenderCanvases(thrower);
    s_Watched = nullptr;
}
} // namespace CanvasTests

#include "Runtime/Profiler/ProfilerManager.h"

namespace CanvasTests
{
TEST(CanvasProfilerMarkers, TheModulesMarkersAreRegisteredWithTheirCategoryAndFlags)
{
    ASSERT_NE(GetProfilerManager(), nullptr);
    ProfilerManager& manager = *GetProfilerManager();
    for (const char* name : {"Canvas.RenderOverlays", "Canvas.BuildBatch", "CanvasRenderer.SyncTransform",
                             "CanvasRenderer.SyncWorldRect", "CanvasRenderer.SyncClipRect"})
    {
        SCOPED_TRACE(name);
        ProfilerMarker* marker = manager.FindMarker(name);
        // Ends the test at a missing marker, before the checks below read through the pointer.
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->m_Category, 0);
        EXPECT_EQ(marker->m_Flags, 8);
    }
    // Only the presence of this one is checked, not its category or flags.
    EXPECT_NE(manager.FindMarker("Layout"), nullptr);
}
} // namespace CanvasTests
