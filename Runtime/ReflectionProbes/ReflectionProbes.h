#pragma once
// ReflectionProbes: the engine's one registry of enabled reflection probes, the texture each offers,
// and two parallel arrays describing every enabled cube probe (its bounds, and what the render loops
// sample), with the default reflection, all rebuilt under one mutex so that culling jobs on worker
// threads never read them half written. Made and unmade with the reflection-probe class (with the
// anchor manager, ReflectionProbeAnchorManager.h).
//
// Threads: main thread, except the arrays, which jobs read with the mutex held.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/ReflectionProbes/ReflectionProbeRecord.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>
#include <deque>

class ReflectionProbe;
class RenderTexture;
class Texture;

// A probe's box: centre = position + box offset (not rotated), extents = |box size| / 2.
using ReflectionProbeBounds = AABB;

// What the render loops know of one enabled cube probe; same index as its bounds record.
struct ReflectionProbeData
{
    int32_t textureID = 0; // the GPU texture, or the built-in black cube's
    Vector4f hdr{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f boxOffset{0.0f, 0.0f, 0.0f};
    float blendDistance = 0.0f;
    Matrix4x4f probeMatrix; // local to world without scale
    int16_t importance = 0;
    int32_t textureInstanceID = 0;
    uint8_t boxProjection = 0;
    uint8_t anchored = 0;
    int32_t probeInstanceID = 0;
    uint64_t sceneCullingMask = 0;
    uint32_t cullingMask = 0;
};

// Both slots of the default reflection and blend factor 0: what a renderer without probes samples.
using ReflectionProbeDefaultData = ReflectionProbeRecord;

// The steps of a realtime probe's render.
enum class ReflectionProbeCommandKind : int32_t
{
    kRenderFaces = 0,
    kConvolveFirstLevel = 1,
    kConvolveRestAndFinish = 2,
    kFullRefresh = 3,
};

constexpr uint32_t kAllCubeFaces = 63;

struct ReflectionProbeCommand
{
    ReflectionProbe* probe = nullptr;
    uint32_t faceMask = kAllCubeFaces;
    ReflectionProbeCommandKind kind = ReflectionProbeCommandKind::kRenderFaces;
};

// A pooled pair of cube targets a realtime render draws into, reused by probes of the same key.
struct ReflectionProbeRenderData
{
    Hash128 key;
    bool available = true;
    RenderTexture* target = nullptr;
    RenderTexture* partner = nullptr;
    bool ownsTextures = true;
};

class ReflectionProbes
{
public:
    static constexpr int32_t kMinCubeResolution = 16;
    static constexpr int32_t kMaxCubeResolution = 2048;
    // The hide flags of what realtime renders make: the probe camera and the cube targets.
    static constexpr uint32_t kHiddenObjectFlags = 61;

    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    // Stores both, rebuilds the arrays and tells the script side ("CallSetDefaultReflection").
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflection() const { return m_DefaultReflection; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }

    // The enabled probes in the order they were enabled.
    void AddProbe(ReflectionProbe& probe);
    // The last listed probe takes the removed one's place.
    void RemoveProbe(ReflectionProbe& probe);
    const dynamic_array<ReflectionProbe*>& GetEnabledProbes() const { return m_EnabledProbes; }

    // Rebuilds the bounds and data arrays and the default data under the mutex: one record pair per
    // enabled cube probe in list order (card probes get none).
    void UpdateProbeData();
    // Re-points one probe's data record at the texture it offers now (after its realtime texture went).
    void RefreshProbeTexture(ReflectionProbe& probe);

    // Read (and copied) only with the mutex held.
    Mutex& GetMutex() { return m_Mutex; }
    const dynamic_array<ReflectionProbeBounds>& GetBounds() const { return m_Bounds; }
    const dynamic_array<ReflectionProbeData>& GetData() const { return m_Data; }
    const ReflectionProbeDefaultData& GetDefaultData() const { return m_DefaultData; }

    // The HDR decode values of the texture scaled by the default reflection intensity.
    Vector4f GetDefaultHDRDecode(const Texture* texture) const;

    // --- realtime probes (RealtimeReflectionProbes.cpp) ---
    // Once a frame after the cameras: every-frame probes are requested, the arrays rebuilt and the
    // pending commands run (all immediate ones, one time-sliced one). True when a time-sliced render
    // finished.
    bool Update();
    // Queues the probe's render steps by its slicing mode (unless one is pending and force is clear)
    // into targetTexture (0: its own cube); returns the request's frame number.
    int32_t RequestRender(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTexture, bool force);
    // Only for enabled probes; refused with the recursion warning while commands run.
    void ScheduleCommand(ReflectionProbeCommandKind kind, ReflectionProbe& probe, uint32_t faceMask);
    // Every queued command of the probe goes (the others keep their order), and its render data.
    void ForgetProbe(ReflectionProbe& probe);
    // The instance ID of the hidden camera probes render with (0 until the camera layer makes it).
    int32_t GetProbeCameraID() const { return m_ProbeCamera; }
    void SetProbeCameraID(int32_t instanceID) { m_ProbeCamera = instanceID; }
    const dynamic_array<ReflectionProbeCommand>& GetImmediateCommands() const { return m_Immediate; }
    const std::deque<ReflectionProbeCommand>& GetTimeSlicedCommands() const { return m_TimeSliced; }
    bool IsIdle() const { return m_Idle; }
    size_t GetRenderDataCount() const { return m_RenderDataPool.size(); }
    // Makes the cube a realtime render of the probe draws into (16 to 2048 wide, with the warnings).
    static RenderTexture* CreateProbeTexture(const ReflectionProbe& probe);

private:
    ReflectionProbeDefaultData MakeDefaultData() const;
    bool ProcessPendingCommands();
    void Execute(const ReflectionProbeCommand& command);
    void RenderFaces(ReflectionProbe& probe, uint32_t faceMask);
    // The convolution's first level (rest: the levels after it, completing the chain) of the render
    // data's target, when it has mip levels.
    void Convolve(ReflectionProbe& probe, bool rest);
    void Finish(ReflectionProbe& probe);
    ReflectionProbeRenderData* AcquireRenderData(const ReflectionProbe& probe);
    void ReleaseRenderData(ReflectionProbe& probe);

    int32_t m_DefaultReflection = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    dynamic_array<ReflectionProbe*> m_EnabledProbes;
    dynamic_array<ReflectionProbeBounds> m_Bounds;
    dynamic_array<ReflectionProbeData> m_Data;
    ReflectionProbeDefaultData m_DefaultData;
    Mutex m_Mutex;

    int32_t m_ProbeCamera = 0;
    int32_t m_RealtimeProbesSetting = -1;
    bool m_Idle = true;
    dynamic_array<ReflectionProbeRenderData*> m_RenderDataPool;
    dynamic_array<ReflectionProbeCommand> m_Immediate;
    std::deque<ReflectionProbeCommand> m_TimeSliced;
};

// Null before the reflection-probe class starts and after it is cleaned up.
ReflectionProbes* GetReflectionProbes();
void CreateReflectionProbes();
void DestroyReflectionProbes();

// The HDR decode values of a texture (none: the no-texture values) scaled by an intensity.
Vector4f ReflectionProbeHDRDecode(const Texture* texture, float intensity);
// The texture of a reference, or the built-in black cube with fallback set when it does not resolve.
const Texture* ResolveReflectionTexture(int32_t textureInstanceID, bool& fallback);
