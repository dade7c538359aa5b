#pragma once
// Helpers of the render-node tests: counted property sheets and materials, the preparation
// functions of the test kinds (mesh and sprite types: job and main thread; the intermediate type is
// left to the defaults), a main-thread oracle that fills each node field by field in visible order,
// and a node's canonical bytes (side data by content, not by address).
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/Tests/TestRenderer.h"

#include <cstdint>
#include <vector>

class Material;
class ShaderPropertySheet;

// A new sheet with one float (count 1: the caller's reference).
ShaderPropertySheet* MakeTestSheet(float value);
Material* MakeTestMaterial(const char* name, int32_t customRenderQueue);
void DestroyTestMaterial(Material* material);
// Marks the material's snapshot stale (a property change).
void TouchTestMaterial(Material& material);

// Registers the test kinds' functions for the mesh and sprite types; the destructor brings the
// defaults back.
class ScopedTestRendererCallbacks
{
public:
    ScopedTestRendererCallbacks();
    ~ScopedTestRendererCallbacks();
};

// The cull lists of a test: node and bounds arrays per list and the visible indices of each.
struct TestCull
{
    std::vector<std::vector<SceneNode>> nodes;
    std::vector<std::vector<AABB>> bounds;
    std::vector<std::vector<int32_t>> visible;
    std::vector<uint8_t> lodMasks;
    std::vector<float> lodFades;
    LODDataRecord lodRecord;
};
// Fills the results' lists from the test cull (the arrays must outlive the results).
void LoadTestCull(TestCull& cull, CullResults& results);

// Each node's canonical bytes: the record with side-data addresses cleared, then the material
// slots (snapshot material ID and queue) and the per-material sheets.
std::vector<std::vector<uint8_t>> CanonicalNodes(const RenderNodeQueue& queue);
// The nodes the preparation must make, filled field by field on the main thread: entries the job
// path keeps in visible order, then the deferred ones in visible order.
void PrepareOracle(const CullResults& results, RenderNodeQueue& queue);
