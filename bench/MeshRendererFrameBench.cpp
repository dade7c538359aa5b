// One frame of 10,000 mesh renderers on the null device: each registered in the renderer scene
// (switched on, the whole list in one call), its transform moved, its transform information updated
// by the renderer update manager's jobs, its mesh render node prepared by culling's preparation jobs
// (a camera that sees every renderer) into a node queue, and switched off again in one call;
// against a plain loop doing the same steps over flat arrays: each renderer's entry (its index,
// layer and bounds) appended to a scene array, its position written, its world matrix and bounds
// computed into its entry, a node (matrix, bounds, mesh, material, layer) written for each entry,
// and the entries dropped again. Goal: at most 2 times the plain loop. Runs its repetitions interleaved at random (5 by default), medians
// reported; `--check-goals` times the two by turns and exits 1 when the goal is missed. Both sides'
// bounds are checked once outside the timing.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/FrameBench.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace MeshRendererFrameBench
{
namespace
{
constexpr int kRenderers = 10000;
constexpr double kGoalRatio = 2.0;

Vector3f PositionOf(int i, int frame)
{
    return Vector3f(static_cast<float>(i % 100), static_cast<float>(i / 100), static_cast<float>(frame % 7));
}

struct Frame
{
    GfxDeviceNull device;
    std::vector<Renderer*> renderers;
    std::vector<Transform*> transforms;
    std::unordered_map<const BaseRenderer*, int> indexOf;
    // Preparation jobs take pages for the nodes' materials: the label must be one any thread may free.
    RenderNodeQueue queue{kMemRenderer};
    int frame = 0;
    // The plain loop's renderers, scene entries and nodes.
    struct PlainRenderer
    {
        Vector3f position;
        Matrix4x4f localToWorld;
        AABB bounds;
        int32_t layer = 0;
        int32_t entry = -1;
        bool enabled = false;
    };
    struct PlainEntry
    {
        int32_t renderer;
        int32_t layer;
    };
    struct PlainNode
    {
        Matrix4x4f localToWorld;
        AABB bounds;
        const void* mesh;
        const void* material;
        int32_t layer;
        int32_t renderer;
    };
    std::vector<PlainRenderer> plainRenderers = std::vector<PlainRenderer>(kRenderers);
    std::vector<PlainEntry> plainEntries;
    std::vector<AABB> plainEntryBounds;
    std::vector<PlainNode> plainNodes;
    const void* plainMesh = nullptr;
    // What the plain nodes point at as their material.
    int32_t plainMaterial = 0;
    AABB meshBounds;

    Frame()
    {
        SetGfxDevice(&device);
        Mesh* mesh = Mesh::CreateMesh("Cube");
        const Vector3f corners[3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}};
        mesh->SetVertices(corners, 3);
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, MeshTopology::Triangles);
        mesh->RecalculateBounds();
        meshBounds = mesh->GetBounds();
        plainMesh = mesh;
        plainEntries.reserve(kRenderers);
        plainEntryBounds.reserve(kRenderers);
        plainNodes.reserve(kRenderers);
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject& go = CreateGameObjectWithComponents("Box", true, 0, kComponents);
            go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
            MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
            renderer->SetEnabled(false);
            indexOf[renderer] = static_cast<int>(renderers.size());
            renderers.push_back(renderer);
            transforms.push_back(go.QueryTransform());
        }
    }

    void RunRenderers()
    {
        ++frame;
        Renderer::SetEnabledOfAll(Renderer::EnabledChange{renderers.data(), renderers.size(), true});
        for (int i = 0; i < kRenderers; ++i)
            transforms[i]->SetPosition(PositionOf(i, frame));
        RendererScene& scene = GetRendererScene();
        GetRendererUpdateManagerPtr()->UpdateAll(scene);
        // Every registered renderer is visible in one cull list.
        CullResults results;
        results.AllocateLists(1);
        const size_t count = scene.GetNodeCount();
        results.cullLists[0] = RendererCullList{scene.GetDynamicBounds(), scene.GetDynamicNodes(), count};
        results.AllocateVisibleList(0, count);
        for (size_t i = 0; i < count; ++i)
            results.output.visible[0].indices[i] = static_cast<int32_t>(i);
        results.output.visible[0].size = static_cast<int32_t>(count);
        PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue);
        Renderer::SetEnabledOfAll(Renderer::EnabledChange{renderers.data(), renderers.size(), false});
    }

    void SwitchPlain(int32_t index, bool enabled)
    {
        PlainRenderer& renderer = plainRenderers[index];
        if (renderer.enabled == enabled)
            return;
        renderer.enabled = enabled;
        if (enabled)
        {
            renderer.entry = static_cast<int32_t>(plainEntries.size());
            plainEntries.push_back(PlainEntry{index, renderer.layer});
            plainEntryBounds.push_back(renderer.bounds);
            return;
        }
        // The last entry takes the freed place.
        const int32_t entry = renderer.entry;
        const int32_t last = static_cast<int32_t>(plainEntries.size()) - 1;
        if (entry != last)
        {
            plainEntries[entry] = plainEntries[last];
            plainEntryBounds[entry] = plainEntryBounds[last];
            plainRenderers[plainEntries[entry].renderer].entry = entry;
        }
        plainEntries.pop_back();
        plainEntryBounds.pop_back();
        renderer.entry = -1;
    }

    void RunPlain()
    {
        ++frame;
        for (int i = 0; i < kRenderers; ++i)
            SwitchPlain(i, true);
        for (int i = 0; i < kRenderers; ++i)
            plainRenderers[i].position = PositionOf(i, frame);
        for (PlainRenderer& renderer : plainRenderers)
        {
            renderer.localToWorld.SetTRS(renderer.position, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
            renderer.bounds = TransformAABB(meshBounds, renderer.localToWorld);
            plainEntryBounds[renderer.entry] = renderer.bounds;
        }
        plainNodes.clear();
        for (size_t e = 0; e < plainEntries.size(); ++e)
        {
            const PlainEntry& entry = plainEntries[e];
            plainNodes.push_back(PlainNode{plainRenderers[entry.renderer].localToWorld, plainEntryBounds[e], plainMesh,
                                           &plainMaterial, entry.layer, entry.renderer});
        }
        for (int i = 0; i < kRenderers; ++i)
            SwitchPlain(i, false);
        benchmark::DoNotOptimize(plainNodes.data());
    }

    // One node per renderer, each with its renderer's moved bounds (nodes in the scene's order).
    bool RenderersAgree()
    {
        if (queue.GetNodeCount() != static_cast<size_t>(kRenderers))
            return false;
        std::vector<bool> seen(kRenderers, false);
        for (int n = 0; n < kRenderers; ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            const auto found = indexOf.find(node.renderer);
            if (found == indexOf.end() || seen[found->second])
                return false;
            seen[found->second] = true;
            if (!(node.worldAABB.m_Center == PositionOf(found->second, frame) + meshBounds.m_Center))
                return false;
        }
        return true;
    }

    // One node per renderer, each with its renderer's moved bounds, and no entry left.
    bool PlainAgrees()
    {
        if (plainNodes.size() != static_cast<size_t>(kRenderers) || !plainEntries.empty())
            return false;
        std::vector<bool> seen(kRenderers, false);
        for (const PlainNode& node : plainNodes)
        {
            if (node.renderer < 0 || node.renderer >= kRenderers || seen[node.renderer])
                return false;
            seen[node.renderer] = true;
            if (!(node.bounds.m_Center == PositionOf(node.renderer, frame) + meshBounds.m_Center))
                return false;
        }
        return true;
    }
};

FrameSide RenderersSide()
{
    Frame& frame = TheFrame<Frame>();
    return {[&frame] { frame.RunRenderers(); }, [&frame] { return frame.RenderersAgree(); },
            "a prepared node lacks its renderer's moved bounds"};
}

FrameSide PlainSide()
{
    Frame& frame = TheFrame<Frame>();
    return {[&frame] { frame.RunPlain(); }, [&frame] { return frame.PlainAgrees(); }, "the plain loop left other nodes"};
}

int CheckGoals()
{
    return CheckFrameGoals("mesh renderers: a frame of " + std::to_string(kRenderers) + " / the plain loop", kGoalRatio,
                           RenderersSide(), PlainSide(), 3);
}
} // namespace

void BM_MeshRendererFrame(benchmark::State& state)
{
    MeasureFrames(state, kRenderers, RenderersSide());
}
BENCHMARK(BM_MeshRendererFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainSceneArraysLoop(benchmark::State& state)
{
    MeasureFrames(state, kRenderers, PlainSide());
}
BENCHMARK(BM_PlainSceneArraysLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace MeshRendererFrameBench

int main(int argc, char** argv)
{
    return RunFrameProgram(argc, argv, &MeshRendererFrameBench::CheckGoals);
}
