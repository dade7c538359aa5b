#pragma once
// The kit's update manager: systems and probe sets solved on a worker behind a command queue, the
// worker's update passes fanned out through the host's thread group, the lights and environments
// the solver reads, and the output the solution spaces write through the host's texture updaters.
// Only the host's main thread calls the manager; commands are copied into the worker's buffer and run
// there in order. Flush is the only call that waits for the worker. Formulas and encodings: README.md.
#include "StandIns/LightingKit/LightingKit.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <new>
#include <vector>

class Semaphore;
class Thread;

namespace Geo
{
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;
    friend bool operator==(const GeoGuid&, const GeoGuid&) = default;
    friend bool operator<(const GeoGuid& a, const GeoGuid& b) { return a.A != b.A ? a.A < b.A : a.B < b.B; }
};

// Kit objects live in kit memory: built with GeoNew, destroyed through their (virtual) destructor.
template <class T, class... Args> T* GeoNew(Args&&... args)
{
    void* memory = GeoAlloc(sizeof(T), alignof(T) < 16 ? 16 : alignof(T));
    return memory == nullptr ? nullptr : new (memory) T(static_cast<Args&&>(args)...);
}
template <class T> void GeoDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    GeoFree(object);
}
} // namespace Geo

namespace Enlighten
{
class BaseSystem;
class BaseProbeSet;
class IUpdateManagerWorker;

// Irradiance output kinds of a solution space.
enum IrradianceOutputKind : int32_t
{
    kIrradianceOutputRGB9E5 = 5, // shared-exponent RGB, 4 bytes a texel
    kIrradianceOutputRGBM = 6,   // 8-bit RGBA, the colour over its range in alpha (README.md)
};
// The texture formats an updater answers to.
enum GpuTextureFormat : int32_t
{
    kGpuTextureFormatRGBA8 = 3,
    kGpuTextureFormatRGB9E5 = 11,
};
// The probe output form: 27 floats a probe.
constexpr int32_t kProbeOutputSH9 = 9;
constexpr size_t kProbeOutputFloats = 27;

// One thread's share of an update pass: the processor runs while it answers true (more work) and,
// when a system is named, that system is not finished.
struct ThreadGroupTask
{
    bool (*m_Processor)(void* context);
    void* m_Context;
    BaseSystem* m_System;
};
static_assert(sizeof(ThreadGroupTask) == 24, "a task is three words");

// The host's worker threads.
class IThreadGroup
{
public:
    virtual ~IThreadGroup() = default;
    virtual void CreateThreads() = 0;
    virtual void DestroyThreads() = 0;
    virtual int32_t GetNumThreads() const = 0;
    // Gives thread i the i-th task and returns once every thread finished its task.
    virtual void RunTasks(ThreadGroupTask* tasks) = 0;
};

// Where a solution space writes one output texture.
class IGpuTextureUpdater
{
public:
    virtual ~IGpuTextureUpdater() = default;
    virtual void* GetTextureData() = 0;
    virtual int32_t GetRowPitch() const = 0;
    virtual int32_t GetLockCount() const = 0;
    virtual bool IsReady() const = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual bool IsTextureFormat(int32_t format) const = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};

// 80 bytes, copied by the manager at construction. Fields without a name of the kit's are reserved.
struct UpdateManagerProperties
{
    uint32_t m_Reserved0[2] = {0, 0};
    int32_t m_IrradianceOutputFormat = kIrradianceOutputRGB9E5;
    int32_t m_CubemapOutputFormat = 0;
    int32_t m_OutputFormatByteOrder = 1;
    int32_t m_SolveType = 0; // 1: directional output as well
    int32_t m_Reserved24 = 4;
    int32_t m_Reserved28 = 0;
    int32_t m_StatsProfile = 0;
    IThreadGroup* m_ThreadGroup = nullptr;
    void* m_Limiter = nullptr;
    void* m_ThreadCreationCommand = nullptr;
    uint64_t m_WorkerThreadAffinity = ~0ull;
    int32_t m_InputLightingPrecisionHint = 0;
    bool m_UseEntireProbeSetSolver = false;
    bool m_UseProbeSetLod = false;
};
static_assert(sizeof(UpdateManagerProperties) == 80, "the kit copies 80 bytes");

// 32 bytes the worker applies; a block whose m_Reserved20 is not above 0 is refused.
struct UpdateManagerWorkerProperties
{
    int32_t m_Revision = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_GIFactor = 1.0f;
    float m_Reserved16 = 0.0625f;
    float m_Reserved20 = 1.0f;
    int32_t m_Reserved24 = 0;
    uint8_t m_Flags = 0x3c;
    uint8_t m_Padding[3] = {0, 0, 0};
};
static_assert(sizeof(UpdateManagerWorkerProperties) == 32, "the worker block is 32 bytes");
constexpr uint8_t kWorkerPropertiesStale = 0x40;

// A falloff table: 16 values over the squared distance (i / 15)^2 * range^2, linearly interpolated.
constexpr size_t kFalloffTableSize = 16;

struct DirectionalLight
{
    float m_Direction[3] = {0, 0, -1}; // the way the light travels
    float m_Colour[3] = {1, 1, 1};
};
struct PointLight
{
    float m_Position[3] = {0, 0, 0};
    float m_Colour[3] = {1, 1, 1};
    float m_Range = 10.0f;
    float m_Falloff[kFalloffTableSize] = {};
};
struct Spotlight
{
    PointLight m_Point;
    float m_Direction[3] = {0, 0, -1};
    float m_CosOuter = 0.0f; // cosine of half the cone; no light outside it
};

// A system's materials, copied when set: either one albedo RGB triple per cluster, or the system's albedo
// and emissive buffers (Materials.h), one texel per input texel, which the solver averages per cluster.
// The transparency buffer is reserved; m_Update says the host asks for a solve with them (it marks the
// manager for update itself).
struct SystemAlbedoData
{
    const float* m_ClusterAlbedo = nullptr;
    int32_t m_ClusterCount = 0;
    const void* m_AlbedoBuffer = nullptr;
    const void* m_EmissiveBuffer = nullptr;
    const void* m_TransparencyBuffer = nullptr;
    bool m_Update = false;
};

// A request for a copy of one system's input lighting, run on the worker: every input sample's colour
// (red, green, blue, then alpha 1) into `colours` (4 floats a sample, at most `capacity` samples); the
// system's sample count into `count` (0 when the manager holds no such system). The caller owns both
// and reads them once the worker has run the command (a flush).
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid systemId;
    float* colours = nullptr;
    int32_t capacity = 0;
    int32_t* count = nullptr;
};

// The worker side of the manager: what commands run on.
class IUpdateManagerWorker
{
public:
    virtual ~IUpdateManagerWorker() = default;
    virtual BaseSystem* FindSystem(const Geo::GeoGuid& guid) = 0;
    virtual BaseProbeSet* FindProbeSet(const Geo::GeoGuid& guid) = 0;
    virtual void UpdateDirectionalLight(const Geo::GeoGuid& key, const DirectionalLight& light) = 0;
    virtual void UpdatePointLight(const Geo::GeoGuid& key, const PointLight& light) = 0;
    virtual void UpdateSpotlight(const Geo::GeoGuid& key, const Spotlight& light) = 0;
    virtual void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) = 0;
    virtual void CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info) = 0;
};

// A command copied into the worker's buffer and run there once.
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(IUpdateManagerWorker& worker) const = 0;
};

// Finds the command's target by GUID; absent, the command does nothing.
template <class Target> Target* FindCommandTarget(IUpdateManagerWorker& worker, const Geo::GeoGuid& guid);
template <> inline BaseSystem* FindCommandTarget<BaseSystem>(IUpdateManagerWorker& worker, const Geo::GeoGuid& guid)
{
    return worker.FindSystem(guid);
}
template <> inline BaseProbeSet* FindCommandTarget<BaseProbeSet>(IUpdateManagerWorker& worker, const Geo::GeoGuid& guid)
{
    return worker.FindProbeSet(guid);
}

template <class Target, class Value> class SetParameterCommand : public Command
{
public:
    using Setter = void (*)(Target& target, const Value& value);
    SetParameterCommand(const Geo::GeoGuid& target, Setter setter, const Value& value)
        : m_Target(target), m_Setter(setter), m_Value(value)
    {
    }
    void Execute(IUpdateManagerWorker& worker) const override
    {
        if (Target* target = FindCommandTarget<Target>(worker, m_Target))
            m_Setter(*target, m_Value);
    }

private:
    Geo::GeoGuid m_Target;
    Setter m_Setter;
    Value m_Value;
};

template <class Light> class UpdateLightCommandGeneric : public Command
{
public:
    UpdateLightCommandGeneric(const Geo::GeoGuid& key, const Light& light) : m_Key(key), m_Light(light) {}
    void Execute(IUpdateManagerWorker& worker) const override;

private:
    Geo::GeoGuid m_Key;
    Light m_Light;
};
template <> inline void UpdateLightCommandGeneric<DirectionalLight>::Execute(IUpdateManagerWorker& worker) const
{
    worker.UpdateDirectionalLight(m_Key, m_Light);
}
template <> inline void UpdateLightCommandGeneric<PointLight>::Execute(IUpdateManagerWorker& worker) const
{
    worker.UpdatePointLight(m_Key, m_Light);
}
template <> inline void UpdateLightCommandGeneric<Spotlight>::Execute(IUpdateManagerWorker& worker) const
{
    worker.UpdateSpotlight(m_Key, m_Light);
}

template <class Parameter> class WorkerFunctionParameterCommand : public Command
{
public:
    explicit WorkerFunctionParameterCommand(const Parameter& parameter) : m_Parameter(parameter) {}
    void Execute(IUpdateManagerWorker& worker) const override;

private:
    Parameter m_Parameter;
};
template <>
inline void WorkerFunctionParameterCommand<UpdateManagerWorkerProperties>::Execute(IUpdateManagerWorker& worker) const
{
    worker.SetWorkerProperties(m_Parameter);
}
template <>
inline void WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>::Execute(IUpdateManagerWorker& worker) const
{
    worker.CopyInputLightingBuffer(m_Parameter);
}

// The worker's command buffer: reserved and committed by the main thread, drained by the worker.
class CommandBuffer
{
public:
    ~CommandBuffer();
    // An uncounted command (a flush's fence) does not make the worker busy.
    void* Reserve(size_t size, bool counted);
    void Commit(void* slot);
    // Takes every committed command, in order.
    void TakeAll(std::vector<Command*>& out);
    size_t GetPendingCount() const { return m_Pending.load(); }
    // After the command in that slot ran, before the slot is freed.
    void MarkDone(const void* slot);

private:
    std::mutex m_Mutex;
    std::vector<Command*> m_Committed;
    std::set<const void*> m_Uncounted;
    std::atomic<size_t> m_Pending{0};
};

// What a system solves into, and its output textures.
class CpuSystemSolutionSpace
{
public:
    CpuSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality,
                           int32_t outputKind);
    ~CpuSystemSolutionSpace();
    // Writes the solved texels into the output textures: 1 when written, 0 when nothing was solved
    // since the last call.
    int32_t Update();
    void FinishUpdate() {}
    // Whether the output of that kind holds solved texels.
    bool HasOutput(bool directional) const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    const RadSystemCore* GetCore() const { return m_Core; }
    float* GetIrradiance() { return m_Irradiance; }
    float* GetDirection() { return m_Direction; }
    void MarkSolved() { m_Pending = true; }

private:
    const RadSystemCore* m_Core;
    IGpuTexture* m_Textures[2];
    int32_t m_OutputKind;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float* m_Irradiance = nullptr; // RGB per texel
    float* m_Direction = nullptr;  // dominant direction (xyz) and its share (w) per texel
    bool m_Pending = false;
    bool m_HasOutput[2] = {false, false};
};

class BaseSystem
{
public:
    explicit BaseSystem(const Geo::GeoGuid& guid) : m_Guid(guid) {}
    virtual ~BaseSystem() = default;
    const Geo::GeoGuid& GetId() const { return m_Guid; }
    const Geo::GeoGuid& GetEnvironmentId() const { return m_EnvironmentId; }
    void SetEnvironmentId(const Geo::GeoGuid& id) { m_EnvironmentId = id; }
    virtual void SetAlbedoData(const SystemAlbedoData& data) = 0;
    // The light each input sample receives before the bounce, RGB per sample; null for systems without
    // samples. Written by a solve; read on the worker between passes.
    virtual const float* GetInputLighting() const { return nullptr; }
    virtual int32_t GetInputSampleCount() const { return 0; }

private:
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentId;
};

class CpuSystem : public BaseSystem
{
public:
    CpuSystem(const Geo::GeoGuid& guid, const InputWorkspace* workspace, const void* visibility);
    ~CpuSystem() override;
    void SetAlbedoData(const SystemAlbedoData& data) override;
    // Lets the solution space write its output after a solve; the kit's answer (0: nothing changed).
    virtual int32_t UpdateOutput();

    void SetSolutionSpaces(CpuSystemSolutionSpace* const* spaces, int32_t count);
    CpuSystemSolutionSpace* GetSolutionSpace() const { return m_SolutionSpace.load(); }
    const InputWorkspace* GetInputWorkspace() const { return m_Workspace; }
    // The albedo of cluster i, zero until set.
    const float* GetClusterAlbedo(int32_t cluster) const;
    int32_t GetClusterAlbedoCount() const { return static_cast<int32_t>(m_Albedo.size() / 3); }
    // Per input texel albedo and emission RGB from the buffers last set; null when none were.
    const float* GetTexelAlbedo() const { return m_TexelAlbedo.empty() ? nullptr : m_TexelAlbedo.data(); }
    const float* GetTexelEmission() const { return m_TexelEmission.empty() ? nullptr : m_TexelEmission.data(); }
    size_t GetTexelMaterialCount() const { return m_TexelAlbedo.size() / 3; }
    bool HasInputLightingBuffer() const { return !m_InputLighting.empty(); }
    const float* GetInputLighting() const override { return m_InputLighting.empty() ? nullptr : m_InputLighting.data(); }
    float* GetInputLighting() { return m_InputLighting.empty() ? nullptr : m_InputLighting.data(); }
    int32_t GetInputSampleCount() const override { return static_cast<int32_t>(m_InputLighting.size() / 3); }
    bool IsFinished() const { return m_Finished.load(); }
    void SetFinished(bool finished) { m_Finished.store(finished); }

private:
    const InputWorkspace* m_Workspace;
    // Set by the host while the worker may look for the owner of a released space.
    std::atomic<CpuSystemSolutionSpace*> m_SolutionSpace{nullptr};
    std::vector<float> m_Albedo;
    std::vector<float> m_TexelAlbedo;
    std::vector<float> m_TexelEmission;
    std::vector<float> m_InputLighting; // RGB per input sample, zero until the first solve
    std::atomic<bool> m_Finished{false};
};

class BaseProbeSet
{
public:
    BaseProbeSet(const Geo::GeoGuid& guid, const float* positions, int32_t count, float* output);
    virtual ~BaseProbeSet() = default;
    const Geo::GeoGuid& GetId() const { return m_Guid; }
    const Geo::GeoGuid& GetEnvironmentId() const { return m_EnvironmentId; }
    void SetEnvironmentId(const Geo::GeoGuid& id) { m_EnvironmentId = id; }
    int32_t GetProbeCount() const { return m_Count; }
    const float* GetPosition(int32_t probe) const { return &m_Positions[static_cast<size_t>(probe) * 4]; }
    float* GetOutput(int32_t probe) { return m_Output + static_cast<size_t>(probe) * kProbeOutputFloats; }
    // How many times the output was solved; the host compares it with what it read last.
    int32_t GetUpdateCount() const { return m_UpdateCount.load(std::memory_order_acquire); }
    void CountUpdate() { m_UpdateCount.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<int32_t> m_UpdateCount{0};
    Geo::GeoGuid m_Guid;
    Geo::GeoGuid m_EnvironmentId;
    std::vector<float> m_Positions;
    int32_t m_Count;
    float* m_Output;
};

// The GUID a core names (header bytes 16 to 31, README.md); a system's is also its input workspace's id.
Geo::GeoGuid GetSystemGuid(const RadSystemCore* core);
Geo::GeoGuid GetProbeSetGuid(const RadProbeSetCore* core);
int32_t GetProbeCount(const RadProbeSetCore* core);

class IUpdateManager
{
public:
    virtual ~IUpdateManager() = default;
    virtual void FlushCommands() = 0;
    virtual void StopWorker() = 0;
    virtual void Update() = 0;
    virtual bool IsBusy() const = 0;
    virtual CpuSystem* AllocateSystem(const InputWorkspace* workspace, const void* visibility, int32_t option) = 0;
    virtual CpuSystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const* textures,
                                                                int32_t outputKind) = 0;
    virtual BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t option, const float* positions,
                                           int32_t outputForm, float* output, size_t outputBytes) = 0;
    virtual bool AddSystem(BaseSystem* system) = 0;
    virtual bool AddProbeSet(BaseProbeSet* probeSet) = 0;
    virtual void RemoveSystem(const Geo::GeoGuid& guid, int32_t option) = 0;
    virtual void RemoveProbeSet(const Geo::GeoGuid& guid, int32_t option) = 0;
    virtual bool HasSystem(const Geo::GeoGuid& guid) const = 0;
    virtual bool HasProbeSet(const Geo::GeoGuid& guid) const = 0;
    virtual void ReleaseSystemSolutionSpaces(CpuSystemSolutionSpace* const* spaces, int32_t count) = 0;
    virtual void RemoveLight(const Geo::GeoGuid& key) = 0;
    virtual void SetEnvironmentLightValues(const Geo::GeoGuid& guid, int32_t resolution, const float* values) = 0;
    virtual void ClearEnvironment(const Geo::GeoGuid& guid) = 0;
    virtual void MarkForUpdate() = 0;
    virtual void SetUpdateCount(int32_t count) = 0;
    virtual void PushWorkerProperties(const UpdateManagerWorkerProperties& properties) = 0;
    // Copies the command into the worker's buffer (or runs it here without a worker thread).
    template <class C> void EnqueueCommand(const C& command)
    {
        m_IssuedCommands.fetch_add(1, std::memory_order_relaxed);
        if (void* slot = ReserveCommand(sizeof(C)))
        {
            CommitCommand(new (slot) C(command));
            return;
        }
        command.Execute(GetWorker());
    }
    // The count of commands issued, flushes not counted (the host's tests count its kit calls by them).
    uint64_t GetIssuedCommandCount() const { return m_IssuedCommands.load(std::memory_order_relaxed); }

protected:
    // Null when commands run on the calling thread.
    virtual void* ReserveCommand(size_t size) = 0;
    virtual void CommitCommand(Command* command) = 0;
    virtual IUpdateManagerWorker& GetWorker() = 0;

private:
    std::atomic<uint64_t> m_IssuedCommands{0};
};

// The solver's shared state: lights, environments and worker properties, all owned by the worker.
struct SolverScene;

class BaseUpdateManager : public IUpdateManager, protected IUpdateManagerWorker
{
public:
    explicit BaseUpdateManager(const UpdateManagerProperties& properties);
    ~BaseUpdateManager() override;

    const UpdateManagerProperties& GetProperties() const { return m_Properties; }
    const UpdateManagerWorkerProperties& GetWorkerProperties() const;

    void RemoveSystem(const Geo::GeoGuid& guid, int32_t option) override;
    void RemoveProbeSet(const Geo::GeoGuid& guid, int32_t option) override;
    bool AddSystem(BaseSystem* system) override;
    bool AddProbeSet(BaseProbeSet* probeSet) override;
    bool HasSystem(const Geo::GeoGuid& guid) const override;
    bool HasProbeSet(const Geo::GeoGuid& guid) const override;
    void ReleaseSystemSolutionSpaces(CpuSystemSolutionSpace* const* spaces, int32_t count) override;
    void RemoveLight(const Geo::GeoGuid& key) override;
    void SetEnvironmentLightValues(const Geo::GeoGuid& guid, int32_t resolution, const float* values) override;
    void ClearEnvironment(const Geo::GeoGuid& guid) override;
    void MarkForUpdate() override;
    void SetUpdateCount(int32_t count) override;
    void PushWorkerProperties(const UpdateManagerWorkerProperties& properties) override;
    void Update() override;

    // --- worker side (commands run these) ---
    BaseSystem* FindSystem(const Geo::GeoGuid& guid) override;
    BaseProbeSet* FindProbeSet(const Geo::GeoGuid& guid) override;
    void UpdateDirectionalLight(const Geo::GeoGuid& key, const DirectionalLight& light) override;
    void UpdatePointLight(const Geo::GeoGuid& key, const PointLight& light) override;
    void UpdateSpotlight(const Geo::GeoGuid& key, const Spotlight& light) override;
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) override;
    void CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info) override;
    // One pass over every system and probe set (when the update count allows).
    void RunUpdatePass();
    void AddSystemOnWorker(BaseSystem* system);
    void AddProbeSetOnWorker(BaseProbeSet* probeSet);
    void RemoveSystemOnWorker(const Geo::GeoGuid& guid);
    void RemoveProbeSetOnWorker(const Geo::GeoGuid& guid);
    void ReleaseSolutionSpaceOnWorker(CpuSystemSolutionSpace* space);
    void RemoveLightOnWorker(const Geo::GeoGuid& key);
    void SetEnvironmentOnWorker(const Geo::GeoGuid& guid, int32_t resolution, float* values);
    void SetUpdateCountOnWorker(int32_t count) { m_UpdateCount = count; }
    uint64_t GetPassCount() const { return m_PassCount.load(); }

protected:
    IUpdateManagerWorker& GetWorker() override { return *this; }
    void DestroyEverything();

    UpdateManagerProperties m_Properties;
    UpdateManagerWorkerProperties m_WorkerProperties;

private:
    void SolveSystems();

    SolverScene* m_Scene;
    // The worker's index.
    std::map<Geo::GeoGuid, BaseSystem*> m_Systems;
    std::map<Geo::GeoGuid, BaseProbeSet*> m_ProbeSets;
    // The main thread's view, changed as calls are made.
    std::map<Geo::GeoGuid, int32_t> m_KnownSystems;
    std::map<Geo::GeoGuid, int32_t> m_KnownProbeSets;
    int32_t m_UpdateCount = -1;
    std::atomic<uint64_t> m_PassCount{0};
};

// Solves on the calling thread: every command runs as it is issued.
class CpuUpdateManager : public BaseUpdateManager
{
public:
    explicit CpuUpdateManager(const UpdateManagerProperties& properties) : BaseUpdateManager(properties) {}
    void FlushCommands() override {}
    void StopWorker() override {}
    bool IsBusy() const override { return false; }
    CpuSystem* AllocateSystem(const InputWorkspace* workspace, const void* visibility, int32_t option) override;
    CpuSystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const* textures,
                                                        int32_t outputKind) override;
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t option, const float* positions,
                                   int32_t outputForm, float* output, size_t outputBytes) override;

protected:
    // The system factory; a host subclass returns its own system class.
    virtual CpuSystem* CreateCpuSystem(const Geo::GeoGuid& guid, const InputWorkspace* workspace,
                                       const void* visibility);
    void* ReserveCommand(size_t) override { return nullptr; }
    void CommitCommand(Command*) override {}
};

// Commands run on a kit worker thread, which fans system solves out through the thread group.
class MultithreadCpuUpdateManager : public CpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    ~MultithreadCpuUpdateManager() override;
    void FlushCommands() override;
    void StopWorker() override;
    bool IsBusy() const override;

protected:
    void* ReserveCommand(size_t size) override;
    void CommitCommand(Command* command) override;

private:
    static void* WorkerEntry(void* self);
    void RunWorker();

    CommandBuffer m_Buffer;
    Semaphore* m_Signal;
    Thread* m_Thread;
    bool m_Stopped = false;
};

// The solve of one system and one probe set (Solver.cpp), over the scene's lights and environment.
void SolveSystem(const SolverScene& scene, CpuSystem& system);
void SolveProbeSet(const SolverScene& scene, BaseProbeSet& probeSet);
} // namespace Enlighten
