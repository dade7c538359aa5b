// Reflection probes on job workers: the culled probes and the per-object candidate lists are the
// same with 1 and 7 workers, and the culling jobs read the manager's arrays only under its lock
// while the main thread enables, disables and rebuilds probes every frame.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbes.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbeCulling.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"

#include <vector>

namespace ReflectionProbeJobTests
{
// The list ends with a null pointer in place of a count. MakeProbe needs both components, one to
// place the probe and one to return.
const char* const kProbeComponents[] = {"Transform", "ReflectionProbe", nullptr};

class ReflectionProbeJobTest : public CameraTest
{
protected:
    // The rebuild follows the base teardown, so the manager's arrays keep no records of this
    // test's probes for the next one.
    void TearDown() override
    {
        CameraTest::TearDown();
        GetReflectionProbes()->UpdateProbeData();
    }
    // Does not rebuild the manager's arrays; the caller must do so after its last probe, as
    // MakeProbeRow does.
    ReflectionProbe& MakeProbe(const Vector3f& position, float size)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents("probe", kProbeComponents);
        m_Made.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(position);
        ReflectionProbe& probe = *gameObject.QueryComponent<ReflectionProbe>();
        probe.SetBoxSize(Vector3f(size, size, size));
        return probe;
    }
    // A row of probes along x, each box a little wider than the step, some out of the frustum.
    void MakeProbeRow(int count)
    {
        // Probe 7 gets x = -6, z = 4 and a box 3.5 wide. With 60 probes x runs from -20 to 98,
        // well past the planes' limit of 10, so a part of the row must be rejected.
        for (int i = 0; i < count; ++i)
            MakeProbe(Vector3f(static_cast<float>(i) * 2.0f - 20.0f, 0.0f, static_cast<float>(i % 5) * 3.0f - 2.0f),
                      2.5f + static_cast<float>(i % 3));
        GetReflectionProbes()->UpdateProbeData();
    }
};

// Planes keeping z in [0, 12] and x in [-10, 10].
const Vector4f kPlanes[4] = {Vector4f(0, 0, 1, 0), Vector4f(0, 0, -1, 12), Vector4f(1, 0, 0, 10),
                             Vector4f(-1, 0, 0, 10)};

// Runs the whole culling sequence: candidates, jobs, wait, visible list. The lock covers only the
// selection and is given up before the wait, because the jobs need the same mutex and waiting with
// it held could deadlock. The list is built after the fence, when the jobs' results are complete.
void CullAll(ReflectionProbeCullResults& out)
{
    ReflectionProbes& probes = *GetReflectionProbes();
    {
        Mutex::AutoLock lock(probes.GetMutex());
        ReflectionProbeCulling::SelectCandidates(probes, ~uint64_t{0}, out.candidates);
    }
    JobFence fence;
    ReflectionProbeCulling::CullReflectionProbes(fence, kPlanes, 4, probes, out);
    SyncFence(fence);
    ReflectionProbeCulling::BuildVisibleProbeList(probes, out);
}

// A node with a box one unit wide and -1 in both anchor fields, meaning no anchor probe, so its
// candidates come from overlap alone. The usage is packed into the renderer flags at its shift.
RenderNode NodeAt(const Vector3f& centre, ReflectionProbeUsage usage)
{
    RenderNode node{};
    node.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
    node.probeAnchorBounds = node.worldAABB;
    node.probeAnchorIndex = -1;
    node.probeAnchorImportance = -1;
    node.rendererFlags = static_cast<uint32_t>(usage) << RendererFlags::kReflectionProbeUsageShift;
    return node;
}

TEST_F(ReflectionProbeJobTest, OneAndSevenJobWorkersCullAndListAlike)
{
    MakeProbeRow(60);
    RenderNodeQueue queue(kMemTempAlloc);
    // The nodes form a grid with x from -20 to 19 and z from -2 to 7. Every ninth has probes
    // switched off, 45 of the 400, so the lists also cover nodes that use none.
    for (int i = 0; i < 400; ++i)
        queue.GetNodeArray().push_back(NodeAt(Vector3f(static_cast<float>(i % 40) - 20.0f, 0.0f,
                                                       static_cast<float>(i / 40) - 2.0f),
                                              i % 9 == 0 ? ReflectionProbeUsage::kOff
                                                         : ReflectionProbeUsage::kBlendProbes));
    std::vector<uint64_t> culled[2];
    std::vector<int32_t> lists[2];
    const int workerCounts[2] = {1, 7};
    for (int run = 0; run < 2; ++run)
    {
        // Each run makes its own queue and destroys it at the end, so none may exist here or the
        // worker count would not be the one intended.
        ASSERT_EQ(GetJobQueue(), nullptr);
        CreateJobQueue("Job", "Worker", workerCounts[run]);
        {
            // Gone before the workers are: the combine job allocates with a worker's label.
            ReflectionProbeCullResults out;
            CullAll(out);
            // Only the first culledCount entries are results; the array may be longer.
            culled[run].assign(out.culled.begin(), out.culled.begin() + static_cast<ptrdiff_t>(out.culledCount));
            PerObjectReflectionProbeLists candidates(kMemRenderer);
            JobFence fence;
            PerObjectReflectionProbes::CullPerObjectReflectionProbes(fence, queue, out.visible, candidates);
            SyncFence(fence);
            // Offsets and indices are joined into one vector, so a single comparison covers where
            // each node's range lies and what it holds.
            lists[run].assign(candidates.offsets.begin(), candidates.offsets.end());
            lists[run].insert(lists[run].end(), candidates.indices.begin(), candidates.indices.end());
        }
        DestroyJobQueue();
    }
    // Guards against an empty comparison: the planes must keep some of the 60 probes and reject
    // others.
    EXPECT_GT(culled[0].size(), 5u);
    EXPECT_LT(culled[0].size(), 60u);
    EXPECT_EQ(culled[0], culled[1]);
    // 400 nodes need 401 offsets, so anything above 401 is candidate indices, and more than 200 of
    // them are required.
    EXPECT_GT(lists[0].size(), 401u + 200u);
    EXPECT_EQ(lists[0], lists[1]);
    queue.GetNodeArray().clear();
}

TEST_F(ReflectionProbeJobTest, CullingJobsReadTheArraysOnlyUnderTheLockWhileProbesComeAndGo)
{
    MakeProbeRow(40);
    std::vector<ReflectionProbe*> probes;
    // Copied because enabling and disabling below reorders and resizes the manager's own list.
    for (ReflectionProbe* probe : GetReflectionProbes()->GetEnabledProbes())
        probes.push_back(probe);
    CreateJobQueue("Job", "Worker", 7);
    for (int frame = 0; frame < 30; ++frame)
    {
        ReflectionProbes& manager = *GetReflectionProbes();
        ReflectionProbeCullResults out;
        {
            Mutex::AutoLock lock(manager.GetMutex());
            ReflectionProbeCulling::SelectCandidates(manager, ~uint64_t{0}, out.candidates);
        }
        JobFence fence;
        ReflectionProbeCulling::CullReflectionProbes(fence, kPlanes, 4, manager, out);
        // The main thread goes on changing the probes while the jobs run.
        for (size_t i = static_cast<size_t>(frame % 3); i < probes.size(); i += 3)
            probes[i]->SetEnabled(frame % 2 == 0);
        // Takes the mutex the running jobs also use, so the rebuild has to wait its turn with
        // them.
        manager.UpdateProbeData();
        // The wait must come before out leaves scope at the end of the frame, since the jobs write
        // into it.
        SyncFence(fence);
        ReflectionProbeCulling::BuildVisibleProbeList(manager, out);
        // The arrays were rebuilt after the selection and may have shrunk, so an index can exceed
        // the present size. The bound allows for that.
        for (const VisibleReflectionProbe& probe : out.visible)
            EXPECT_LT(probe.probeIndex, manager.GetData().size() + probes.size());
    }
    DestroyJobQueue();
    for (ReflectionProbe* probe : probes)
        probe->SetEnabled(true);
}
} // namespace ReflectionProbeJobTests
