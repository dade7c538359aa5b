#pragma once
// The mip-streaming job: for one batch of renderers it computes the mip each linked texture needs from
// every camera, merges the batches, fits the result into the memory budget by priority and distance,
// and orders the changes. It reads the data and writes only the results and its record's statistics;
// the manager schedules it once a frame on a worker and waits for it before the next update.
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct LODParameters;

// One camera as the job sees it: its LOD parameters, then the streaming mip bias and camera factor.
struct StreamingCamera
{
    int32_t isOrthographic = 0;
    Vector3f position;
    float fieldOfView = 60.0f; // vertical, degrees
    float orthoSize = 5.0f;
    int32_t pixelHeight = 0;
    float mipBias = 0.0f;
    float cameraFactor = 1.0f; // used when above 1

    static StreamingCamera FromLODParameters(const LODParameters& parameters);
};

struct StreamingMemoryStatistics
{
    uint64_t nonStreamingMemory = 0;
    uint64_t budget = 0;
    uint64_t currentMemory = 0;
    uint64_t budgetedMemory = 0;
    uint64_t unbudgetedMemory = 0;
    uint64_t totalMemory = 0; // every texture with all its mips
    uint64_t mipRequests = 0; // issued since the manager was made
};

// The record the manager fills before it schedules the job; the job holds one reference on each
// object and drops both when it ends.
struct TextureStreamingJobData
{
    explicit TextureStreamingJobData(MemLabelId label) : cameras(label) {}

    int32_t batchIndex = 0;
    dynamic_array<StreamingCamera> cameras;
    uint64_t budget = 0;
    uint64_t nonStreamingMemory = 0;
    uint8_t maxReduction = 0;
    uint8_t mipmapLimit = 0;
    TextureStreamingData* data = nullptr;
    TextureStreamingResults* results = nullptr;
    StreamingMemoryStatistics statistics;
};

struct StreamingJob
{
    // The squared screen factor of a camera: (pixel height / 2 / tan(fov / 2))^2, times the camera
    // factor when that is above 1.
    static float CameraFactor(const StreamingCamera& camera);
    // The mip a texture of texelCount texels needs on the renderer for a camera of the factor (0 with
    // the camera inside the bounds); squaredDistance receives the camera's squared distance to them.
    static float ComputeStreamingMip(const StreamingCamera& camera, float cameraFactor, const StreamingRenderer& renderer,
                                     float density, int32_t texelCount, float& squaredDistance);
    // The level a texture starts from before the cameras look at it.
    static uint8_t DefaultMip(const StreamingTexture& texture, uint8_t maxReduction, uint8_t mipmapLimit);

    // Steps of Run, public for the tests: the batch's mips from the cameras, the merge of every batch,
    // the budget, the change list.
    static void UpdateBatch(TextureStreamingJobData& job);
    static void MergeBatches(TextureStreamingJobData& job);
    static void ApplyBudget(TextureStreamingJobData& job);
    static void BuildChangeList(TextureStreamingJobData& job);
    // Every step, then the job's references go. Any job worker.
    static void Run(TextureStreamingJobData* job);
};
