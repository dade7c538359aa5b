// The batch build on job workers: one canvas of 3,000 elements (twelve blocks on seven workers) gives
// the same buffers and batch lists on 1 and 7 workers, and 200 frames of renderer changes, each made only after the
// canvas's batch fence, run without a race (also run under ThreadSanitizer). An overlay pass that meets
// a canvas's geometry job still running waits for it before it draws.
#include "Modules/UI/CanvasRender.h"
#include "Modules/UI/Tests/CanvasBatchTestSupport.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using CanvasBatchTests::CanvasBatchTest;

namespace
{
// MakeCanvas lays these out as 60 columns by 50 rows, and Schedule sizes the buffers from the same
// number.
constexpr uint32_t kElements = 3000;

// A copy of what one build left behind. Being held by value, it outlives both the job queue and
// the next build, and the defaulted comparison checks all four arrays element by element.
struct BuildOutput
{
    std::vector<int32_t> batches; // material, first sub-batch and count of each
    // Four numbers for each sub-batch: first index byte, index count, base vertex and vertex
    // count.
    std::vector<uint32_t> ranges;
    std::vector<unsigned char> vertices;
    std::vector<unsigned char> indices;
    friend bool operator==(const BuildOutput&, const BuildOutput&) = default;
};
} // namespace

class CanvasBatchThreadTest : public CanvasBatchTest
{
protected:
    // Also runs when an ASSERT ends a test with a build in flight. The build is waited for before
    // the queue is destroyed, because its jobs still read the fixture's elements and write the
    // batch data.
    void TearDown() override
    {
        if (GetJobQueue() != nullptr)
        {
            WaitForBatchBuild(BatchData());
            DestroyJobQueue();
        }
        CanvasBatchTest::TearDown();
    }

    // Rows of quads that half overlap, two materials and four textures.
    void MakeCanvas()
    {
        const int32_t materials[2] = {MakeMaterialID(), MakeMaterialID()};
        SharedMeshData& quad = MakeMeshData(4, {0, 1, 2, 0, 2, 3});
        elements.reserve(kElements);
        for (uint32_t i = 0; i < kElements; ++i)
        {
            CanvasElement& element = elements.emplace_back(Element(quad, materials[i % 2]));
            // The texture changes every three elements while the material alternates on each one:
            // elements 0 to 2 use texture 1, 3 to 5 use texture 2, and element 12 is back at
            // texture 1.
            element.texture = static_cast<int32_t>(1 + (i / 3) % 4);
            // Squares of side 30 placed 15 apart, so each one overlaps its neighbours. Element 61
            // is in column 1 of row 1 and covers (15, 15) to (45, 45).
            const float x = float(i % 60) * 15.0f, y = float(i / 60) * 15.0f;
            // The order is minimum, negated maximum, maximum, negated minimum. Element 61 gives
            // 15, 15, -45, -45, 45, 45, -15, -15. The bounds set below must describe the same
            // square.
            const float packed[8] = {x, y, -(x + 30), -(y + 30), x + 30, y + 30, -x, -y};
            memcpy(element.packedRect, packed, sizeof(packed));
            element.canvasBounds.m_Min = Vector3f(x, y, 0);
            element.canvasBounds.m_Max = Vector3f(x + 30, y + 30, 0);
            element.transform.Get(0, 3) = x;
            element.transform.Get(1, 3) = y;
        }
    }

    // Only a pointer to the elements is handed over, so the vector must neither grow nor be
    // written from here until the batch fence is done.
    void Schedule()
    {
        // The vertex and index totals follow from the quad mesh: four vertices and six indices per
        // element, 12,000 and 18,000 in all.
        ScheduleBatchBuild(BatchData(), kElements, elements.data(), kElements * 4, kElements * 6,
                           CanvasBatchSettings());
    }

    // Waits for the build before touching its results, so it may be called straight after
    // Schedule.
    BuildOutput Read()
    {
        CanvasBatchData& data = BatchData();
        WaitForBatchBuild(data);
        BuildOutput out;
        for (const CanvasBatch& batch : data.batches)
            out.batches.insert(out.batches.end(), {batch.material, batch.firstSubBatch, batch.subBatchCount});
        // The count of used sub-batches bounds the loop, not the size of the array that holds
        // them.
        for (int32_t i = 0; i < data.subBatchesUsed; ++i)
        {
            const DrawBuffersRange& r = data.subBatches[i].range;
            out.ranges.insert(out.ranges.end(), {r.firstIndexByte, r.indexCount, r.baseVertex, r.vertexCount});
        }
        out.vertices = Bytes(data.geometry->vertexBuffer);
        out.indices = Bytes(data.geometry->indexBuffer);
        return out;
    }

    // Each call has a queue of its own. Read has already waited for the build when the queue is
    // destroyed, so the next call can start with another worker count.
    BuildOutput BuildOn(int workers)
    {
        CreateJobQueue("CanvasBatch", "Worker", workers);
        Schedule();
        BuildOutput out = Read();
        DestroyJobQueue();
        return out;
    }

    std::vector<CanvasElement> elements;
};

TEST_F(CanvasBatchThreadTest, OneAndSevenWorkersGiveTheSameBuffersAndBatches)
{
    MakeCanvas();
    const BuildOutput one = BuildOn(1);
    const BuildOutput seven = BuildOn(7);
    // Two empty outputs would also compare equal, so the comparison below means something only
    // once this holds.
    ASSERT_FALSE(one.batches.empty());
    EXPECT_GT(one.ranges.size(), 4u) << "overlapping rows keep several draws";
    EXPECT_TRUE(one == seven);
}

// Each frame writes elements that the previous frame's jobs were reading. The fence at the top of
// the loop is what separates the two.
TEST_F(CanvasBatchThreadTest, TwoHundredFramesOfChangesEachAfterTheFence)
{
    MakeCanvas();
    CreateJobQueue("CanvasBatch", "Worker", 7);
    BlockRange ranges[kMaxBlockRanges];
    // Makes sure that the canvas really is split among the workers; a single block would leave
    // little for the frames to race on.
    EXPECT_EQ(SplitIntoBlockRangesForWorkers(ranges, kElements, kCanvasBuildMinElementsPerBlock), 12u);
    for (int frame = 0; frame < 200; ++frame)
    {
        CanvasBatchData& data = BatchData();
        SyncFence(data.batchFence); // as every element change does
        ASSERT_TRUE(IsFenceDone(data.batchFence));
        // Frame f changes the elements whose index leaves the remainder f % 7, so each element is
        // written once in seven frames. The reds step through 0, 0.25, 0.5, 0.75 and 1.
        for (uint32_t i = static_cast<uint32_t>(frame) % 7; i < kElements; i += 7)
            elements[i].colour[0] = float(frame % 5) / 4.0f;
        // Nothing waits here: the build runs on into the next frame, whose fence catches it. The
        // last one is caught by Read.
        Schedule();
    }
    const BuildOutput last = Read();
    // Element 4 last changed in frame 193 (193 % 7 == 4): red 193 % 5 / 4 = 0.75.
    const uint32_t stride = GetCanvasVertexStride(CanvasVertexChannel::kAlwaysPresent);
    bool found = false;
    // Adding the stride on the left keeps the test right for a buffer shorter than one vertex,
    // where size minus stride would wrap round.
    for (size_t v = 0; v + stride <= last.vertices.size(); v += stride)
    {
        float x, y;
        memcpy(&x, last.vertices.data() + v, 4);
        memcpy(&y, last.vertices.data() + v + 4, 4);
        // Comparing floats for equality works here, since 61 and 2 are small whole numbers that a
        // float holds exactly.
        if (x == 4 * 15.0f + 1.0f && y == 2.0f) // element 4's second vertex, (1, 2) moved by (60, 0)
        {
            // The position's three floats fill bytes 0 to 11, so byte 12 is red: 0.75 * 255 =
            // 191.25.
            EXPECT_EQ(last.vertices[v + 12], 191); // 0.75 * 255 rounded
            found = true;
        }
    }
    // Without this, a buffer that lacks the vertex would pass with its colour never checked.
    EXPECT_TRUE(found);
}

// The recording device with its canvas geometry jobs held on their workers until the main thread waits
// for them (or the test lets them go): a pass that drew without waiting would meet unfilled buffers.
class HeldGeometryDevice : public RecordingGfxDevice
{
public:
    // The job function is a plain pointer with no object attached, so the real one is kept in a
    // static. It is stored before the base class schedules, as a worker may start HeldFill at
    // once.
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                              uint32_t count) override
    {
        s_Fill = function;
        RecordingGfxDevice::ScheduleGeometryJobs(&HeldFill, instructions, count);
    }
    // The flag goes up before the base class waits. In the other order the main thread would wait
    // for a job that is itself spinning until the flag is set. An empty fence doesn't count as a
    // wait.
    void WaitGeometryJob(GeometryJobFence& fence) override
    {
        if (fence != kNoGeometryJob)
            s_Waited.store(true);
        RecordingGfxDevice::WaitGeometryJob(fence);
    }
    static void HeldFill(GeometryJobData* data)
    {
        while (!s_Waited.load() && !s_LetGo.load())
            std::this_thread::yield();
        s_Fill(data);
        s_Filled.store(true);
    }
    // The flags are static and outlive a test. A release left over from the previous TearDown
    // would let the next test's jobs run straight through.
    static void Reset()
    {
        s_Waited = false;
        s_LetGo = false;
        s_Filled = false;
    }

    static inline GeometryJobFunc s_Fill = nullptr;
    static inline std::atomic<bool> s_Waited{false};
    static inline std::atomic<bool> s_LetGo{false};
    static inline std::atomic<bool> s_Filled{false};
};

class CanvasOverlayWaitTest : public CanvasTests::CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        HeldGeometryDevice::Reset();
        m_PreviousDevice = GetUncheckedGfxDevice();
        ReleaseGeometryJobTasks();
        SetGfxDevice(&m_Device);
        CreateJobQueue("CanvasBatch", "Worker", 2);
    }
    // The jobs are let go first, so that a test which stopped before its overlay pass leaves no
    // worker spinning when the canvases are waited for and the queue is destroyed.
    void TearDown() override
    {
        HeldGeometryDevice::s_LetGo.store(true);
        for (Canvas* canvas : m_Canvases)
            WaitForCanvasJobs(*canvas);
        DestroyJobQueue();
        CanvasTest::TearDown(); // canvases release their buffers through the device
        SetGfxDevice(m_PreviousDevice);
        ReleaseGeometryJobTasks();
    }

    HeldGeometryDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    // The canvases that TearDown waits for; a test has to add the ones it makes.
    std::vector<Canvas*> m_Canvases;
};

TEST_F(CanvasOverlayWaitTest, AnOverlayPassThatMeetsAStillRunningGeometryJobWaitsForIt)
{
    Canvas& canvas = MakeCanvas("Overlay", CanvasRenderMode::ScreenSpaceOverlay);
    m_Canvases.push_back(&canvas);
    Material* material = Material::CreateMaterial("UI");
    Keep(material);
    CanvasRenderer& renderer = MakeRenderer("Quad", &TransformOf(canvas));
    renderer.SetMesh(&MakeMesh(1, 10.0f));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material, 0);
    RunCanvasFrame();
    CanvasBatchData& data = canvas.GetBatchData();
    // If no job were left running, the overlay pass would have nothing to wait for and the checks
    // below would prove nothing.
    ASSERT_NE(data.geometryJob, kNoGeometryJob) << "the frame left the canvas's geometry job running";
    // Reliable whatever the timing: neither flag that releases HeldFill has been set yet.
    EXPECT_FALSE(HeldGeometryDevice::s_Filled.load()) << "held until a pass waits for it";

    GetCanvasManager()->RenderOverlays(0);
    EXPECT_TRUE(HeldGeometryDevice::s_Waited.load()) << "the overlay pass waited for the job";
    EXPECT_TRUE(HeldGeometryDevice::s_Filled.load()) << "and drew after its buffers were filled";
    EXPECT_EQ(data.geometryJob, kNoGeometryJob);
}
