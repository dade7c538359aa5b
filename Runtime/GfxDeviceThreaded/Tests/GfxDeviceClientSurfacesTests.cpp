// The client's render surfaces, targets and passes, texture data, transient geometry, immediate mode,
// readbacks and statistics at their edges, in mode 2 with the worker replaying on a call-log device:
// the client's own 56-byte surfaces and the back buffer it wraps; the active targets' sizes, the
// contents they are known to hold and the size mismatch reported per call; passes; one-shot texture
// work; sparse textures; chunks that record nothing, stream through the ring or reach a lost device;
// immediate mode's commands and submissions; the frame time without the time blocked on the queue.
// And a thousand frames of surfaces made, bound, read back and freed while the worker replays them.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GfxDeviceClientSurfacesTests
{
// Ring size that Client() uses unless a test passes its own. The frame-time test derives its
// number of clears from it: 65536 / 32 + 8 = 2056.
constexpr uint32_t kRing = 64 * 1024;
// Searched for as a substring of a captured message, so text before or after it in the log entry
// does not matter.
constexpr const char* kSizeMismatch = "Dimensions of color surface does not match dimensions of depth surface";

// The fixture makes its client lazily: nothing exists until the first Client() call, and the
// helpers below dereference m_Client or m_Device without a check. A test therefore calls Client()
// before Device(), Settle(), Color(), Bind() or Published().
class GfxDeviceClientSurfaces : public ThreadedDeviceTest
{
public:
    // Also called by the tests themselves, paired with SetUp(), to get a fresh client between the
    // cases of a loop. It must therefore work when no client was made and when it runs several
    // times in one test.
    void TearDown() override
    {
        if (m_Client != nullptr)
            DestroyClient(m_Client);
        // Makes the next Client() call build a new client, and keeps the framework's own
        // TearDown() at the end of the test from destroying the same one twice.
        m_Client = nullptr;
        // The hook is global state that the scalable-surface case sets. Left in place, it would
        // scale surfaces in whatever runs next.
        GetGfxDeviceServiceHooks().getDynamicResolutionScale = nullptr;
        ThreadedDeviceTest::TearDown();
    }
    // The mode and ring size count only when no client exists yet. While one does, the arguments
    // are ignored and the existing client is returned, so a change of mode needs TearDown() and
    // SetUp() first.
    GfxDeviceClient& Client(GfxThreadingMode mode = GfxThreadingMode::Threaded, uint32_t ring = kRing)
    {
        if (m_Client == nullptr)
            m_Client = MakeClient(mode, ring, m_Device);
        return *m_Client;
    }
    CallLogGfxDevice& Device() { return *m_Device; }
    // The worker is idle afterwards: the real device's records may be looked at and changed.
    void Settle() { Finish(*m_Client); }
    // Matches the start of a line, not the whole of it: "Clear 1" also accepts a line that goes on
    // after the 1. A prefix must run far enough to tell calls apart, as "UploadTexture2D 1" does
    // from "UploadTexture2DArray 5". In mode 2 the worker writes the log, so wait for it before
    // looking.
    bool Logged(const std::string& prefix) const
    {
        for (const std::string& line : m_Device->GetLog())
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // Same prefix rule as Logged(), for tests where running a call twice would be as wrong as not
    // running it.
    size_t CountLogged(const std::string& prefix) const
    {
        return static_cast<size_t>(std::count_if(m_Device->GetLog().begin(), m_Device->GetLog().end(),
                                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    ClientRenderSurface* Color(int32_t width, int32_t height, uint32_t flags = 0)
    {
        return static_cast<ClientRenderSurface*>(
            m_Client->CreateColorRenderSurface(TextureID(), width, height, 1, 1, -1, kTexDim2D, flags).object);
    }
    ClientRenderSurface* Depth(int32_t width, int32_t height)
    {
        return static_cast<ClientRenderSurface*>(
            m_Client->CreateDepthRenderSurface(TextureID(), width, height, 1, 1, kTexDim2D, 92, 0).object);
    }
    // Takes null too: the thousand-frame test passes it in the frames that made no third surface.
    // In mode 2 the release is replayed later by the worker, so its log lines appear only after a
    // wait.
    void Release(RenderSurfaceBase* surface)
    {
        RenderSurfaceHandle handle(surface);
        m_Client->ReleaseRenderSurfaceData(handle);
    }
    // An empty list leaves the colour count at 0 and so binds no colour surface. The list must not
    // hold more entries than setup.color has room for, since the count is used as the index
    // unchecked.
    void Bind(std::initializer_list<RenderSurfaceBase*> colors, RenderSurfaceBase* depth)
    {
        RenderTargetSetup setup;
        for (RenderSurfaceBase* color : colors)
            setup.color[setup.colorCount++] = color;
        setup.depth = depth;
        m_Client->SetRenderTargets(setup);
    }
    // Tests call this before releasing surfaces they had bound, so that the active targets no
    // longer name a surface that is about to go.
    void BindBackBuffer()
    {
        Bind({m_Client->GetBackBufferColorSurface().object}, m_Client->GetBackBufferDepthSurface().object);
    }
    // The bytes the current context's queue has published.
    uint32_t Published() const { return m_Client->GetCurrentQueue()->GetPublishedWriteCount(); }

private:
    GfxDeviceClient* m_Client = nullptr;
    CallLogGfxDevice* m_Device = nullptr;
};

// Casts both addresses to byte pointers so that their difference counts bytes. The field must
// belong to the surface passed.
uint32_t OffsetOf(const ClientRenderSurface& surface, const void* field)
{
    return static_cast<uint32_t>(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&surface));
}

TEST_F(GfxDeviceClientSurfaces, TheClientHandsOutItsOwnFiftySixByteSurfacesThatTheWorkerGivesRealOnes)
{
    // Each threaded test starts with a watchdog, because a worker that never answers would
    // otherwise leave the test waiting.
    TestWatchdog watchdog("client surfaces");
    GfxDeviceClient& client = Client();
    EXPECT_EQ(client.GetRenderSurfaceSize(true, nullptr), 56u);
    EXPECT_EQ(client.GetRenderSurfaceSize(false, nullptr), 56u);
    EXPECT_EQ(Device().GetRenderSurfaceSize(true, nullptr), sizeof(RenderSurfaceBase)) << "whatever the real one's is";

    ClientRenderSurface* fresh = static_cast<ClientRenderSurface*>(client.AllocRenderSurface(false));
    // The layout adds up to the 56 bytes above: the pointer takes 40 to 48, the reserved field
    // starts there, and contentsState at 52 lies in the last 4 bytes. A field added or moved
    // shifts these numbers.
    EXPECT_EQ(OffsetOf(*fresh, &fresh->realSurface), 40u);
    EXPECT_EQ(OffsetOf(*fresh, &fresh->reserved), 48u);
    EXPECT_EQ(OffsetOf(*fresh, &fresh->contentsState), 52u);
    EXPECT_EQ(fresh->samples, 1);
    EXPECT_EQ(fresh->mipCount, 1);
    EXPECT_EQ(fresh->dim, kTexDim2D);
    EXPECT_EQ(fresh->colorSurface, 0);
    EXPECT_EQ(fresh->backBuffer, 0);
    EXPECT_EQ(fresh->pending, 1);
    EXPECT_EQ(fresh->contentsState, SurfaceContentsState::Unknown);
    // This surface was allocated but never created through the device, so it is deallocated
    // directly and not through Release().
    client.DeallocRenderSurface(fresh);

    // The common layer's creation runs on the client; the worker makes the real surface of it.
    ClientRenderSurface* color = Color(64, 32, kSurfaceMipMapped);
    EXPECT_EQ(color->width, 64);
    // The chain halves the larger side down to 1: 64, 32, 16, 8, 4, 2, 1 makes 7 levels.
    EXPECT_EQ(color->mipCount, 7);
    EXPECT_EQ(color->loadAction, kLoadActionDontCare);
    // realSurface is filled in by the worker when it replays the creation, so it must not be read
    // before this wait.
    Settle();
    ASSERT_NE(color->realSurface, nullptr);
    EXPECT_EQ(color->realSurface->width, 64);
    EXPECT_EQ(color->realSurface->mipCount, 7);
    EXPECT_EQ(color->realSurface->pending, 0) << "the real device's copy is not pending";
    EXPECT_TRUE(Logged("CreateRenderColorSurface 2 c64x32/1/1/2/2/0")) << "the description before the creation";

    const RenderSurfaceBase* back = client.GetBackBufferColorSurface().object;
    EXPECT_EQ(back->backBuffer, 1);
    EXPECT_EQ(back->pending, 1);
    // The client's back-buffer surface is a wrapper of its own; RealSurfaceOf() leads from it to
    // the surface the real device hands out.
    EXPECT_EQ(RealSurfaceOf(back), Device().GetBackBufferColorSurface().object);
    EXPECT_EQ(RealSurfaceOf(client.GetBackBufferDepthSurface().object), Device().GetBackBufferDepthSurface().object);

    Release(color);
    Settle();
    EXPECT_TRUE(Logged("DestroyRenderSurface c64x32"));
    EXPECT_TRUE(Logged("DeallocRenderSurface c64x32"));
    EXPECT_EQ(client.GetHandOverCount(GfxClientFamily::Other), 0u) << "no surface operation took the device";
}

// Runs a table of independent cases. Each gets the fixture for its helpers and a client of its
// own, so bindings, hooks and contents states do not carry over from one case to the next.
TEST_F(GfxDeviceClientSurfaces, TheActiveTargetsAnswerOnTheClientAtTheirEdges)
{
    TestWatchdog watchdog("active targets");
    struct Case
    {
        const char* name;
        std::function<void(GfxDeviceClientSurfaces&, GfxDeviceClient&)> check;
    };
    const Case cases[] = {
        {"the width and height of the real surface while the client's are 0",
         [](GfxDeviceClientSurfaces& t, GfxDeviceClient& client)
         {
             // Created as 0 x 0, so the client's own fields cannot answer the size queries and
             // they fall back on the real surface.
             ClientRenderSurface* color = t.Color(0, 0);
             t.Bind({color}, nullptr);
             // The real surface must exist, and the worker must be idle, before this thread writes
             // to its fields.
             t.Settle();
             color->realSurface->width = 77;
             color->realSurface->height = 33;
             EXPECT_EQ(client.GetActiveRenderSurfaceWidth(), 77);
             EXPECT_EQ(client.GetActiveRenderSurfaceHeight(), 33);
             color->width = 12;
             EXPECT_EQ(client.GetActiveRenderSurfaceWidth(), 12) << "the client's own once it has one";
             t.BindBackBuffer();
             EXPECT_EQ(client.GetActiveRenderSurfaceFlags(), 1) << "the back buffer";
             t.Release(color);
         }},
        {"a scalable surface at the dynamic-resolution factors, rounded up",
         [](GfxDeviceClientSurfaces& t, GfxDeviceClient& client)
         {
             // Halves the width and quarters the height, two different factors so that a swap of
             // the axes would show.
             GetGfxDeviceServiceHooks().getDynamicResolutionScale = [](float& x, float& y)
             {
                 x = 0.5f;
                 y = 0.25f;
             };
             ClientRenderSurface* color = t.Color(101, 30, kSurfaceDynamicallyScalable);
             t.Bind({color}, nullptr);
             // 101 * 0.5 = 50.5 gives 51, and below 30 * 0.25 = 7.5 gives 8.
             EXPECT_EQ(client.GetActiveRenderSurfaceWidth(), 51);
             EXPECT_EQ(client.GetActiveRenderSurfaceHeight(), 8);
             EXPECT_EQ(client.GetActiveRenderSurfaceFlags(), 0);
             t.Bind({}, nullptr);
             EXPECT_EQ(client.GetActiveRenderSurfaceWidth(), 0) << "no colour surface";
             t.Release(color);
         }},
        {"surfaces that leave the targets are unbound only when something was known of them",
         [](GfxDeviceClientSurfaces& t, GfxDeviceClient& client)
         {
             ClientRenderSurface* drawn = t.Color(8, 8);
             ClientRenderSurface* unknown = t.Color(8, 8);
             ClientRenderSurface* cleared = t.Color(8, 8);
             ClientRenderSurface* depth = t.Depth(8, 8);
             ClientRenderSurface* otherDepth = t.Depth(8, 8);
             // Contents are tracked only while the stats timer runs, so without this call the
             // second Bind() would leave the states alone.
             client.BeginStatsTiming();
             t.Bind({drawn, unknown, cleared}, depth);
             // The states are set by hand after the first Bind(), to give each surface a different
             // past without recording clears or draws.
             drawn->contentsState = SurfaceContentsState::Drawn;
             cleared->contentsState = SurfaceContentsState::Cleared;
             depth->contentsState = SurfaceContentsState::Cleared;
             // Three surfaces leave here: unknown, cleared and depth. The first had nothing known
             // of it and stays Unknown, the other two become Unbound, and drawn stays bound and
             // keeps its state.
             t.Bind({drawn}, otherDepth);
             EXPECT_EQ(drawn->contentsState, SurfaceContentsState::Drawn) << "still bound";
             EXPECT_EQ(unknown->contentsState, SurfaceContentsState::Unknown);
             EXPECT_EQ(cleared->contentsState, SurfaceContentsState::Unbound);
             EXPECT_EQ(depth->contentsState, SurfaceContentsState::Unbound);
             EXPECT_EQ(client.GetActiveRenderTargetCount(), 1);
             // The previous setup had a surface at index 1. Asking past the new count of 1 must
             // give null and not that old entry.
             EXPECT_EQ(client.GetActiveRenderColorSurface(1).object, nullptr);
             EXPECT_EQ(client.GetActiveRenderDepthSurface().object, otherDepth);
             client.EndStatsTiming();
             t.BindBackBuffer();
             for (ClientRenderSurface* surface : {drawn, unknown, cleared, depth, otherDepth})
                 t.Release(surface);
         }},
        {"clears and draws mark the bound surfaces while the timer runs, and only then",
         [](GfxDeviceClientSurfaces& t, GfxDeviceClient& client)
         {
             ClientRenderSurface* color = t.Color(8, 8);
             ClientRenderSurface* depth = t.Depth(8, 8);
             t.Bind({color}, depth);
             client.BeforeDrawCall();
             client.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(), 1.0f, 0);
             EXPECT_EQ(color->contentsState, SurfaceContentsState::Unknown) << "no timer: no tracking";
             client.BeginStatsTiming();
             // Only the depth bit is passed, so the colour surface bound beside it must keep its
             // state.
             client.Clear(kGfxClearDepth, ColorRGBAf(), 1.0f, 0);
             EXPECT_EQ(color->contentsState, SurfaceContentsState::Unknown) << "a depth clear";
             EXPECT_EQ(depth->contentsState, SurfaceContentsState::Cleared);
             // No vertex is submitted in between, so the state change comes from ImmediateEnd()
             // itself and not from the amount of geometry.
             client.ImmediateBegin(GfxPrimitiveType::Triangles, 1);
             client.ImmediateEnd();
             EXPECT_EQ(color->contentsState, SurfaceContentsState::Drawn) << "ImmediateEnd draws";
             EXPECT_EQ(depth->contentsState, SurfaceContentsState::Drawn);
             // This call resets the one surface it is given; the next resets the bound targets and
             // so reaches the colour surface that is still marked Drawn.
             client.ResetRenderSurfaceClearState(RenderSurfaceHandle(depth));
             EXPECT_EQ(depth->contentsState, SurfaceContentsState::Unknown);
             client.ResetRenderTargetClearState();
             EXPECT_EQ(color->contentsState, SurfaceContentsState::Unknown);
             client.EndStatsTiming();
             client.BeforeDrawCall();
             EXPECT_EQ(color->contentsState, SurfaceContentsState::Unknown) << "the timer stopped";
             // The back buffer: a present and a new timer start forget its contents.
             t.BindBackBuffer();
             // The cast holds because the client's back buffer is one of its own surfaces too,
             // with the same contents state as the created ones.
             ClientRenderSurface* back = static_cast<ClientRenderSurface*>(client.GetBackBufferColorSurface().object);
             client.BeginStatsTiming();
             client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
             EXPECT_EQ(back->contentsState, SurfaceContentsState::Cleared);
             client.PresentFrame();
             EXPECT_EQ(back->contentsState, SurfaceContentsState::Unknown);
             // Clears again after the present so that the next BeginStatsTiming() has something to
             // forget.
             client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
             client.EndStatsTiming();
             client.BeginStatsTiming();
             EXPECT_EQ(back->contentsState, SurfaceContentsState::Unknown);
             client.EndStatsTiming();
             t.Release(color);
             t.Release(depth);
         }},
        {"a 512 x 512 colour with a 256 x 256 depth is reported once per call and both are bound",
         [](GfxDeviceClientSurfaces& t, GfxDeviceClient& client)
         {
             ClientRenderSurface* color = t.Color(512, 512);
             ClientRenderSurface* depth = t.Depth(256, 256);
             {
                 // The inner block ends this capture before the second one below starts, so the
                 // two sets of messages stay apart.
                 LogCapture capture;
                 t.Bind({color}, depth);
                 // The identical call is repeated on purpose: the report belongs to the call and
                 // is not held back for a pair already reported.
                 t.Bind({color}, depth);
                 size_t reports = 0;
                 for (const CapturedLogEntry& entry : capture.GetEntries())
                     reports += std::string(entry.message.c_str()).find(kSizeMismatch) != std::string::npos;
                 EXPECT_EQ(reports, 2u);
             }
             // The mismatch is a report, not a refusal. The client's queries give both surfaces,
             // and the log below shows both calls reached the real device, the repeated one
             // included.
             EXPECT_EQ(client.GetActiveRenderColorSurface(0).object, color);
             EXPECT_EQ(client.GetActiveRenderDepthSurface().object, depth);
             t.Settle();
             EXPECT_EQ(t.CountLogged("SetRenderTargets 1 c512x512/1/1/0/2/0:00 d256x256"), 2u);
             LogCapture capture;
             t.Bind({client.GetBackBufferColorSurface().object}, depth);
             EXPECT_FALSE(capture.HasEntryContaining(kSizeMismatch)) << "a back-buffer colour is not compared";
             t.Bind({color}, client.GetBackBufferDepthSurface().object);
             EXPECT_FALSE(capture.HasEntryContaining(kSizeMismatch)) << "nor a back-buffer depth";
             t.BindBackBuffer();
             t.Release(color);
             t.Release(depth);
         }},
        {"inside a pass the targets are the current subpass's, and its colour count's index is null",
         [](GfxDeviceClientSurfaces& t, GfxDeviceClient& client)
         {
             ClientRenderSurface* a = t.Color(16, 16);
             ClientRenderSurface* b = t.Color(16, 16);
             ClientRenderSurface* depth = t.Depth(16, 16);
             RenderPassAttachment attachments[3];
             attachments[0].surface = a;
             attachments[1].surface = b;
             attachments[2].surface = depth;
             RenderPassSubPass subPasses[2];
             // The numbers index the attachments array. {1, 0} makes b colour 0 and a colour 1,
             // reversed so that a lookup which ignored the indices would give the wrong surface.
             // The second subpass keeps only a.
             subPasses[0].colors = {1, 0};
             subPasses[1].colors = {0};
             // The setup refers to the two local arrays, which therefore have to outlive both
             // passes below.
             RenderPassSetup setup{subPasses, 2, attachments, 3, 2};
             for (const bool native : {true, false})
             {
                 SCOPED_TRACE(native ? "the device's own passes" : "passes emulated on the client");
                 // A global capability that chooses between the two ways of running a pass. The
                 // client's queries must answer alike in both, and it is put back to false at the
                 // end of each round.
                 GetGraphicsCaps().m_HasNativeRenderPass = native;
                 ASSERT_TRUE(client.BeginRenderPass(setup));
                 EXPECT_EQ(client.GetActiveRenderTargetCount(), 2);
                 EXPECT_EQ(client.GetActiveRenderColorSurface(0).object, b);
                 EXPECT_EQ(client.GetActiveRenderColorSurface(1).object, a);
                 EXPECT_EQ(client.GetActiveRenderColorSurface(2).object, nullptr);
                 EXPECT_EQ(client.GetActiveRenderDepthSurface().object, depth);
                 client.NextSubPass();
                 // The second subpass has one colour, so index 1, which gave a before, is now past
                 // the count.
                 EXPECT_EQ(client.GetActiveRenderColorSurface(1).object, nullptr);
                 client.EndRenderPass();
                 GetGraphicsCaps().m_HasNativeRenderPass = false;
             }
             t.Settle();
             // One line per pass, 2 for the two rounds. The second subpass binds one colour and so
             // does not match a prefix that asks for two.
             EXPECT_EQ(t.CountLogged("SetRenderTargets 2 c16x16"), 2u) << "each begin's first subpass binds two";
             t.BindBackBuffer();
             for (ClientRenderSurface* surface : {a, b, depth})
                 t.Release(surface);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check(*this, Client());
        // Lets the worker replay the case's releases before the client is destroyed.
        Settle();
        TearDown();
        // Leaves the fixture set up after the last case too, because the framework calls
        // TearDown() once more when the test ends.
        SetUp();
    }
}

TEST_F(GfxDeviceClientSurfaces, ADisplayListRecordedAroundTextureDataOrACopyRunsOnceAndIsNotKept)
{
    TestWatchdog watchdog("one-shot texture work");
    // Holds 384 bytes, the largest size a case passes (the cube's). It is static and so outlives
    // the recorded calls, which matters where the upload passes its data by address and the worker
    // reads it later.
    static const std::vector<uint8_t> kBytes(6 * 64, 7);
    const void* data = kBytes.data();
    struct Case
    {
        const char* name;
        std::function<void(GfxDeviceClient&)> operation;
        // Prefix of the line that the operation leaves in the real device's log, identifiers
        // included, so each case finds its own call.
        const char* logged;
    };
    const Case cases[] = {
        {"2D upload", [data](GfxDeviceClient& c) { c.UploadTexture2D(TextureID(1), 2, data, 64, 4, 4, 8, 1, 0, 0); },
         "UploadTexture2D 1"},
        {"region upload",
         [data](GfxDeviceClient& c) { c.UploadTextureSubData2D(TextureID(2), data, 64, 0, 1, 1, 4, 4, 8, 0); },
         "UploadTextureSubData2D 2"},
        {"cube upload", [data](GfxDeviceClient& c) { c.UploadTextureCube(TextureID(3), data, 384, 64, 4, 8, 1, 0); },
         "UploadTextureCube 3"},
        {"3D upload", [data](GfxDeviceClient& c) { c.UploadTexture3D(TextureID(4), data, 128, 4, 4, 2, 8, 1); },
         "UploadTexture3D 4"},
        {"array upload by pointer",
         [data](GfxDeviceClient& c)
         { c.UploadTexture2DArray(TextureID(5), data, 64, 4, 4, 2, 8, 1, kGfxDataByAddress); },
         "UploadTexture2DArray 5"},
        {"cube array upload",
         [data](GfxDeviceClient& c) { c.UploadTextureCubeArray(TextureID(6), data, 64, 4, 1, 8, 1, 0); },
         "UploadTextureCubeArray 6"},
        {"whole copy", [](GfxDeviceClient& c) { c.CopyTexture(TextureID(7), TextureID(8)); }, "CopyTexture 7 8"},
        {"element copy", [](GfxDeviceClient& c) { c.CopyTextureElement(TextureID(7), 1, 2, TextureID(8), 3, 4); },
         "CopyTextureElement 7 1 2 8 3 4"},
        {"region copy",
         [](GfxDeviceClient& c) { c.CopyTextureRegion(TextureID(7), 1, 2, 3, 4, 5, 6, TextureID(8), 7, 8, 9, 10); },
         "CopyTextureRegion 7 1 2 3 4 5 6 8 7 8 9 10"},
        {"sparse tile", [data](GfxDeviceClient& c) { c.UploadSparseTextureTile(TextureID(9), 1, 2, 0, data, 64, 16); },
         "UploadSparseTextureTile 9 1 2 0 data 64"},
    };
    // Both modes are covered because the work reaches the real device by different routes: on this
    // thread in mode 1, through the worker in mode 2.
    for (const GfxThreadingMode mode : {GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (mode == GfxThreadingMode::Threaded ? " in mode 2" : " in mode 1"));
            GfxDeviceClient& client = Client(mode);
            ASSERT_TRUE(client.BeginRecording());
            c.operation(client);
            ThreadedDisplayList* list = nullptr;
            // A false result goes with a null list, so there is nothing for the caller to release.
            EXPECT_FALSE(client.EndRecording(&list, nullptr));
            EXPECT_EQ(list, nullptr);
            // Mode 1 has no worker to wait for; its calls have already reached the log.
            if (mode == GfxThreadingMode::Threaded)
                Settle();
            // Exactly one: a count of 0 would mean the work was dropped with the list, 2 that it
            // ran both while recording and at the end.
            EXPECT_EQ(CountLogged(c.logged), 1u) << "the recording's one call did the work";
            TearDown();
            SetUp();
        }
    }
    // Without one-shot work a list is kept.
    GfxDeviceClient& client = Client();
    // The counterpart to the cases above: a viewport change can be repeated, so EndRecording()
    // returns true and hands over a list.
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 4, 4});
    ThreadedDisplayList* list = nullptr;
    EXPECT_TRUE(client.EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    // The caller holds a reference to a kept list and gives it back here.
    list->Release();
}

TEST_F(GfxDeviceClientSurfaces, SparseTexturesAndReadbacksWaitForTheWorkersAnswer)
{
    TestWatchdog watchdog("waits for the worker");
    GfxDeviceClient& client = Client();
    // Both start at 0, so the 1 x 1 expected below must have been written by the call.
    int32_t width = 0;
    int32_t height = 0;
    client.CreateSparseTexture(TextureID(3), 256, 256, 8, 1, width, height);
    EXPECT_EQ(width, 1) << "a device that leaves the cell gives 1 x 1";
    EXPECT_EQ(height, 1);
    EXPECT_TRUE(Logged("CreateSparseTexture 3 256 256 8 1")) << "run before the call returned";
    // These fields may be changed without a Settle(), because the creation above returned only
    // after the worker had answered. The two sizes differ so that swapped outputs would show.
    Device().sparseTileWidth = 128;
    Device().sparseTileHeight = 64;
    client.CreateSparseTexture(TextureID(4), 256, 256, 8, 1, width, height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    EXPECT_TRUE(client.SupportsTextureStreaming()) << "always, when threaded";
    for (bool real : {false, true})
    {
        Device().asyncTextureResources = real;
        EXPECT_EQ(client.SupportsAsyncTextureResources(), real) << "the real device's answer";
    }

    // Filled with 0x55 so that the 0 expected after the read can only come from the write. The
    // buffer is 64 bytes, 4 rows of the 16-byte pitch set below.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x55);
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = 4;
    image.height = 4;
    image.rowPitch = 16;
    image.data = pixels.data();
    EXPECT_TRUE(client.ReadPixels(image, 0, 0, 4, 4, 0, 0));
    EXPECT_TRUE(Logged("ReadPixels 0 0 4 4 0 0"));
    EXPECT_EQ(pixels[0], 0) << "the worker wrote the caller's image before the call returned";
    EXPECT_TRUE(client.ReadbackImage(0, 0, 4, 4, image));
    EXPECT_TRUE(client.SetActiveDisplay(1)) << "true also when recording";
    client.SetActiveContext(reinterpret_cast<void*>(uintptr_t{1}));
    // Changing the context must not break the link from the client's back-buffer surface to the
    // real one.
    EXPECT_EQ(RealSurfaceOf(client.GetBackBufferColorSurface().object), Device().GetBackBufferColorSurface().object);
    EXPECT_EQ(client.GetHandOverCount(GfxClientFamily::Other), 0u);
}

// A display list would not run before the wait ends: in mode 2 the waiting operations go to the
// command queue, in mode 1 (no worker to answer) to the real device at once.
TEST_F(GfxDeviceClientSurfaces, WaitingOperationsInsideADisplayListRecordingAnswerAtOnce)
{
    // Each waiting call is made between BeginRecording() and EndRecording(). Had it gone into the
    // list, the client would wait for an answer that only comes once the list runs, which is after
    // the wait.
    TestWatchdog watchdog("waits inside a display-list recording");
    for (const GfxThreadingMode mode : {GfxThreadingMode::SingleThreaded, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(mode == GfxThreadingMode::Threaded ? "mode 2" : "mode 1");
        GfxDeviceClient& client = Client(mode);
        Device().sparseTileWidth = 32;
        Device().sparseTileHeight = 16;
        ASSERT_TRUE(client.BeginRecording());
        // Again 0x55, here 16 bytes for 2 rows of 8, so the zero checked next shows the read has
        // already run while the recording is still open.
        std::vector<uint8_t> pixels(16, 0x55);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = 2;
        image.height = 2;
        image.rowPitch = 8;
        image.data = pixels.data();
        EXPECT_TRUE(client.ReadPixels(image, 0, 0, 2, 2, 0, 0));
        EXPECT_EQ(pixels[0], 0);
        int32_t width = 0;
        int32_t height = 0;
        client.CreateSparseTexture(TextureID(3), 64, 64, 8, 1, width, height);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 16);
        client.SetActiveContext(reinterpret_cast<void*>(uintptr_t{1}));
        // Recorded, the sparse texture is one-shot work; forwarded, the list holds none of it.
        ThreadedDisplayList* list = nullptr;
        // The result differs by mode. In mode 1 the calls went straight to the real device and the
        // list is kept; in mode 2 the sparse texture counts as one-shot work, so there is no list
        // and nothing to release.
        const bool kept = client.EndRecording(&list, nullptr);
        EXPECT_EQ(kept, mode == GfxThreadingMode::SingleThreaded);
        if (kept)
            list->Release();
        TearDown();
        SetUp();
    }
}

TEST_F(GfxDeviceClientSurfaces, ChunksThatRecordNothingDrawNothingAndOthersReachTheRealChunkAsWritten)
{
    TestWatchdog watchdog("the threaded dynamic vertex buffer");
    struct Case
    {
        const char* name;
        // What is asked for at the acquire. The next line's counts are what the release reports as
        // written, which may be fewer.
        uint32_t vertexStride, maxVertices, indexStride, maxIndices;
        uint32_t vertices, indices; // written
        bool records;
    };
    // A chunk is recorded when vertices were written and, if index memory was asked for, indices
    // too. So 4 vertices with 0 of 6 indices records nothing, while 3 vertices with no index
    // memory does.
    const Case cases[] = {
        {"AcquireChunk(24, 4, 2, 6), ReleaseChunk(4, 6)", 24, 4, 2, 6, 4, 6, true},
        {"indices asked for, none written", 24, 4, 2, 6, 4, 0, false},
        {"no vertices written", 24, 4, 0, 0, 0, 0, false},
        {"no indices asked for, 3 of 4 vertices written", 24, 4, 0, 0, 3, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxDeviceClient& client = Client();
        // The cast is needed for GetStagedBytes(), which is asked of the threaded buffer itself.
        ThreadedDynamicVBO& vbo = static_cast<ThreadedDynamicVBO&>(*client.GetDynamicVBO());
        DynamicVBOChunkMemory memory;
        ASSERT_TRUE(vbo.AcquireChunk(c.vertexStride, c.maxVertices, c.indexStride, c.maxIndices,
                                     GfxPrimitiveType::Triangles, memory));
        ASSERT_NE(memory.vertices, nullptr);
        EXPECT_EQ(memory.indices != nullptr, c.maxIndices > 0);
        std::vector<uint8_t> vertexBytes(c.vertexStride * c.maxVertices);
        // Multiplying by 3 keeps the 24 * 4 = 96 bytes all different from one another, so a copy
        // shifted by even one byte fails the comparison.
        for (size_t i = 0; i < vertexBytes.size(); ++i)
            vertexBytes[i] = static_cast<uint8_t>(i * 3 + 1);
        // Fills the whole chunk even where fewer vertices are released. Only the released part is
        // compared later: 3 vertices of 24 bytes make 72.
        std::memcpy(memory.vertices, vertexBytes.data(), vertexBytes.size());
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        if (memory.indices != nullptr)
            std::memcpy(memory.indices, indices, sizeof(indices));
        // The published count is taken before the release, between release and draw, and after the
        // draw, so each call's recording is judged by itself. It is the client's own count and
        // needs no wait for the worker.
        const uint32_t before = Published();
        vbo.ReleaseChunk(c.vertices, c.indices);
        EXPECT_EQ(vbo.GetStagedBytes(), 0u) << "the staging memory goes at every release";
        const uint32_t released = Published();
        // Called for unrecorded chunks as well: a caller need not know whether the release
        // recorded anything.
        vbo.DrawChunk(nullptr);
        EXPECT_EQ(released != before, c.records);
        EXPECT_EQ(Published() != released, c.records) << "the draw records only a recorded chunk";
        Settle();
        EXPECT_EQ(Logged("DrawChunk"), c.records);
        if (c.records)
        {
            ASSERT_TRUE(Logged("ReleaseChunk"));
            // Read after the Settle() above, when the worker no longer touches the real device's
            // chunk.
            const DynamicVBOChunkRecord& real = Device().GetDynamicVBO()->GetLastChunk();
            EXPECT_EQ(real.vertexCount, c.vertices);
            EXPECT_EQ(real.indexCount, c.indices);
            const NullDynamicVBO& nullVBO = static_cast<const NullDynamicVBO&>(*Device().GetDynamicVBO());
            EXPECT_EQ(std::memcmp(nullVBO.GetVertexBytes(), vertexBytes.data(), c.vertices * c.vertexStride), 0);
            if (c.indices > 0)
            {
                EXPECT_EQ(std::memcmp(nullVBO.GetIndices(), indices, c.indices * 2), 0);
            }
        }
        TearDown();
        SetUp();
    }

    // Memory the staging cannot have: refused, render mode -1, nothing to draw.
    GfxDeviceClient& client = Client();
    DynamicVBO& vbo = *client.GetDynamicVBO();
    DynamicVBOChunkMemory memory;
    // 2^20 vertices of 2^20 bytes are 2^40 bytes. Multiplied in 32 bits that would wrap to 0 and
    // look like a tiny request, so the size has to be worked out in a wider type to be refused.
    EXPECT_FALSE(vbo.AcquireChunk(1u << 20, 1u << 20, 0, 0, GfxPrimitiveType::Triangles, memory));
    EXPECT_EQ(memory.vertices, nullptr);
    EXPECT_EQ(vbo.GetLastChunk().renderMode, -1);
}

TEST_F(GfxDeviceClientSurfaces, ASixMebibyteChunkStreamsThroughTheEightMebibyteRing)
{
    TestWatchdog watchdog("a chunk larger than half the ring");
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded, GfxDeviceClient::kCommandQueueSize);
    constexpr uint32_t kStride = 64;
    // 6291456 / 64 = 98304 vertices.
    constexpr uint32_t kVertices = 6 * 1024 * 1024 / kStride;
    DynamicVBO& vbo = *client.GetDynamicVBO();
    DynamicVBOChunkMemory memory;
    ASSERT_TRUE(vbo.AcquireChunk(kStride, kVertices, 0, 0, GfxPrimitiveType::Points, memory));
    uint8_t* bytes = static_cast<uint8_t*>(memory.vertices);
    // The low byte alone would repeat every 256 bytes. Mixing in i >> 9 changes the pattern from
    // one 512-byte block to the next, so neighbouring blocks that were swapped or sent twice alter
    // the hash.
    for (size_t i = 0; i < size_t{kStride} * kVertices; ++i)
        bytes[i] = static_cast<uint8_t>(i ^ (i >> 9));
    // Hashed before the release, since the staging memory that bytes points to is gone after it.
    const uint64_t crossings = HashBytes(bytes, size_t{kStride} * kVertices);
    vbo.ReleaseChunk(kVertices, 0);
    vbo.DrawChunk(nullptr);
    Settle();
    const NullDynamicVBO& real = static_cast<const NullDynamicVBO&>(*Device().GetDynamicVBO());
    EXPECT_EQ(real.GetLastChunk().vertexCount, kVertices);
    EXPECT_EQ(HashBytes(real.GetVertexBytes(), size_t{kStride} * kVertices), crossings);
    EXPECT_TRUE(Logged("DrawChunk"));
}

TEST_F(GfxDeviceClientSurfaces, ALostDeviceConsumesAndSkipsQueuedChunksAndTheNextFrameDraws)
{
    TestWatchdog watchdog("chunks on a lost device");
    GfxDeviceClient& client = Client();
    DynamicVBO& vbo = *client.GetDynamicVBO();
    // Records one whole chunk and its draw: 16 * 300 = 4800 vertex bytes of the seed's value and
    // 30 * 2 = 60 index bytes.
    auto chunk = [&](uint8_t seed)
    {
        DynamicVBOChunkMemory memory;
        ASSERT_TRUE(vbo.AcquireChunk(16, 300, 2, 30, GfxPrimitiveType::Triangles, memory));
        std::memset(memory.vertices, seed, 16 * 300);
        std::memset(memory.indices, 0, 60);
        vbo.ReleaseChunk(300, 30);
        vbo.DrawChunk(nullptr);
    };
    // The worker must be idle before valid changes, so that all of the chunks below, and none of
    // the setup, meet the lost device.
    Settle();
    Device().valid = false;
    for (uint8_t frame = 1; frame <= 3; ++frame)
        chunk(frame);
    // Recorded behind three skipped chunks. If the worker had left their bytes unread, it would
    // take vertex data for the next command and this clear would not reach the log.
    client.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    Settle();
    EXPECT_FALSE(Logged("ReleaseChunk")) << "no chunk taken on a lost device";
    EXPECT_FALSE(Logged("DrawChunk"));
    EXPECT_TRUE(Logged("Clear 1")) << "the queue stayed in step past the chunks' bytes";
    Device().valid = true;
    // A seed that none of the skipped chunks used, so the first vertex byte tells which chunk the
    // real device received.
    chunk(9);
    Settle();
    EXPECT_EQ(CountLogged("ReleaseChunk 16 300 2 30"), 1u);
    EXPECT_EQ(CountLogged("DrawChunk"), 1u);
    const NullDynamicVBO& real = static_cast<const NullDynamicVBO&>(*Device().GetDynamicVBO());
    EXPECT_EQ(real.GetVertexBytes()[0], 9);
}

TEST_F(GfxDeviceClientSurfaces, ImmediateModeRecordsEachCallAndSubmitsAtBeginEachVertexAndEnd)
{
    // Set by hand because this test builds its client directly and does not go through Client().
    // m_Client stays null, so TearDown() has nothing to destroy.
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    // No worker: the ring keeps what was written.
    GfxDeviceClient client(kMemGfxDevice, 0, kRing);
    const ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
    uint32_t submissions = 0;
    uint32_t published = 0;
    // Counts an operation as a submission if it moved the published count. A call that only writes
    // to the ring leaves the count alone and is not counted.
    auto call = [&](const std::function<void()>& operation)
    {
        operation();
        if (queue.GetPublishedWriteCount() != published)
            ++submissions;
        published = queue.GetPublishedWriteCount();
    };
    call([&] { client.ImmediateBegin(GfxPrimitiveType::Triangles, 0x9); });
    for (int i = 0; i < 3; ++i)
    {
        call([&] { client.ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f); });
        call([&] { client.ImmediateVertex(static_cast<float>(i), 0.0f, 0.0f); });
    }
    call([&] { client.ImmediateEnd(); });
    // The begin, the three vertices and the end. Each colour is written without being published
    // and goes out with the vertex that follows it.
    EXPECT_EQ(submissions, 5u);
    // Begin 12 bytes, each colour 20 and vertex 16, the end 4.
    const uint32_t offsets[8] = {0, 12, 32, 48, 68, 84, 104, 120};
    const uint32_t ids[8] = {10109, 10106, 10104, 10106, 10104, 10106, 10104, 10110};
    const uint8_t* ring = static_cast<const uint8_t*>(queue.GetReadBuffer());
    for (int i = 0; i < 8; ++i)
    {
        uint32_t id = 0;
        // Each command starts with its 4-byte identifier, copied out because the ring is plain
        // bytes.
        std::memcpy(&id, ring + offsets[i], 4);
        EXPECT_EQ(id, ids[i]) << "command " << i;
    }
    // 120 + 4: the end publishes everything, with no bytes left waiting.
    EXPECT_EQ(published, 124u);
}

TEST_F(GfxDeviceClientSurfaces, TheMirroredSettingsAndStatisticsAnswerOnTheClient)
{
    TestWatchdog watchdog("settings and statistics");
    GfxDeviceClient& client = Client();
    const uint32_t before = Published();
    // Clears the flag first, so the check below sees only what the stereo call did.
    client.ClearStateChanged();
    client.SetStereoRenderMode(client.GetStereoRenderMode());
    EXPECT_EQ(client.GetCurrentQueue()->GetPublishedWriteCount(), before);
    EXPECT_FALSE(client.IsStateChanged()) << "the current stereo mode records nothing";
    // Read back without waiting for the worker: the client keeps its own copy of the two values.
    client.SetGlobalDepthBias(0.5f, 2.0f);
    float bias = 0.0f;
    float slope = 0.0f;
    client.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(bias, 0.5f);
    EXPECT_EQ(slope, 2.0f);

    // BeginStats resets the frame's counts, not the running timer nor the render textures' memory;
    // SaveStats and RestoreStats keep the same values.
    client.BeginStatsTiming();
    client.GetStats().drawCalls = 5;
    // Follow this value: 1000 is set and saved, survives BeginStats(), becomes 2000, and is still
    // 2000 after RestoreStats(). The memory in use is a running total, so a restore must not roll
    // it back as it does the draw calls.
    client.GetStats().renderTextureBytes = 1000;
    client.SaveStats();
    client.BeginStats();
    EXPECT_EQ(client.GetStats().drawCalls, 0u);
    EXPECT_TRUE(client.GetStats().timingActive);
    EXPECT_EQ(client.GetStats().renderTextureBytes, 1000);
    client.GetStats().renderTextureBytes = 2000;
    client.RestoreStats();
    EXPECT_EQ(client.GetStats().drawCalls, 5u);
    EXPECT_EQ(client.GetStats().renderTextureBytes, 2000);
    client.EndStatsTiming();

    // Threaded: the worker's numbers as of its last synchronisation, a call behind.
    Settle();
    Device().GetStats().drawCalls = 42;
    // This call still answers with the numbers from before the 42 was set. The new ones arrive
    // when the worker replays it, so they show at the second call, after the wait.
    client.SynchronizeStats();
    EXPECT_NE(client.GetStats().drawCalls, 42u);
    Settle();
    client.SynchronizeStats();
    EXPECT_EQ(client.GetStats().drawCalls, 42u);
    // Needed before the change of mode, since Client() would return the threaded client while it
    // exists.
    TearDown();
    SetUp();

    // Not threaded: the real device's at once.
    GfxDeviceClient& forwarding = Client(GfxThreadingMode::SingleThreaded);
    Device().GetStats().drawCalls = 7;
    forwarding.SynchronizeStats();
    EXPECT_EQ(forwarding.GetStats().drawCalls, 7u);
}

namespace
{
// Atomic because the clock may be read on the worker's thread while the test sets it. Time moves
// only when the test stores a new value.
std::atomic<double> s_Clock{0.0};
std::atomic<uint64_t> s_Ticks{0};
uint64_t s_TicksPerBlock = 0;

double ReadClock(void*)
{
    return s_Clock.load();
}

// Each call is 5 ms after the one before: a block's start and end are 5 ms apart.
uint64_t BlockTicks()
{
    // fetch_add() returns the value from before the addition, so the first call gives the starting
    // tick and the next one exactly one step more.
    return s_Ticks.fetch_add(s_TicksPerBlock);
}
} // namespace

TEST_F(GfxDeviceClientSurfaces, AFrameBlockedFiveMillisecondsOnAFullQueueReportsAFrameTimeFiveMillisecondsShorter)
{
    TestWatchdog watchdog("the frame time without the blocked time");
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    // Ticks become nanoseconds by numerator / denominator, so the way back is the inverse. With
    // 1/1, 5 ms are 5000000 ticks; with 125/3 they are 5000000 * 3 / 125 = 120000. Multiplying
    // first keeps the division from losing the fraction.
    s_TicksPerBlock = 5000000ull * denominator / numerator;
    s_Ticks = 1000;
    const EngineClockSource clock{&ReadClock, nullptr};
    // The source points to a local, so the previous one has to be put back before this test
    // returns.
    const EngineClockSource* previous = SetEngineClockSource(&clock);
    GfxDeviceClient::SetWriterBlockedTickSource(&BlockTicks);
    GfxDeviceClient& client = Client();
    // Gets the commands of the client's creation out of the way, so they neither block the writer
    // nor fall into the measured time.
    Settle();

    s_Clock = 10.0;
    const uint64_t blocks = GfxDeviceClient::GetWriterBlockCount();
    // The worker holds at its first logged call until the writer has blocked once on the full ring.
    Device().waitForWriterBlocksAbove = static_cast<int64_t>(blocks);
    client.BeginStatsTiming();
    // Enough to overrun the ring: at 32 bytes a command, 2048 clears would fill its 65536 bytes
    // and 8 more go past the end.
    for (uint32_t i = 0; i < kRing / 32 + 8; ++i)
        client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    // The loop's real duration does not count. The frame lasts exactly what the clock is moved by,
    // 20 ms.
    s_Clock = 10.020;
    client.EndStatsTiming();
    // The count matters for the time below: a second block would take another 5 ms off the result.
    EXPECT_EQ(GfxDeviceClient::GetWriterBlockCount(), blocks + 1) << "one block, of 5 ms";
    EXPECT_NEAR(client.GetStats().timingTotal, 0.015, 1e-9) << "20 ms measured, 5 of them blocked";
    // Waits for the worker while both replaced sources are still in place, then restores them.
    Settle();
    GfxDeviceClient::SetWriterBlockedTickSource(nullptr);
    SetEngineClockSource(previous);
}

// Frames that make, bind, draw into, read back and free surfaces while the worker replays the frames
// before: every surface's real one made before it is used and freed only when its release is replayed.
TEST_F(GfxDeviceClientSurfaces, AThousandFramesOfSurfacesMadeBoundReadBackAndFreedRunAsTheyWereRecorded)
{
    TestWatchdog watchdog("a thousand frames of surfaces", std::chrono::seconds(240));
    // The ring is a quarter of a mebibyte and is used over and over in the thousand frames, so the
    // client's writes and the worker's reads keep wrapping round it.
    GfxDeviceClient& client = Client(GfxThreadingMode::Threaded, 256 * 1024);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    ImageReference image;
    image.format = kTexFormatRGBA32;
    image.width = 8;
    image.height = 8;
    image.rowPitch = 32;
    image.data = pixels.data();
    uint32_t readBack = 0;
    for (int32_t frame = 0; frame < 1000; ++frame)
    {
        client.BeginFrame();
        // Runs from 8 to 64 and starts again after 57 frames. It never falls below 8, so the 8 x 8
        // read below fits inside the target.
        const int32_t size = 8 + frame % 57;
        ClientRenderSurface* color = Color(size, size);
        ClientRenderSurface* depth = Depth(size, size);
        // Made in frames 0, 3, up to 999, which is 334 times. It is not bound, only grabbed into;
        // its smallest height is 8 / 2 + 1 = 5, so the 4 x 4 grab fits.
        ClientRenderSurface* kept = frame % 3 == 0 ? Color(size, size / 2 + 1) : nullptr;
        Bind({color}, depth);
        client.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(), 1.0f, 0);
        DynamicVBO& vbo = *client.GetDynamicVBO();
        DynamicVBOChunkMemory memory;
        if (vbo.AcquireChunk(12, 3, 0, 0, GfxPrimitiveType::Triangles, memory))
        {
            // 3 vertices of 12 bytes, filled with the frame number's low byte.
            std::memset(memory.vertices, frame & 0xFF, 36);
            vbo.ReleaseChunk(3, 0);
            vbo.DrawChunk(nullptr);
        }
        if (kept != nullptr)
            client.GrabIntoRenderTexture(RenderSurfaceHandle(kept), RenderSurfaceHandle(), 0, 0, 4, 4);
        // A read makes the client wait for the worker, so it comes in one frame of ten. In the
        // others the client can run ahead, with surfaces freed on its side while their use is
        // still queued.
        if (frame % 10 == 0)
            readBack += client.ReadPixels(image, 0, 0, 8, 8, 0, 0) ? 1 : 0;
        // Takes the two surfaces out of the targets before they are released.
        BindBackBuffer();
        Release(color);
        Release(depth);
        Release(kept);
        client.EndFrame();
        client.PresentFrame();
    }
    Settle();
    EXPECT_EQ(readBack, 100u);
    // Two surfaces in each of 1000 frames and a third in 334 of them, 2334 in all. A lower count
    // would mean a leaked surface, a higher one a double free.
    EXPECT_EQ(CountLogged("DeallocRenderSurface"), 1000u * 2 + 334);
    EXPECT_EQ(CountLogged("DrawChunk"), 1000u);
    EXPECT_EQ(client.GetHandOverCount(GfxClientFamily::Other), 0u);
}
} // namespace GfxDeviceClientSurfacesTests
