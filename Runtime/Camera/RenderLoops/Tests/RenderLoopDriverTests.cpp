// The render-loop driver: the phases in their fixed order through the loop table, the empty table
// drawing nothing, the path fallback, the wireframe flag and the transparent matrices restored, the
// context's references; and the render jobs on the device with counts 1 and 4.
#include "Runtime/Camera/RenderLoops/RenderLoopJobs.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The stubs below go into the loop table as plain function pointers and so cannot carry test
// state; what they see is kept in these file-level variables instead. SetUp clears the log and
// points s_Device at the fixture's device before a test body runs.
std::vector<std::string> s_Phases;
GfxDevice* s_Device = nullptr;
Matrix4x4f s_TransparentProjection;
// A made-up address that the stubs only store and compare. It must not be dereferenced, since
// there is no texture behind it.
RenderTexture* const kFakeDepth = reinterpret_cast<RenderTexture*>(uintptr_t(16));

const char* KindName(ForwardPassKind kind)
{
    switch (kind)
    {
    case ForwardPassKind::OpaqueWithClear:
        return "opaque";
    case ForwardPassKind::OpaqueAfterDeferred:
        return "after deferred";
    case ForwardPassKind::Transparent:
        return "transparent";
    }
    return "?";
}

// Logs the pass kind and the list size, so one string such as "forward opaque 2" checks both the
// order of the phases and which list the driver handed over.
void Forward(RenderLoopContext&, const RenderObjectList& objects, ForwardPassKind kind)
{
    s_Phases.push_back(std::string("forward ") + KindName(kind) + " " + std::to_string(objects.size()));
    // The projection has to be sampled while the transparent phase runs, because the driver sets
    // the camera's projection again before it returns.
    if (kind == ForwardPassKind::Transparent)
        s_TransparentProjection = s_Device->GetProjectionMatrix();
    // Leaves the device in a changed state on purpose: the wireframe test can then tell a driver
    // that restores the flag from one that never touched it.
    s_Device->SetWireframe(false);
}
// Stands in for both the deferred and the light pre-pass entry, which share this signature. It
// hands the first opaque object back as a leftover, so the opaque list must not be empty, and the
// forward pass after it then logs a count of 1.
void Deferred(RenderLoopContext&, const RenderObjectList& opaque, RenderObjectList& leftovers, CullResults&,
              DeferredOutputs& outputs)
{
    s_Phases.push_back("deferred " + std::to_string(opaque.size()));
    leftovers.push_back(opaque[0]);
    // Marks the outputs so that IntoDepth can tell whether the driver passed on the same outputs
    // this phase filled.
    outputs.depth = kFakeDepth;
}
void Skybox(RenderLoopContext&)
{
    s_Phases.push_back("skybox");
}
void MotionVectors(RenderLoopContext&, CullResults&)
{
    s_Phases.push_back("motion vectors");
}
void Halos(RenderLoopContext&, CullResults&)
{
    s_Phases.push_back("halos");
}
void ImageEffects(RenderLoop&, bool opaqueOnly)
{
    s_Phases.push_back(opaqueOnly ? "image effects opaque" : "image effects final");
}
// Each flag adds its own suffix to the entry. A trailing " ?" appears when the outputs do not
// carry the depth that Deferred stored, which makes the comparison with the expected list fail.
void IntoDepth(RenderLoopContext&, const DeferredOutputs& outputs, const RenderObjectList& objects, bool skipDepth,
               bool afterDeferred)
{
    s_Phases.push_back("into depth " + std::to_string(objects.size()) + (skipDepth ? " skip" : "") +
                       (afterDeferred ? " after" : "") + (outputs.depth == kFakeDepth ? "" : " ?"));
}

// Sets only element (0, 0), the one the tests read back to tell one projection from another.
Matrix4x4f Scaled(float s)
{
    Matrix4x4f m;
    m.Get(0, 0) = s;
    return m;
}
} // namespace

// Fixture for the driver tests: a small scene with known list sizes, a context with two
// distinguishable projections, and a loop table that stays empty until a test calls FillTable.
class RenderLoopDriverTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        s_Phases.clear();
        s_Device = &m_Device;
        Shader* opaque = MakeShader("Test/Opaque", {{"Geometry", "Opaque"}});
        Shader* transparent = MakeShader("Test/Transparent", {{"Transparent", "Transparent"}});
        SharedMaterialData* a = MakeMaterial(opaque, 1);
        SharedMaterialData* b = MakeMaterial(transparent, 2);
        // The first node has an opaque and a transparent slot, the second only an opaque one. That
        // gives two opaque objects and one transparent object, the counts seen in the expected
        // phase strings.
        AddNodes({TestNode{.slots = {{a, -1}, {b, -1}}}, TestNode{.slots = {{a, -1}}}});
        RenderLoopContext& context = NewContext();
        // Different scales for the two projections, so that element (0, 0) tells which one is set:
        // 2 for the jittered, 3 for the non-jittered.
        context.m_CameraState.projection = Scaled(2.0f);
        context.m_CameraState.nonJitteredProjection = Scaled(3.0f);
    }
    // Leaves the deferred and lightPrePass entries alone. Tests that want them set them
    // themselves, and the others rely on them being absent to get the forward fallback.
    void FillTable()
    {
        RenderLoopPhases& phases = GetRenderLoopPhases();
        phases.forward = &Forward;
        phases.skybox = &Skybox;
        phases.motionVectors = &MotionVectors;
        phases.halos = &Halos;
        phases.imageEffects = &ImageEffects;
        phases.forwardObjectsIntoDepth = &IntoDepth;
    }

    CullResults m_Cull;
};

TEST_F(RenderLoopDriverTest, PhasesRunInTheirFixedOrderForEachPath)
{
    FillTable();
    struct Case
    {
        RenderingPath path;
        bool deferredEntry;
        std::vector<std::string> expected;
    };
    // These five phases follow the opaque part on every path, whether it was drawn forward or
    // deferred.
    const std::vector<std::string> tail = {"skybox", "motion vectors", "halos", "image effects opaque",
                                           "forward transparent 1"};
    // Builds head, then tail, then end. The head is taken by value because it is extended in place
    // and returned; a deferred case has 3 + 5 + 1 = 9 entries.
    auto with = [&](std::vector<std::string> head, std::vector<std::string> end = {})
    {
        head.insert(head.end(), tail.begin(), tail.end());
        head.insert(head.end(), end.begin(), end.end());
        return head;
    };
    // Without its entry a deferred path expects the same list as Forward. With it, the single
    // leftover is drawn forward and then into depth, and one more depth pass closes the frame
    // after the transparent objects.
    const Case cases[] = {
        {RenderingPath::Forward, false, with({"forward opaque 2"})},
        {RenderingPath::VertexLit, false, with({"forward opaque 2"})},
        {RenderingPath::DeferredShading, false, with({"forward opaque 2"})},
        {RenderingPath::DeferredShading, true,
         with({"deferred 2", "forward after deferred 1", "into depth 1 skip after"}, {"into depth 1"})},
        {RenderingPath::LightPrePass, false, with({"forward opaque 2"})},
        {RenderingPath::LightPrePass, true,
         with({"deferred 2", "forward after deferred 1", "into depth 1 skip after"}, {"into depth 1"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(c.path) << " entry " << c.deferredEntry);
        // Both entries are written for every case, so a stub set for an earlier case cannot leak
        // into a later one.
        GetRenderLoopPhases().deferred = c.deferredEntry && c.path == RenderingPath::DeferredShading ? &Deferred : nullptr;
        GetRenderLoopPhases().lightPrePass = c.deferredEntry && c.path == RenderingPath::LightPrePass ? &Deferred : nullptr;
        s_Phases.clear();
        // The first case uses the context from SetUp. Each case releases its context at the end,
        // which sets the loop's pointer to null, so the later cases need a new one.
        if (m_Loop->m_Context == nullptr)
            NewContext();
        DoRenderLoop(*m_Loop, static_cast<int32_t>(c.path), m_Cull, nullptr);
        EXPECT_EQ(s_Phases, c.expected);
        ReleaseRenderLoopContext(*m_Loop);
    }
}

TEST_F(RenderLoopDriverTest, AnEmptyTableDrawsNothingWhileTheListsAreFilled)
{
    // Drops whatever the set-up recorded, so that the empty check below covers the driver's own
    // calls alone.
    m_Device.calls.clear();
    DoRenderLoop(*m_Loop, static_cast<int32_t>(RenderingPath::Forward), m_Cull, nullptr);
    EXPECT_TRUE(m_Device.calls.empty());
    EXPECT_TRUE(s_Phases.empty());
    // Filling the lists does not depend on the table: both are complete even though no phase was
    // there to draw them.
    EXPECT_EQ(m_Loop->m_Context->m_OpaqueObjects.size(), 2u);
    EXPECT_EQ(m_Loop->m_Context->m_TransparentObjects.size(), 1u);
}

TEST_F(RenderLoopDriverTest, DeferredPathsWithoutTheirEntriesDrawForwardWithoutWarnings)
{
    FillTable();
    // Has to exist before the first frame, or a warning logged by that frame would be missed.
    LogCapture capture;
    for (RenderingPath path : {RenderingPath::DeferredShading, RenderingPath::LightPrePass})
    {
        if (m_Loop->m_Context == nullptr)
            NewContext();
        DoRenderLoop(*m_Loop, static_cast<int32_t>(path), m_Cull, nullptr);
        ReleaseRenderLoopContext(*m_Loop);
    }
    EXPECT_TRUE(capture.GetEntries().empty());
    // The log is not cleared between the two paths, so one forward opaque pass from each adds up
    // to 2.
    EXPECT_EQ(std::count(s_Phases.begin(), s_Phases.end(), "forward opaque 2"), 2);
}

TEST_F(RenderLoopDriverTest, WireframeAndTransparentMatricesAreRestored)
{
    FillTable();
    for (bool jittered : {false, true})
    {
        SCOPED_TRACE(jittered);
        if (m_Loop->m_Context == nullptr)
            NewContext();
        // A context made by NewContext in the second round lacks the projections SetUp gave to the
        // first, so they are set again for both rounds.
        m_Loop->m_Context->m_CameraState.projection = Scaled(2.0f);
        m_Loop->m_Context->m_CameraState.nonJitteredProjection = Scaled(3.0f);
        m_Loop->m_Context->m_CameraState.useJitteredProjectionForTransparent = jittered;
        m_Device.SetWireframe(true);
        DoRenderLoop(*m_Loop, static_cast<int32_t>(RenderingPath::Forward), m_Cull, nullptr);
        EXPECT_TRUE(m_Device.GetWireframe()) << "the loops turned it off; the driver puts it back";
        // The value was sampled by the Forward stub during the transparent phase: 2 when
        // transparent objects use the jittered projection, otherwise 3. After the frame the device
        // must hold 2 in both rounds.
        EXPECT_EQ(s_TransparentProjection.Get(0, 0), jittered ? 2.0f : 3.0f);
        EXPECT_EQ(m_Device.GetProjectionMatrix().Get(0, 0), 2.0f) << "the jittered projection afterwards";
        ReleaseRenderLoopContext(*m_Loop);
    }
}

TEST_F(RenderLoopDriverTest, TheContextHoldsTheSharedSceneUntilItsLastReference)
{
    RenderLoopContext* context = m_Loop->m_Context;
    EXPECT_EQ(m_Scene->GetRefCount(), 2) << "the test's and the context's";
    EXPECT_EQ(context->m_Nodes, &m_Scene->queue);
    EXPECT_EQ(context->m_CommandBufferNodes, &m_Scene->loopQueue);
    EXPECT_EQ(context->m_Owner, m_Loop);
    // This reference has to be taken before the loop lets go of its own; otherwise the release
    // below would drop the last one and leave the local pointer dangling.
    RetainRenderLoopContext(*context); // a job's
    ReleaseRenderLoopContext(*m_Loop);
    EXPECT_EQ(m_Loop->m_Context, nullptr);
    EXPECT_EQ(context->GetRefCount(), 1);
    EXPECT_EQ(m_Scene->GetRefCount(), 2) << "the job still reads the scene";
    // Drops the last reference, which also gives up the context's hold on the scene and leaves
    // only the test's. The context pointer must not be used after this.
    ReleaseRenderLoopContextReference(context);
    EXPECT_EQ(m_Scene->GetRefCount(), 1);
}

// Uses no fixture, because the fixture's SetUp would give the loop a context. The driver has to
// log the problem and return instead of reading a null context.
TEST(RenderLoopDriver, WithoutAContextNothingIsDrawn)
{
    RenderLoop* loop = CreateRenderLoop();
    CullResults cull;
    LogCapture capture;
    DoRenderLoop(*loop, 1, cull, nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("without a render-loop context"));
    DeleteRenderLoop(loop);
}

namespace
{
// A loop object of the job tests: the items it draws, and whether it is gone.
class TestLoopObject : public GfxDeviceAsyncCommand::Arg
{
public:
    // The counter belongs to the test and is written by the destructor, so it must outlive the
    // object.
    TestLoopObject(MemLabelId label, int* destroyed) : Arg(label), m_Destroyed(destroyed) {}
    ~TestLoopObject() override { ++*m_Destroyed; }
    int* m_Destroyed;
};

// What the jobs of one run report. perJob gets one entry per DrawJob call in the order the calls
// ran, and the tests join the entries in that order, so a wrong order shows up as well as a
// missing item.
struct JobRecord
{
    std::vector<std::vector<int32_t>> perJob;
    int scratchesDestroyed = 0;
    int resourcesReleased = 0;
    int devicesSet = 0;
};

// Counts its release and its destruction separately, since a scratch gives up its resources in one
// step and is destroyed in another.
class TestScratch : public RenderLoopScratch
{
public:
    TestScratch(RenderLoopContext* context, const RenderJobRange& range, JobRecord& record)
        : RenderLoopScratch(kMemTempJobAlloc, context, range), m_Record(record)
    {
    }
    ~TestScratch() override { ++m_Record.scratchesDestroyed; }
    void ReleaseJobResources() override
    {
        ++m_Record.resourcesReleased;
        // The override must still call the base, which does the real release; the count alone
        // would leave the scratch's resources held.
        RenderLoopScratch::ReleaseJobResources();
    }
    JobRecord& m_Record;
};

// The factory handed to RunRenderLoopJobs. userData is the JobRecord passed next to it, and that
// record must live until the last scratch is destroyed, because the destructor still writes to it.
RenderLoopScratch* MakeScratch(void* userData, RenderLoopContext* context, const RenderJobRange& range)
{
    return QUARN_NEW_ARGS(TestScratch, kMemTempJobAlloc, context, range, *static_cast<JobRecord*>(userData));
}

// The cast holds because these tests always pair this function with MakeScratch. The range is
// half-open: with first 251 and end 502 it draws items 251 to 501.
void DrawJob(GfxDeviceAsyncCommand::ArgScratch& base, GfxDeviceAsyncCommand::Arg&)
{
    auto& scratch = static_cast<TestScratch&>(base);
    scratch.m_Record.devicesSet += scratch.m_Device != nullptr ? 1 : 0;
    std::vector<int32_t> drawn;
    const RenderObjectList& objects = scratch.m_Context->m_OpaqueObjects;
    for (int32_t i = scratch.m_Range.first; i < scratch.m_Range.end; ++i)
        drawn.push_back(static_cast<int32_t>(objects[static_cast<size_t>(i)].nodeIndex));
    scratch.m_Record.perJob.push_back(drawn);
}
} // namespace

TEST_F(RenderLoopTest, RenderJobsDrawTheSameWithOneAndFourJobsAndReleaseEverything)
{
    Shader* shader = MakeShader("Test/Jobs", {{"Geometry", nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    std::vector<TestNode> nodes(1000, TestNode{.slots = {{material, -1}}});
    AddNodes(nodes);
    RenderLoopContext& context = Build();
    ASSERT_EQ(context.m_OpaqueObjects.size(), 1000u);

    std::vector<int32_t> merged[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        m_Device.jobCount = pass == 0 ? 1 : 4;
        SCOPED_TRACE(m_Device.jobCount);
        // A fresh record for each pass keeps the counts of the one-job run out of the four-job
        // run.
        JobRecord record;
        int loopDestroyed = 0;
        auto* loopObject = QUARN_NEW_ARGS(TestLoopObject, kMemTempJobAlloc, kMemTempJobAlloc, &loopDestroyed);
        // A default fence, as no sort job is pending on this list.
        JobFence fence;
        const int32_t jobs =
            RunRenderLoopJobs(m_Device, *loopObject, &context, 1000, GetRenderJobCountFor(m_Device, 1000, false),
                              m_Device.GetMinItemsPerRenderJob(), &MakeScratch, &record, &DrawJob, fence);
        EXPECT_EQ(jobs, m_Device.jobCount);
        ASSERT_EQ(record.perJob.size(), static_cast<size_t>(jobs));
        EXPECT_EQ(record.devicesSet, jobs);
        EXPECT_EQ(record.resourcesReleased, jobs) << "each scratch released once";
        EXPECT_EQ(record.scratchesDestroyed, jobs);
        EXPECT_EQ(context.GetRefCount(), 1) << "the jobs' context references are gone";
        // The run leaves the loop object alive; the caller has to hand it back through the device
        // once, as the next line does.
        EXPECT_EQ(loopDestroyed, 0);
        m_Device.ReleaseAsyncCommandArg(loopObject);
        EXPECT_EQ(loopDestroyed, 1) << "the loop object goes through the device";
        for (const auto& job : record.perJob)
            merged[pass].insert(merged[pass].end(), job.begin(), job.end());
        if (pass == 1)
        {
            // 1000 / 4 + 1 = 251, so the first three jobs draw 251 items each and the last one the
            // remaining 247.
            EXPECT_EQ(record.perJob[0].size(), 251u) << "1000 / 4 + 1 items per job";
        }
    }
    // Equal vectors mean the same items in the same order, so splitting must not reorder the list.
    EXPECT_EQ(merged[0], merged[1]);
    EXPECT_EQ(merged[0].size(), 1000u);
    // jobCount is still 4 from the second pass, so the answer of 1 comes from the grab-pass
    // argument.
    EXPECT_EQ(GetRenderJobCountFor(m_Device, 1000, true), 1) << "a list with a grab pass runs as one job";
}

TEST(RenderLoopJobs, SplitsIntoRangesOfTheMinimumOrMore)
{
    struct Case
    {
        int32_t items;
        int32_t jobs;
        int32_t minimum;
        std::vector<int32_t> ends;
    };
    // The range size is items / jobs + 1, raised to the minimum if smaller, and the last range is
    // cut at the item count. So 512 over 4 gives 129, 129, 129 and 125; 100 items fall below the
    // minimum of 128 and stay in one range; zero jobs count as one; zero items give no range.
    const Case cases[] = {
        {0, 4, 128, {}},
        {100, 4, 128, {100}},
        {128, 1, 128, {128}},
        {1000, 4, 128, {251, 502, 753, 1000}},
        {512, 4, 128, {129, 258, 387, 512}},
        {1000, 0, 128, {1000}},
        {10, 4, 0, {3, 6, 9, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.items << " items, " << c.jobs << " jobs, min " << c.minimum);
        dynamic_array<RenderJobRange> ranges;
        SplitRenderJobs(c.items, c.jobs, c.minimum, ranges);
        std::vector<int32_t> ends;
        int32_t first = 0;
        for (const RenderJobRange& r : ranges)
        {
            // Each range must start where the one before ended, so comparing the ends alone is
            // enough to prove that no item is skipped or drawn twice.
            EXPECT_EQ(r.first, first);
            first = r.end;
            ends.push_back(r.end);
        }
        EXPECT_EQ(ends, c.ends);
    }
}

TEST(RenderLoopWorldTransform, OddNegativeScaleSignAndLODFade)
{
    RecordingGfxDevice device;
    // Clears the flag first, so that the check below can only pass if SetOddNegativeScale raised
    // it.
    device.ClearBuiltinParamsChanged();
    SetOddNegativeScale(device, true);
    EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecWorldTransformParams).w, -1.0f);
    EXPECT_TRUE(device.AreBuiltinParamsChanged());
    SetOddNegativeScale(device, false);
    EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecWorldTransformParams).w, 1.0f);

    ShaderPassContext pass;
    struct Case
    {
        uint8_t mode;
        float sign;
        bool keyword;
    };
    // Mode 3 alone flips the sign, and modes 2 and 3 switch the keyword on. The pass context is
    // shared by the four cases, so its keyword state carries over from one to the next.
    for (const Case c : {Case{0, 1.0f, false}, Case{1, 1.0f, false}, Case{2, 1.0f, true}, Case{3, -1.0f, true}})
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // x is the whole 16-bit fade over 65535, about 0.9414 here. y keeps only the top four
        // bits, 0xF000, about 0.9375. The low bits of 0xF0FF are set so that the two results
        // differ.
        SetLODFadeDirect(device, pass, 0xF0FF, c.mode);
        const Vector4f fade = device.GetBuiltinParamVector(kShaderVecLODFade);
        EXPECT_FLOAT_EQ(fade.x, c.sign * 0xF0FF / 65535.0f);
        EXPECT_FLOAT_EQ(fade.y, c.sign * 0xF000 / 65535.0f);
        EXPECT_EQ(pass.keywords.IsEnabled(24), c.keyword) << "LOD_FADE_CROSSFADE";
    }
}

TEST_F(RenderLoopTest, RenderJobsWaitForTheListsSortJob)
{
    Shader* shader = MakeShader("Test/Fence", {{"Geometry", nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    AddNodes(std::vector<TestNode>(600, TestNode{.slots = {{material, -1}}}));
    RenderLoopContext& context = Build();
    // Started before the sort is scheduled, so that there are workers to run it.
    CreateJobQueue("Job", "Worker", 2);
    // Descending node index gives an order that is easy to check in the drawn output afterwards.
    struct NodeIndexDescending
    {
        bool operator()(const RenderObjectData& a, const RenderObjectData& b) const
        {
            return b.nodeIndex < a.nodeIndex;
        }
    };
    // The sort works in place on the list's own storage, so the list must not be resized or read
    // until this fence has completed.
    JobFence sorted =
        ScheduleSortJob(context.m_OpaqueObjects.data(), context.m_OpaqueObjects.size(), NodeIndexDescending());
    m_Device.jobCount = 4;
    JobRecord record;
    int loopDestroyed = 0;
    auto* loopObject = QUARN_NEW_ARGS(TestLoopObject, kMemTempJobAlloc, kMemTempJobAlloc, &loopDestroyed);
    // The fence goes in here and the test does not wait on it itself; a run that ignored it could
    // draw a list that is still being sorted.
    RunRenderLoopJobs(m_Device, *loopObject, &context, 600, 4, m_Device.GetMinItemsPerRenderJob(), &MakeScratch,
                      &record, &DrawJob, sorted);
    m_Device.ReleaseAsyncCommandArg(loopObject);
    DestroyJobQueue();
    std::vector<int32_t> merged;
    for (const auto& job : record.perJob)
        merged.insert(merged.end(), job.begin(), job.end());
    ASSERT_EQ(merged.size(), 600u);
    EXPECT_EQ(record.perJob.size(), 4u);
    // Walking the joined list backwards must give ascending indices, which means descending order
    // across job borders too, not just within each job.
    EXPECT_TRUE(std::is_sorted(merged.rbegin(), merged.rend())) << "the jobs drew the sorted list";
    EXPECT_EQ(loopDestroyed, 1);
}
