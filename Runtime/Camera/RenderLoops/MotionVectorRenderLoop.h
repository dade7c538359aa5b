#pragma once
// The motion-vector loop: a camera asking for depth and motion vectors gets its pixels' screen motion
// in a two-channel float texture ("_CameraMotionVectorsTexture"). A full-screen pass of the graphics
// settings' motion-vector shader writes the camera's own motion (each pixel's depth through the previous
// and the current non-jittered view-projection); the opaque objects that moved, force no motion or have
// a "MOTIONVECTORS" pass of their own are drawn over it as render jobs; the current non-jittered
// view-projection is kept for the next frame.
// Threads: preparation on the main thread; the sort and the render jobs read only the loop object.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopJobs.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class CullResults;
class Material;
class SharedMaterialData;

// The node's motion-vector mode (bits 10-11 of its renderer flags).
enum class MotionVectorMode : uint32_t
{
    CameraOnly = 0,
    PerObject = 1,
    ForceNoMotion = 2,
};
constexpr uint32_t kMotionVectorModeMask = 3u;
// Bit 9 of the node's renderer flags: the node carries last frame's vertex positions.
constexpr uint32_t kRendererHasLastPositions = 1u << 9;
MotionVectorMode GetMotionVectorMode(uint32_t rendererFlags);

// The graphics format the motion texture is made in (two 16-bit floats).
constexpr int32_t kMotionVectorsFormat = 46;
// Records per render job at least.
constexpr int32_t kMotionVectorMinRecordsPerJob = 128;
// The camera pass's material passes: the camera's depth buffer, or the motion texture's own.
constexpr int32_t kCameraMotionPass = 1;
constexpr int32_t kCameraMotionOwnDepthPass = 2;
constexpr int32_t kMotionVectorShaderMinimumPasses = 3;

// One camera render's matrices: the previous view-projection and the current non-jittered one.
struct CameraMotionMatrices
{
    Matrix4x4f previousVP;
    Matrix4x4f nonJitteredVP;
};

// The motion-vector shader of the graphics settings is enabled, exists and runs here, and the device
// renders to the motion texture's format.
bool MotionVectorsSupported();
// The device projection (the device's clip space) of the camera's non-jittered projection, times its
// world-to-camera matrix.
Matrix4x4f ComputeNonJitteredViewProjection(const Camera& camera);
void ComputeMotionMatrices(const Camera& camera, CameraMotionMatrices& matrices);
// The current non-jittered view-projection becomes the camera's current one, which the render manager
// makes the previous one at the next frame's start.
void StoreMotionMatrices(Camera& camera, const CameraMotionMatrices& matrices);

// True when the object, with its node's flags, draws in the loop: never in camera-only mode; a static
// object (no last-frame positions, current and previous world matrices equal within 1e-5 per element)
// only when it forces no motion or its shader has its own motion-vector pass.
bool ObjectDrawsMotion(const RenderNode& node, bool hasOwnMotionPass);

// One run of the loop (allocated from the temporary job allocator, released through the device).
class MotionVectorRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    MotionVectorRenderLoop(RenderLoopContext& context, SharedMaterialData* materialData);
    ~MotionVectorRenderLoop() override;

    RenderLoopContext* m_Context; // not referenced: the scratches hold the references
    RenderObjectList m_Objects;
    dynamic_array<MotionVectorRecord> m_Records;
    SharedMaterialData* m_MaterialData; // one reference held
    float m_DepthBias = 0.0f;
    RenderLoopSortContext m_SortContext;
};

// The records of the objects that draw, in object order, with the camera's matrices.
void BuildMotionVectorRecords(MotionVectorRenderLoop& loop, const Shader& motionShader, ShaderPass& motionPass,
                              int32_t motionPassIndex, const CameraMotionMatrices& matrices);

// The driver's entry: nothing unless the camera asks for depth and motion vectors, the loop is
// supported and the shader's active sub-shader has three passes with a "MOTIONVECTORS" one.
void RenderMotionVectors(RenderLoopContext& context, CullResults& cullResults);
// Fills the motion-vector entry of the driver's phase table.
void InstallMotionVectorRenderLoop();
// The depth bias objects are drawn with follows the build setting "enableDynamicBatching" (on until
// the build settings load).
void SetMotionVectorDynamicBatching(bool enabled);
// The cached material of the motion-vector shader goes.
void ReleaseMotionVectorMaterial();
// The engine's clean-up: the material is forgotten (the object registry destroys it with the rest).
void ForgetMotionVectorMaterial();
