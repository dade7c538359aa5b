/*
 * Calls on a manager become commands: the calling side keeps its own record of known GUIDs and
 * worker properties, while the commands change the systems, probe sets, lights and environments as
 * they run. Update queues one pass, which solves the systems, on a thread group if it has threads,
 * writes their textures and then solves the probe sets. In MultithreadCpuUpdateManager a worker
 * thread runs the commands in the order they were committed, so each sees the effects of those
 * before it. Added systems and probe sets belong to the manager, which deletes them by command or
 * in DestroyEverything.
 */
#include "StandIns/LightingKit/UpdateManager.h"

#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "StandIns/LightingKit/Materials.h"
#include "StandIns/LightingKit/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
// Bounds on what a core may ask for, so damaged data cannot ask for unbounded memory.
constexpr int64_t kMaxOutputTexels = int64_t(1) << 24;
constexpr int32_t kMaxProbes = 1 << 20;
constexpr int32_t kMaxClusterAlbedo = 1 << 20;
// The GUID follows the first 16 bytes of the header in system cores and probe set cores alike.
constexpr size_t kGuidOffset = 16;
constexpr uint8_t kByteMax = 255;

// Copies the two halves one by one, since a byte array gives no promise of the alignment a GeoGuid
// needs.
Geo::GeoGuid ReadGuid(const uint8_t* bytes)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid.A, bytes, sizeof(guid.A));
    std::memcpy(&guid.B, bytes + sizeof(guid.A), sizeof(guid.B));
    return guid;
}

// Returns zeroed memory on a 16-byte boundary, or null when the allocation fails; the caller has
// to check, and to release it with GeoFree.
float* AllocateFloats(size_t count)
{
    float* values = static_cast<float*>(Geo::GeoAlloc(count * sizeof(float), 16));
    if (values != nullptr)
        std::fill(values, values + count, 0.0f);
    return values;
}

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 128 and 1 becomes 255. Values
// outside 0..1 are clamped first.
uint8_t UnitToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * kByteMax + 0.5f);
}

// Commands the manager issues to itself; they reach the manager, not only the worker interface.
class ManagerCommand : public Command
{
public:
    explicit ManagerCommand(BaseUpdateManager* manager) : m_Manager(manager) {}

protected:
    BaseUpdateManager* m_Manager;
};

// Wraps a lambda as a command. The lambda is copied into the command and may run long after the
// caller has returned, so it has to capture by value.
template <class Function> class CallCommand : public ManagerCommand
{
public:
    CallCommand(BaseUpdateManager* manager, Function function) : ManagerCommand(manager), m_Function(function) {}
    void Execute(IUpdateManagerWorker&) const override { m_Function(*m_Manager); }

private:
    Function m_Function;
};
template <class Function> CallCommand<Function> MakeCall(BaseUpdateManager* manager, Function function)
{
    return CallCommand<Function>(manager, function);
}

// Carries an environment to the worker. The values are copied when the command is built, so the
// caller may reuse its array at once.
class EnvironmentCommand : public ManagerCommand
{
public:
    EnvironmentCommand(BaseUpdateManager* manager, const Geo::GeoGuid& guid, int32_t resolution, const float* values)
        : ManagerCommand(manager), m_Guid(guid), m_Resolution(resolution)
    {
        // A resolution of 2 copies 2 * 2 * 6 * 4 = 96 floats. With null values or no resolution
        // m_Values stays empty, which Execute turns into a removal.
        if (values != nullptr && resolution > 0)
            m_Values.assign(values, values + static_cast<size_t>(resolution) * resolution * 6 * kEnvironmentTexelFloats);
    }
    void Execute(IUpdateManagerWorker&) const override
    {
        // Execute is const while SetEnvironmentOnWorker takes a pointer to non-const floats, so it
        // is given a copy.
        std::vector<float> values = m_Values;
        m_Manager->SetEnvironmentOnWorker(m_Guid, m_Values.empty() ? 0 : m_Resolution, values.data());
    }

private:
    Geo::GeoGuid m_Guid;
    int32_t m_Resolution;
    std::vector<float> m_Values;
};

// Signals the semaphore of a waiting FlushCommands call. Commands run in order, so when this one
// runs, those committed before it have finished.
class FenceCommand : public Command
{
public:
    explicit FenceCommand(Semaphore* done) : m_Done(done) {}
    void Execute(IUpdateManagerWorker&) const override { m_Done->Signal(); }

private:
    Semaphore* m_Done;
};

// Shared by the threads of one pass: next hands out the indices into systems, and the scene is
// only read.
struct PassContext
{
    const SolverScene* scene;
    std::vector<CpuSystem*>* systems;
    std::atomic<size_t> next{0};
};

// Solves the next system of the pass; true while systems remain.
bool ProcessNextSystem(void* context)
{
    PassContext& pass = *static_cast<PassContext*>(context);
    // The atomic increment gives every caller a different index, so no system is solved twice.
    // Callers that arrive after the last one get an index past the end and stop.
    const size_t index = pass.next.fetch_add(1);
    if (index >= pass.systems->size())
        return false;
    CpuSystem& system = *(*pass.systems)[index];
    SolveSystem(*pass.scene, system);
    system.UpdateOutput();
    // Set after the output is written, so a finished system has its textures up to date as well.
    system.SetFinished(true);
    // With three systems, the call that took index 0 sees next at 1 or more and the one that took
    // the last index sees 3, which ends its loop. Another thread may take the remaining system
    // first, which the check above covers.
    return pass.next.load() < pass.systems->size();
}
} // namespace

Geo::GeoGuid GetSystemGuid(const RadSystemCore* core)
{
    return core == nullptr ? Geo::GeoGuid() : ReadGuid(core->m_Header + kGuidOffset);
}

Geo::GeoGuid GetProbeSetGuid(const RadProbeSetCore* core)
{
    return core == nullptr ? Geo::GeoGuid() : ReadGuid(core->m_Header + kGuidOffset);
}

// Returns 0 for a null core and -1 for a count above the limit, so callers have to check the sign
// before they use it as a size.
int32_t GetProbeCount(const RadProbeSetCore* core)
{
    if (core == nullptr)
        return 0;
    uint32_t count = 0;
    std::memcpy(&count, core->m_Header, sizeof(count));
    // Compared while still unsigned: a count such as 0xFFFFFFFF would otherwise turn into a small
    // negative number and pass the limit.
    return count > static_cast<uint32_t>(kMaxProbes) ? -1 : static_cast<int32_t>(count);
}

// --- command buffer ---

CommandBuffer::~CommandBuffer()
{
    // Commands that were committed but never taken are still owned by the buffer.
    for (Command* command : m_Committed)
        Geo::GeoDelete(command);
}

// Allocates the memory in which the caller constructs a command. A counted slot is pending from
// here on, before it is even committed, so GetPendingCount never misses a command on its way; an
// uncounted one is remembered by its address instead.
void* CommandBuffer::Reserve(size_t size, bool counted)
{
    void* slot = Geo::GeoAlloc(size, 16);
    if (slot != nullptr && counted)
        m_Pending.fetch_add(1);
    else if (slot != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Uncounted.insert(slot);
    }
    return slot;
}

// Must be called before the command is freed: once the address is free, a new Reserve could get
// the same one, and its entry in m_Uncounted would be mistaken for this command's.
void CommandBuffer::MarkDone(const void* slot)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Uncounted.erase(slot) == 0)
        m_Pending.fetch_sub(1);
}

void CommandBuffer::Commit(void* slot)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Committed.push_back(static_cast<Command*>(slot));
}

// Swapping keeps the lock short, and the commands then run without it, so other threads can go on
// committing. out has to be empty on entry, because what it held is dropped and not deleted.
void CommandBuffer::TakeAll(std::vector<Command*>& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    out.swap(m_Committed);
    m_Committed.clear();
}

// --- systems, solution spaces and probe sets ---

CpuSystemSolutionSpace::CpuSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance,
                                               IGpuTexture* directionality, int32_t outputKind)
    : m_Core(core), m_Textures{irradiance, directionality}, m_OutputKind(outputKind)
{
    // The size was checked by AllocateSystemSolutionSpace before it built this object. A
    // constructor cannot return a failure, so the same function checks afterwards that both arrays
    // were allocated.
    GetOutputSize(core, 0, m_Width, m_Height);
    const size_t texels = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    m_Irradiance = AllocateFloats(texels * 3);
    m_Direction = AllocateFloats(texels * 4);
}

CpuSystemSolutionSpace::~CpuSystemSolutionSpace()
{
    Geo::GeoFree(m_Irradiance);
    Geo::GeoFree(m_Direction);
}

// Encodes the solved values into the textures, irradiance as kind 0 and direction as kind 1.
// Returns 1 if there was something pending and 0 otherwise, even when a texture was missing and
// nothing was written for it.
int32_t CpuSystemSolutionSpace::Update()
{
    if (!m_Pending)
        return 0;
    m_Pending = false;
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        IGpuTextureUpdater* updater = m_Textures[kind] == nullptr ? nullptr : m_Textures[kind]->GetTextureUpdater();
        uint8_t* pixels = updater == nullptr ? nullptr : static_cast<uint8_t*>(updater->GetTextureData());
        // Either texture may be absent; its HasOutput flag then stays as it was and the other one
        // is still written.
        if (pixels == nullptr)
            continue;
        updater->BeginUpdate();
        for (int32_t y = 0; y < m_Height; ++y)
            for (int32_t x = 0; x < m_Width; ++x)
            {
                const size_t texel = static_cast<size_t>(y) * m_Width + x;
                // Rows are stepped by the texture's pitch, which may be larger than the width
                // times 4.
                uint8_t* out = pixels + static_cast<size_t>(y) * updater->GetRowPitch() + static_cast<size_t>(x) * 4;
                uint32_t packed = 0;
                if (kind == 0)
                    packed = m_OutputKind == kIrradianceOutputRGB9E5 ? EncodeRGB9E5(&m_Irradiance[texel * 3])
                                                                     : EncodeRGBM(&m_Irradiance[texel * 3]);
                else
                {
                    const float* d = &m_Direction[texel * 4];
                    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    // The share is the vector's length over its weight: length 0.5 with weight 1
                    // stores 128. A weight of 0 gives 0 instead of a division by zero.
                    const float share = d[3] > 0.0f ? std::min(1.0f, length / d[3]) : 0.0f;
                    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
                    // Maps each component of the unit vector from -1..1 to a byte, so straight up
                    // (0, 0, 1) is stored as 128, 128, 255. A zero vector keeps scale 0 and is
                    // stored as 128 three times.
                    const uint8_t bytes[4] = {UnitToByte(d[0] * scale * 0.5f + 0.5f),
                                              UnitToByte(d[1] * scale * 0.5f + 0.5f),
                                              UnitToByte(d[2] * scale * 0.5f + 0.5f), UnitToByte(share)};
                    std::memcpy(&packed, bytes, sizeof(packed));
                }
                std::memcpy(out, &packed, sizeof(packed));
            }
        updater->EndUpdate();
        m_HasOutput[kind] = true;
    }
    return 1;
}

bool CpuSystemSolutionSpace::HasOutput(bool directional) const
{
    return m_HasOutput[directional ? 1 : 0];
}

CpuSystem::CpuSystem(const Geo::GeoGuid& guid, const InputWorkspace* workspace, const void* /*visibility*/)
    : BaseSystem(guid), m_Workspace(workspace)
{
    // One sample per input texel of the workspace's block 0.
    const DataBlock& block = workspace != nullptr ? workspace->m_Blocks[0] : DataBlock();
    // Integer division ignores an incomplete record at the end, and each whole one gets three
    // floats: 16 texels make 48. Without input data the array stays empty.
    if (block.m_Data != nullptr && block.m_Length > 0)
        m_InputLighting.assign(static_cast<size_t>(block.m_Length) / sizeof(InputTexel) * 3, 0.0f);
}

CpuSystem::~CpuSystem() = default;

// Takes the materials either as one colour per cluster or, when that pointer is null, from the
// texel buffers. Accepting one kind clears the other, so the two are never both in force; refused
// data changes nothing.
void CpuSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    if (data.m_ClusterAlbedo == nullptr)
    {
        // The buffers must hold one texel per input texel; anything else keeps the materials as they were.
        const int32_t texels = GetBufferTexelCount(data.m_AlbedoBuffer);
        if (m_Workspace == nullptr || texels <= 0 || texels != GetBufferTexelCount(data.m_EmissiveBuffer) ||
            static_cast<size_t>(texels) * sizeof(InputTexel) > static_cast<size_t>(std::max(0, m_Workspace->m_Blocks[0].m_Length)))
            return;
        // Read into local arrays and swapped in only on success, so a failed read cannot leave the
        // system with half of the new materials.
        std::vector<float> albedo(static_cast<size_t>(texels) * 3), emission(albedo.size());
        if (!ReadTexelMaterials(data.m_AlbedoBuffer, data.m_EmissiveBuffer, texels, albedo.data(), emission.data()))
            return;
        m_Albedo.clear();
        m_TexelAlbedo.swap(albedo);
        m_TexelEmission.swap(emission);
        return;
    }
    if (data.m_ClusterCount < 0 || data.m_ClusterCount > kMaxClusterAlbedo)
        return;
    m_Albedo.assign(data.m_ClusterAlbedo, data.m_ClusterAlbedo + static_cast<size_t>(data.m_ClusterCount) * 3);
    m_TexelAlbedo.clear();
    m_TexelEmission.clear();
}

// Writes the attached solution space to its textures and reports whether there was anything to
// write. Without a space it returns 0.
int32_t CpuSystem::UpdateOutput()
{
    CpuSystemSolutionSpace* space = GetSolutionSpace();
    if (space == nullptr)
        return 0;
    const int32_t result = space->Update();
    if (result != 0)
        space->FinishUpdate();
    return result;
}

// Only the first space is used, and a null array or a count of 0 detaches the current one. The
// system does not own the space, and the old one is not deleted here.
void CpuSystem::SetSolutionSpaces(CpuSystemSolutionSpace* const* spaces, int32_t count)
{
    m_SolutionSpace.store(spaces != nullptr && count > 0 ? spaces[0] : nullptr);
}

// Returns null for a cluster without an albedo: with one cluster stored, index 1 would need six
// floats where three exist. The sign is tested before the converted index is used.
const float* CpuSystem::GetClusterAlbedo(int32_t cluster) const
{
    const size_t first = static_cast<size_t>(cluster) * 3;
    return cluster >= 0 && first + 3 <= m_Albedo.size() ? &m_Albedo[first] : nullptr;
}

// The positions, four floats per probe, are copied. The output is not, so that array has to stay
// valid for as long as the probe set exists.
BaseProbeSet::BaseProbeSet(const Geo::GeoGuid& guid, const float* positions, int32_t count, float* output)
    : m_Guid(guid), m_Positions(positions, positions + static_cast<size_t>(count) * 4), m_Count(count),
      m_Output(output)
{
}

// --- the managers ---

BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_Scene(Geo::GeoNew<SolverScene>())
{
    m_Scene->directionalOutput = properties.m_SolveType == 1;
}

BaseUpdateManager::~BaseUpdateManager()
{
    DestroyEverything();
    Geo::GeoDelete(m_Scene);
}

// Runs from the destructor, by which time no worker may be using these objects;
// MultithreadCpuUpdateManager stops its thread first. Solution spaces are reached through the
// systems, so one that is not attached to a system is not deleted here.
void BaseUpdateManager::DestroyEverything()
{
    for (auto& [guid, system] : m_Systems)
    {
        CpuSystem* cpu = static_cast<CpuSystem*>(system);
        Geo::GeoDelete(cpu->GetSolutionSpace());
        Geo::GeoDelete(system);
    }
    for (auto& [guid, probeSet] : m_ProbeSets)
        Geo::GeoDelete(probeSet);
    m_Systems.clear();
    m_ProbeSets.clear();
    m_KnownSystems.clear();
    m_KnownProbeSets.clear();
}

const UpdateManagerWorkerProperties& BaseUpdateManager::GetWorkerProperties() const
{
    return m_WorkerProperties;
}

// Registers the GUID at once, so HasSystem is true before the worker has the system. A null system
// or a GUID already known returns false, and the system then stays with the caller. The worker
// casts its systems to CpuSystem, so only that type may be added.
bool BaseUpdateManager::AddSystem(BaseSystem* system)
{
    if (system == nullptr || !m_KnownSystems.emplace(system->GetId(), 0).second)
        return false;
    EnqueueCommand(MakeCall(this, [system](BaseUpdateManager& m) { m.AddSystemOnWorker(system); }));
    return true;
}

bool BaseUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr || !m_KnownProbeSets.emplace(probeSet->GetId(), 0).second)
        return false;
    EnqueueCommand(MakeCall(this, [probeSet](BaseUpdateManager& m) { m.AddProbeSetOnWorker(probeSet); }));
    return true;
}

// The GUID is free again at once. A system added under it right afterwards is in order, because
// the removal stands before the addition in the queue.
void BaseUpdateManager::RemoveSystem(const Geo::GeoGuid& guid, int32_t /*option*/)
{
    if (m_KnownSystems.erase(guid) == 0)
        return;
    EnqueueCommand(MakeCall(this, [guid](BaseUpdateManager& m) { m.RemoveSystemOnWorker(guid); }));
}

void BaseUpdateManager::RemoveProbeSet(const Geo::GeoGuid& guid, int32_t /*option*/)
{
    if (m_KnownProbeSets.erase(guid) == 0)
        return;
    EnqueueCommand(MakeCall(this, [guid](BaseUpdateManager& m) { m.RemoveProbeSetOnWorker(guid); }));
}

bool BaseUpdateManager::HasSystem(const Geo::GeoGuid& guid) const
{
    return m_KnownSystems.count(guid) != 0;
}

bool BaseUpdateManager::HasProbeSet(const Geo::GeoGuid& guid) const
{
    return m_KnownProbeSets.count(guid) != 0;
}

// Deletes the spaces on the worker, after the passes queued before this call; the caller must not
// use them any more. Null entries are skipped.
void BaseUpdateManager::ReleaseSystemSolutionSpaces(CpuSystemSolutionSpace* const* spaces, int32_t count)
{
    for (int32_t i = 0; spaces != nullptr && i < count; ++i)
        if (CpuSystemSolutionSpace* space = spaces[i])
            EnqueueCommand(MakeCall(this, [space](BaseUpdateManager& m) { m.ReleaseSolutionSpaceOnWorker(space); }));
}

void BaseUpdateManager::RemoveLight(const Geo::GeoGuid& key)
{
    EnqueueCommand(MakeCall(this, [key](BaseUpdateManager& m) { m.RemoveLightOnWorker(key); }));
}

void BaseUpdateManager::SetEnvironmentLightValues(const Geo::GeoGuid& guid, int32_t resolution, const float* values)
{
    EnqueueCommand(EnvironmentCommand(this, guid, resolution, values));
}

void BaseUpdateManager::ClearEnvironment(const Geo::GeoGuid& guid)
{
    EnqueueCommand(EnvironmentCommand(this, guid, 0, nullptr));
}

void BaseUpdateManager::MarkForUpdate()
{
    // Probe sets are solved on every pass the update count allows; one more pass is enough.
    EnqueueCommand(MakeCall(this, [](BaseUpdateManager& m) {
        // Lifts the count from 0 only: a positive count already leaves a pass, and a negative one
        // does not run out.
        if (m.m_UpdateCount == 0)
            m.m_UpdateCount = 1;
    }));
}

void BaseUpdateManager::SetUpdateCount(int32_t count)
{
    EnqueueCommand(MakeCall(this, [count](BaseUpdateManager& m) { m.SetUpdateCountOnWorker(count); }));
}

void BaseUpdateManager::PushWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    // Kept on the calling side for GetWorkerProperties, while the solver reads the scene's copy,
    // which changes when the command runs.
    m_WorkerProperties = properties;
    EnqueueCommand(WorkerFunctionParameterCommand<UpdateManagerWorkerProperties>(properties));
}

void BaseUpdateManager::Update()
{
    EnqueueCommand(MakeCall(this, [](BaseUpdateManager& m) { m.RunUpdatePass(); }));
}

BaseSystem* BaseUpdateManager::FindSystem(const Geo::GeoGuid& guid)
{
    const auto found = m_Systems.find(guid);
    return found == m_Systems.end() ? nullptr : found->second;
}

BaseProbeSet* BaseUpdateManager::FindProbeSet(const Geo::GeoGuid& guid)
{
    const auto found = m_ProbeSets.find(guid);
    return found == m_ProbeSets.end() ? nullptr : found->second;
}

void BaseUpdateManager::UpdateDirectionalLight(const Geo::GeoGuid& key, const DirectionalLight& light)
{
    // Clearing the key from all three maps first lets a light change its type: a point light sent
    // again as a spotlight under the same key would otherwise shine twice.
    RemoveLightOnWorker(key);
    m_Scene->directionalLights[key] = light;
}

void BaseUpdateManager::UpdatePointLight(const Geo::GeoGuid& key, const PointLight& light)
{
    RemoveLightOnWorker(key);
    m_Scene->pointLights[key] = light;
}

void BaseUpdateManager::UpdateSpotlight(const Geo::GeoGuid& key, const Spotlight& light)
{
    RemoveLightOnWorker(key);
    m_Scene->spotlights[key] = light;
}

// Reports how many samples the system has, not how many were copied: 16 samples with room for 10
// report 16 and write 10. An unknown system reports 0, and a null colour array asks for the count
// alone.
void BaseUpdateManager::CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info)
{
    const BaseSystem* system = FindSystem(info.systemId);
    const int32_t count = system != nullptr ? system->GetInputSampleCount() : 0;
    if (info.count != nullptr)
        *info.count = count;
    const float* lighting = system != nullptr ? system->GetInputLighting() : nullptr;
    if (lighting == nullptr || info.colours == nullptr)
        return;
    for (int32_t i = 0; i < std::min(count, info.capacity); ++i)
    {
        float* out = info.colours + static_cast<size_t>(i) * 4;
        for (int32_t c = 0; c < 3; ++c)
            out[c] = lighting[static_cast<size_t>(i) * 3 + c];
        out[3] = 1.0f;
    }
}

void BaseUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    // Properties in which this value is not positive are dropped as a whole, and the scene keeps
    // the ones it had.
    if (properties.m_Reserved20 > 0.0f)
        m_Scene->properties = properties;
}

void BaseUpdateManager::AddSystemOnWorker(BaseSystem* system)
{
    m_Systems[system->GetId()] = system;
}

void BaseUpdateManager::AddProbeSetOnWorker(BaseProbeSet* probeSet)
{
    m_ProbeSets[probeSet->GetId()] = probeSet;
}

// Deletes the system but not its solution space, which has to go through
// ReleaseSystemSolutionSpaces. A GUID the worker does not have is ignored.
void BaseUpdateManager::RemoveSystemOnWorker(const Geo::GeoGuid& guid)
{
    const auto found = m_Systems.find(guid);
    if (found == m_Systems.end())
        return;
    BaseSystem* system = found->second;
    m_Systems.erase(found);
    Geo::GeoDelete(system);
}

void BaseUpdateManager::RemoveProbeSetOnWorker(const Geo::GeoGuid& guid)
{
    const auto found = m_ProbeSets.find(guid);
    if (found == m_ProbeSets.end())
        return;
    BaseProbeSet* probeSet = found->second;
    m_ProbeSets.erase(found);
    Geo::GeoDelete(probeSet);
}

// The space is detached from every system that uses it before it is deleted; otherwise the next
// pass would write to freed memory and DestroyEverything would delete it a second time.
void BaseUpdateManager::ReleaseSolutionSpaceOnWorker(CpuSystemSolutionSpace* space)
{
    for (auto& [guid, system] : m_Systems)
    {
        CpuSystem* cpu = static_cast<CpuSystem*>(system);
        if (cpu->GetSolutionSpace() == space)
            cpu->SetSolutionSpaces(nullptr, 0);
    }
    Geo::GeoDelete(space);
}

void BaseUpdateManager::RemoveLightOnWorker(const Geo::GeoGuid& key)
{
    m_Scene->directionalLights.erase(key);
    m_Scene->pointLights.erase(key);
    m_Scene->spotlights.erase(key);
}

void BaseUpdateManager::SetEnvironmentOnWorker(const Geo::GeoGuid& guid, int32_t resolution, float* values)
{
    // A resolution of 0 or less means removal. ClearEnvironment relies on this, and so does an
    // EnvironmentCommand built without values.
    if (resolution <= 0)
    {
        m_Scene->environments.erase(guid);
        return;
    }
    SolverEnvironment& environment = m_Scene->environments[guid];
    environment.resolution = resolution;
    environment.values.assign(values, values + static_cast<size_t>(resolution) * resolution * 6 * kEnvironmentTexelFloats);
}

// A count of 0 skips the pass, a positive one is used up one per pass, and a negative one allows
// passes without end. With a count of 2, the third Update does nothing.
void BaseUpdateManager::RunUpdatePass()
{
    if (m_UpdateCount == 0)
        return;
    if (m_UpdateCount > 0)
        --m_UpdateCount;
    SolveSystems();
    for (auto& [guid, probeSet] : m_ProbeSets)
        SolveProbeSet(*m_Scene, *probeSet);
    // Raised after the solving, so a reader that sees the new number knows the pass has ended.
    m_PassCount.fetch_add(1);
}

// Marks all systems unfinished before the first is solved, so a finished flag seen during the pass
// belongs to this pass.
void BaseUpdateManager::SolveSystems()
{
    std::vector<CpuSystem*> systems;
    for (auto& [guid, system] : m_Systems)
    {
        CpuSystem* cpu = static_cast<CpuSystem*>(system);
        cpu->SetFinished(false);
        systems.push_back(cpu);
    }
    PassContext pass;
    pass.scene = m_Scene;
    pass.systems = &systems;
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    const int32_t threads = group == nullptr ? 0 : group->GetNumThreads();
    if (threads <= 0)
    {
        // Without group threads the calling thread solves the systems one after another; with none
        // to solve, the first call already returns false.
        while (ProcessNextSystem(&pass))
        {
        }
        return;
    }
    // Every thread gets the same task and context, and the shared counter divides the work, so a
    // thread with quick systems simply takes more of them. The tasks point at locals of this
    // function, so RunTasks must not return before they have ended.
    std::vector<ThreadGroupTask> tasks(static_cast<size_t>(threads), ThreadGroupTask{&ProcessNextSystem, &pass, nullptr});
    group->RunTasks(tasks.data());
}

// The GUID comes from the workspace itself, so commands address the system by the id stored in its
// data.
CpuSystem* CpuUpdateManager::AllocateSystem(const InputWorkspace* workspace, const void* visibility, int32_t)
{
    if (workspace == nullptr)
        return nullptr;
    return CreateCpuSystem(ReadGuid(workspace->m_Id), workspace, visibility);
}

CpuSystem* CpuUpdateManager::CreateCpuSystem(const Geo::GeoGuid& guid, const InputWorkspace* workspace,
                                             const void* visibility)
{
    return Geo::GeoNew<CpuSystem>(guid, workspace, visibility);
}

// Returns null for an unknown encoding, a core without a usable size, too many texels or a failed
// allocation. The product is formed in 64 bits, because 65536 x 65536 would overflow 32. The
// texture array itself must not be null, but its entries may be.
CpuSystemSolutionSpace* CpuUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core,
                                                                      IGpuTexture* const* textures, int32_t outputKind)
{
    int32_t width = 0;
    int32_t height = 0;
    if (textures == nullptr || (outputKind != kIrradianceOutputRGB9E5 && outputKind != kIrradianceOutputRGBM) ||
        !GetOutputSize(core, 0, width, height) || width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > kMaxOutputTexels)
        return nullptr;
    CpuSystemSolutionSpace* space =
        Geo::GeoNew<CpuSystemSolutionSpace>(core, textures[0], textures[1], outputKind);
    if (space != nullptr && (space->GetIrradiance() == nullptr || space->GetDirection() == nullptr))
    {
        Geo::GeoDelete(space);
        return nullptr;
    }
    return space;
}

// Checks that the output has room for every probe before one is made: two probes of 27 floats need
// 216 bytes. A count that is too large arrives as -1 and is refused before the conversion to
// size_t could make it huge.
BaseProbeSet* CpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int32_t, const float* positions,
                                                 int32_t outputForm, float* output, size_t outputBytes)
{
    const int32_t count = GetProbeCount(core);
    if (core == nullptr || positions == nullptr || output == nullptr || outputForm != kProbeOutputSH9 || count < 0 ||
        static_cast<size_t>(count) * kProbeOutputFloats * sizeof(float) > outputBytes)
        return nullptr;
    return Geo::GeoNew<BaseProbeSet>(GetProbeSetGuid(core), positions, count, output);
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : CpuUpdateManager(properties), m_Signal(Geo::GeoNew<Semaphore>()), m_Thread(Geo::GeoNew<Thread>())
{
    // The group's threads are created before the worker starts, since the first command may
    // already be a pass that needs them.
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->CreateThreads();
    m_Thread->SetName("EnlightenKit");
    m_Thread->Run(&WorkerEntry, this);
}

// The worker waits on m_Signal, so it has to be gone before the semaphore is deleted. The base
// destructor then frees the systems and probe sets with no other thread running.
MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    StopWorker();
    Geo::GeoDelete(m_Thread);
    Geo::GeoDelete(m_Signal);
}

void* MultithreadCpuUpdateManager::WorkerEntry(void* self)
{
    static_cast<MultithreadCpuUpdateManager*>(self)->RunWorker();
    return nullptr;
}

void MultithreadCpuUpdateManager::RunWorker()
{
    std::vector<Command*> commands;
    while (true)
    {
        // One wake-up may collect several commands while their signals are still counted, so later
        // rounds can find the list empty and simply wait again.
        m_Signal->WaitForSignal();
        m_Buffer.TakeAll(commands);
        // Each command counts as done once it ran, so a flush's fence (never counted) finds every
        // command before it done.
        for (Command* command : commands)
        {
            command->Execute(GetWorker());
            m_Buffer.MarkDone(command);
            Geo::GeoDelete(command);
        }
        commands.clear();
        if (m_Thread->IsQuitSignaled())
            return;
    }
}

// Null once stopped, when no worker is left to run the command; EnqueueCommand then runs it on the
// calling thread.
void* MultithreadCpuUpdateManager::ReserveCommand(size_t size)
{
    return m_Stopped ? nullptr : m_Buffer.Reserve(size, true);
}

// The command goes into the buffer before the signal. The other way round, the worker could wake,
// find nothing and sleep again with the command still waiting.
void MultithreadCpuUpdateManager::CommitCommand(Command* command)
{
    m_Buffer.Commit(command);
    m_Signal->Signal();
}

// Blocks until the commands committed before it have run. It must not be called from within a
// command: the worker would wait for a fence that it has to run itself.
void MultithreadCpuUpdateManager::FlushCommands()
{
    if (m_Stopped)
        return;
    Semaphore done;
    // Reserved as uncounted, so that after the wait IsBusy does not report the fence itself, which
    // the worker may not have marked done yet.
    void* slot = m_Buffer.Reserve(sizeof(FenceCommand), false);
    if (slot == nullptr)
        return;
    CommitCommand(new (slot) FenceCommand(&done));
    done.WaitForSignal();
}

// The order matters: the flush needs a running worker, and the quit flag must be set before the
// signal, or the worker could wake, miss the flag and wait for ever. A second call does nothing.
void MultithreadCpuUpdateManager::StopWorker()
{
    if (m_Stopped)
        return;
    FlushCommands();
    m_Thread->SignalQuit();
    m_Signal->Signal();
    m_Thread->WaitForExit(false);
    // Set only after the thread has ended, because FlushCommands and ReserveCommand give up as
    // soon as it is true. The group's threads go last, since a pass on the worker could still have
    // been using them.
    m_Stopped = true;
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->DestroyThreads();
}

// Includes the command now running, because the count falls only after Execute returns.
bool MultithreadCpuUpdateManager::IsBusy() const
{
    return !m_Stopped && m_Buffer.GetPendingCount() > 0;
}
} // namespace Enlighten
