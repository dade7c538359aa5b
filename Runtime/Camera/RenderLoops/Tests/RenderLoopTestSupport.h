#pragma once
// Helpers of the render-loop tests: shaders with sub-shaders of chosen queue and "RenderType"
// tags, material snapshots, render nodes written straight into a shared renderer scene, and a
// fixture with a recording device and a render loop whose context sits on that scene.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class Shader;
class SharedMaterialData;

// One sub-shader: its queue text (null: none) and "RenderType" value (null: none).
struct TestSubShader
{
    const char* queue = nullptr;
    const char* renderType = nullptr;
};

struct TestSlot
{
    SharedMaterialData* material = nullptr;
    int32_t customQueue = -1;
};

// A render node of a test: only what the render objects read.
struct TestNode
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    uint32_t sortingKey = 0;
    uint32_t sortingGroup = kNoSortingGroup;
    float fudge = 0.0f;
    int16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0;
    uint32_t meshWord = 0;
    uint32_t customPropertiesFlags = 0;
    uint32_t nodeValue = 0;
    std::vector<TestSlot> slots;
};

// A recording device whose job-count answer the test sets.
class JobCountDevice : public RecordingGfxDevice
{
public:
    int32_t GetRenderJobCount(int32_t) const override { return jobCount; }
    int32_t jobCount = 1;
};

class RenderLoopTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Shader* MakeShader(const char* name, std::vector<TestSubShader> subShaders);
    // A snapshot of a material of the shader (one reference, the test's); instanceID is its material's.
    SharedMaterialData* MakeMaterial(Shader* shader, int32_t instanceID, bool instancing = false);
    // Appends the nodes to the scene's queue as visible nodes (the material slots take references).
    void AddNodes(const std::vector<TestNode>& nodes, uint32_t extraNodes = 0);
    // A new context on the scene with a perspective camera at the origin looking down -z.
    RenderLoopContext& NewContext();
    // Fills the context's lists from the scene, as the driver does.
    RenderLoopContext& Build(const Shader* replacement = nullptr, int32_t tag = 0);

    JobCountDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    SharedRendererScene* m_Scene = nullptr;
    RenderLoop* m_Loop = nullptr;
    RenderLoopPhases m_SavedPhases;
    std::vector<Shader*> m_Shaders;
    std::vector<SharedMaterialData*> m_Materials;
    std::vector<std::vector<RenderNodeMaterial>> m_Slots;
};
