/*
 * Keeps a list of halo entries and turns those the current camera sees into one triangle strip.
 * Owners add, update and remove entries by handle; each render refreshes positions, culls, copies
 * the survivors into blocks of a temporary allocation and schedules one geometry job per block.
 * Once scheduled, that allocation belongs to the jobs and is released through FreeJobData, while
 * the draw waits on their fence. The single manager is reached through s_Manager, which the static
 * transform callback also uses, so it must be initialised before halos are added or drawn.
 */
#include "Runtime/LensEffects/HaloManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cmath>
#include <cstring>
#include <new>

namespace HaloManagerCpp
{
constexpr int32_t kLinearColorSpace = 1;
// The fraction of a halo's size by which its centre leaves the plane of the rim, which makes the
// disc a shallow cone.
constexpr float kCentreDepthShift = 0.333f;

HaloManager* s_Manager = nullptr;

// A block of at most 64 copied entries with what its job needs of the camera.
struct HaloJobBlock
{
    HaloEntry entries[kHalosPerJobBlock];
    HaloViewSettings view;
    uint32_t count = 0;
    uint32_t vertexCount = 0;
};

// The frame's one allocation: this header, one descriptor per block, then the blocks.
struct alignas(16) HaloJobData
{
    DynamicVBOGeometryJobDescriptor* descriptors = nullptr;
    HaloJobBlock* blocks = nullptr;
    // The blocks handed to jobs, which can be fewer than the blocks allocated.
    uint32_t blockCount = 0;
};

// Jobs and the free callback receive only the descriptor array, so the header has to be found from
// that pointer.
HaloJobData* DataOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return LensJobDataOf<HaloJobData>(descriptors);
}

// The caller passes an upper bound of blocks. The descriptors start right after the aligned
// header, a fixed distance that DataOf and FreeJobData depend on, so the order of the three parts
// must not change.
HaloJobData* AllocateJobData(uint32_t blockCount)
{
    const size_t header = AlignLensJobBytes(sizeof(HaloJobData));
    const size_t descriptorBytes = AlignLensJobBytes(sizeof(DynamicVBOGeometryJobDescriptor) * blockCount);
    void* memory =
        QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, header + descriptorBytes + sizeof(HaloJobBlock) * blockCount, 16);
    auto* data = new (memory) HaloJobData();
    data->descriptors = reinterpret_cast<DynamicVBOGeometryJobDescriptor*>(static_cast<uint8_t*>(memory) + header);
    data->blocks = reinterpret_cast<HaloJobBlock*>(static_cast<uint8_t*>(memory) + header + descriptorBytes);
    // The memory is raw, so each descriptor and block is constructed in place; this also starts
    // every block's count at 0, which the filling loop in RenderHalos relies on.
    for (uint32_t i = 0; i < blockCount; ++i)
    {
        new (&data->descriptors[i]) DynamicVBOGeometryJobDescriptor();
        new (&data->blocks[i]) HaloJobBlock();
    }
    return data;
}

// Releases the whole allocation, header and blocks included. RenderHalos calls it itself when it
// gives up before scheduling; otherwise it goes along with the jobs.
void FreeJobData(DynamicVBOGeometryJobDescriptor* descriptors)
{
    FreeLensJobData<HaloJobData>(descriptors);
}

void HaloGeometryJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    const HaloJobBlock& block = DataOf(descriptors)->blocks[index];
    auto* out = static_cast<HaloVertex*>(descriptors[index].vertexData);
    // Without mapped vertex memory there is nowhere to write, so the block is skipped.
    if (out == nullptr)
        return;
    for (uint32_t i = 0; i < block.count; ++i)
        WriteHaloVertices(block.entries[i], block.view, out + i * kHaloVerticesPerHalo);
}

// Fades a halo to nothing as the camera comes near: full colour from two sizes away, zero at one
// size. Expects z at or below -size, which the culling in RenderHalos ensures; nearer than that
// the factor would drop below 1 and the bytes could wrap.
ColorRGBA32 Faded(ColorRGBA32 color, float z, float size)
{
    if (z <= -2.0f * size)
        return color;
    // k runs from 1 at z = -size to 256 at z = -2 x size, and the shift by 8 divides by 256. With
    // size 1 and z = -1.5, k is 129, so a byte of 200 becomes 100. A size of 0 never reaches this
    // division, as z is then at most 0 and the test above returns.
    const int32_t k = static_cast<int32_t>(std::floor(z * (-255.0f / size) - 255.0f + 0.5f)) + 1;
    auto scale = [k](uint8_t byte) { return static_cast<uint8_t>((static_cast<int32_t>(byte) * k) >> 8); };
    return ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

// Alpha is carried over unconverted, as only the colour channels are gamma encoded.
ColorRGBA32 ToLinear(ColorRGBA32 color)
{
    const ColorRGBAf c = ToColorRGBAf(color);
    return ToColorRGBA32(ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a));
}

// A zero vector gives the z axis instead of a division by zero, for example when the camera sits
// exactly on a halo.
Vector3f Normalized(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 1.0f);
}

// The right and up axes of a frame looking along forward, up taken from the y axis or, when forward
// is parallel to it, from the x axis.
void LookAxes(const Vector3f& forward, Vector3f& right, Vector3f& up)
{
    // Expects a unit forward. Near the y axis the cross product would shrink towards zero and give
    // an unstable right axis, hence the switch to x. For forward (0, 0, 1) the result is right (1,
    // 0, 0) and up (0, 1, 0).
    Vector3f reference(0.0f, 1.0f, 0.0f);
    if (std::fabs(Dot(forward, reference)) > 0.9999f)
        reference = Vector3f(1.0f, 0.0f, 0.0f);
    right = Normalized(Cross(reference, forward));
    up = Cross(forward, right);
}
} // namespace HaloManagerCpp

void WriteHaloVertices(const HaloEntry& halo, const HaloViewSettings& view, HaloVertex* out)
{
    using namespace HaloManagerCpp;
    const float s = halo.size;
    const Vector3f& p = halo.viewPosition;
    // The fade uses the view-space depth in stereo too, so viewPosition must be filled in even
    // when the vertices are built from worldPosition.
    ColorRGBA32 color = Faded(halo.color, p.z, s);
    if (view.linearColor)
        color = ToLinear(color);
    // The eight rim points around the centre, in strip order from the left.
    static const float kRim[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    Vector3f centre;
    Vector3f rim[8];
    if (!view.stereo)
    {
        // The camera looks down negative z, so adding to z brings the centre nearer: size 3 at z =
        // -10 puts it at -9.001.
        centre = Vector3f(p.x, p.y, p.z + kCentreDepthShift * s);
        for (int i = 0; i < 8; ++i)
            rim[i] = Vector3f(p.x + kRim[i][0] * s, p.y + kRim[i][1] * s, p.z);
    }
    else
    {
        // World-space corners do not depend on one eye's view matrix, so the quad is turned
        // towards the camera position by hand.
        const Vector3f& world = halo.worldPosition;
        const Vector3f forward = Normalized(view.cameraPosition - world);
        Vector3f right, up;
        LookAxes(forward, right, up);
        centre = world - forward * (kCentreDepthShift * s);
        for (int i = 0; i < 8; ++i)
            rim[i] = world + right * (kRim[i][0] * s) + up * (kRim[i][1] * s);
    }
    auto put = [&](uint32_t index, const Vector3f& position, float u, float v) {
        out[index].position = position;
        out[index].color = color;
        out[index].u = u;
        out[index].v = v;
    };
    // Centre twice, then each rim point followed by the centre, the first rim point again and the
    // centre twice more: the doubled centres join consecutive halos with degenerate triangles.
    put(0, centre, 0.5f, 0.5f);
    put(1, centre, 0.5f, 0.5f);
    // The visible triangles start at even indices 2 to 16: 2, 3, 4 are rim 0, centre, rim 1, and
    // 16, 17, 18 close the disc with rim 7, centre, rim 0. Those in between use the centre twice
    // and have no area.
    for (int i = 0; i < 8; ++i)
    {
        put(2 + i * 2, rim[i], 0.5f + 0.5f * kRim[i][0], 0.5f + 0.5f * kRim[i][1]);
        put(3 + i * 2, centre, 0.5f, 0.5f);
    }
    put(18, rim[0], 0.0f, 0.5f);
    put(19, centre, 0.5f, 0.5f);
    put(20, centre, 0.5f, 0.5f);
}

HaloManager::HaloManager()
    : LensEffectManager("s_HierarchySystemHaloTransformReplacement%d", &OnTransformsReplaced)
{
}

HaloManager::~HaloManager()
{
    // Transforms are let go through the base class, as in RemoveHalo, while the entries still
    // exist.
    for (HaloEntry& entry : m_Entries)
        SetEntryTransform(entry, nullptr);
}

// Being static, it finds the manager through s_Manager and does nothing while there is none.
void HaloManager::OnTransformsReplaced(const TransformAccess* transforms, size_t count)
{
    HaloManager* manager = HaloManagerCpp::s_Manager;
    if (manager == nullptr)
        return;
    ForEachReplacedLight(transforms, count, [manager](Light& light, Transform& transform) {
        // Handles start at 1, so 0 means the light has no halo.
        if (light.GetHaloHandle() == 0)
            return;
        if (HaloEntry* entry = manager->FindEntry(light.GetHaloHandle()))
            manager->ReplaceEntryTransform(entry->transform, entry->systemIndex, transform);
    });
}

// A linear search. The returned pointer is good only until an entry is added or erased.
HaloEntry* HaloManager::FindEntry(int32_t handle)
{
    for (HaloEntry& entry : m_Entries)
        if (entry.handle == handle)
            return &entry;
    return nullptr;
}

void HaloManager::SetEntryTransform(HaloEntry& entry, Transform* transform)
{
    LensEffectManager::SetEntryTransform(entry.transform, entry.systemIndex, transform);
}

int32_t HaloManager::AddHalo(int32_t systemIndex)
{
    // Runs on every add, so it has to tolerate repeated calls.
    RegisterSystems();
    HaloEntry entry;
    entry.color = ToColorRGBA32(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // Handles rise along the list, which keeps them unique among live entries. After removing the
    // last of 1, 2, 3, the next halo gets 3 again, so an owner must drop its handle on removal.
    entry.handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    entry.systemIndex = systemIndex;
    m_Entries.push_back(entry);
    return entry.handle;
}

void HaloManager::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerBit, Object*,
                             float size)
{
    HaloEntry* entry = FindEntry(handle);
    if (entry == nullptr)
        return;
    SetEntryTransform(*entry, transform);
    entry->color = color;
    entry->size = size;
    entry->layerBit = layerBit;
}

void HaloManager::RemoveHalo(int32_t handle, Object*)
{
    HaloEntry* entry = FindEntry(handle);
    if (entry == nullptr)
        return;
    // Must come before the erase, which moves later entries into this slot.
    SetEntryTransform(*entry, nullptr);
    m_Entries.erase(m_Entries.begin() + (entry - m_Entries.data()));
}

bool HaloManager::HasHalos(const CullResults* results) const
{
    return !m_Entries.empty() && (results == nullptr || results->replacementShader == nullptr);
}

void HaloManager::RenderHalos(const CullResults* results, ShaderPassContext& passContext,
                              const Matrix4x4f& worldToCamera)
{
    using namespace HaloManagerCpp;
    // Cleared first, so that the early returns below report zero halos.
    m_LastDraw = HaloDrawRecord();
    if (!HasHalos(results))
        return;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    Material* material = settings != nullptr ? UpdateMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo),
                                                              kBuiltinShaderMinimumPasses[kBuiltinShaderLightHalo])
                                             : GetMaterial();
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (material == nullptr || camera == nullptr || shader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t cullingMask = camera->GetCullingMask();
    HaloViewSettings view;
    view.stereo = camera->GetStereoEnabled();
    view.linearColor = GetActiveColorSpace() == kLinearColorSpace;
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4Full(worldToCamera, &cameraToWorld);
    view.cameraPosition = cameraToWorld.GetPosition();

    // Rounds up, so 65 entries need 2 blocks. It counts all entries because the number that
    // survives culling is not known yet.
    const uint32_t maxBlocks = static_cast<uint32_t>((m_Entries.size() + kHalosPerJobBlock - 1) / kHalosPerJobBlock);
    HaloJobData* data = AllocateJobData(maxBlocks);
    uint32_t kept = 0;
    for (HaloEntry& entry : m_Entries)
    {
        // An entry without a transform keeps its last world position.
        if (entry.transform != nullptr)
            entry.worldPosition = entry.transform->GetPosition();
        entry.viewPosition = worldToCamera.MultiplyPoint3(entry.worldPosition);
        // Drops halos nearer than one size or behind the camera. At exactly z = -size the fade has
        // already brought every byte to 0, so nothing pops at the limit.
        if (entry.viewPosition.z > -entry.size || (cullingMask & entry.layerBit) == 0)
            continue;
        // A block fills to 64 before the next begins, so only the last can be partly full and the
        // vertices lie in the chunk without gaps.
        HaloJobBlock& block = data->blocks[kept / kHalosPerJobBlock];
        // A copy, so later edits to m_Entries cannot disturb a running job.
        block.entries[block.count++] = entry;
        block.vertexCount += kHaloVerticesPerHalo;
        ++kept;
    }
    if (kept == 0)
    {
        // No job will take the data over, so it is freed here; the same holds when no buffer is
        // available.
        FreeJobData(data->descriptors);
        return;
    }
    // Counted again from the halos kept: 70 entries with 60 kept allocate 2 blocks but schedule 1.
    data->blockCount = (kept + kHalosPerJobBlock - 1) / kHalosPerJobBlock;
    const uint32_t vertexCount = kept * kHaloVerticesPerHalo;
    uint64_t offset = 0;
    const TransientBufferRef buffer =
        BeginDynamicGeometryChunk(device, kGfxBufferTargetVertex, vertexCount, sizeof(HaloVertex), &offset);
    if (buffer.buffer == nullptr)
    {
        FreeJobData(data->descriptors);
        return;
    }
    DynamicVBOChunk chunk;
    chunk.buffer = buffer.buffer;
    chunk.offset = static_cast<uint32_t>(offset);
    chunk.size = vertexCount * sizeof(HaloVertex);
    chunk.kind = kDynamicVBOChunkVertices;
    for (uint32_t i = 0; i < data->blockCount; ++i)
    {
        data->blocks[i].view = view;
        DynamicVBOGeometryJobDescriptor& d = data->descriptors[i];
        d.vertexCount = data->blocks[i].vertexCount;
        d.vertexStride = sizeof(HaloVertex);
        d.indexStride = 2;
    }
    // Reads the block count before scheduling, because afterwards the jobs may already have
    // finished and freed data.
    m_LastDraw = HaloDrawRecord{kept, data->blockCount, vertexCount};
    GeometryJobFence fence = GetGeometryJobTasks().ReserveJobSlot();
    device.ScheduleDynamicVBOGeometryJobs(fence, &HaloGeometryJob, &FreeJobData, data->descriptors, data->blockCount,
                                          &chunk, nullptr);

    // Takes the same stereo flag as the vertices, which are in world space for stereo and in view
    // space otherwise.
    const LensEffectDrawMatrices matrices(device, view.stereo);
    // The jobs are already writing into the chunk, so if the pass cannot be applied the fence is
    // still waited for.
    if (material->ApplyPass(device, shader->GetActiveSubShaderIndex(), 0, passContext))
    {
        DrawBuffersRange range;
        range.topology = GfxPrimitiveType::TriangleStrip;
        // Counted in vertices, so the chunk's byte offset must be a multiple of the vertex size.
        range.firstVertex = chunk.offset / sizeof(HaloVertex);
        range.vertexCount = vertexCount;
        // The empty second chunk makes this a draw without indices, and one range covers all halos
        // because the strip is continuous.
        device.DrawDynamicGeometry(chunk, sizeof(HaloVertex), DynamicVBOChunk(), 0, fence, &range, 1,
                                   DrawUtil::GetLineVertexDeclaration(device, false));
    }
    else
        device.WaitGeometryJob(fence);
}

HaloManager* GetHaloManagerPtr()
{
    return HaloManagerCpp::s_Manager;
}

HaloManager& GetHaloManager()
{
    return *HaloManagerCpp::s_Manager;
}

void InitializeHaloManager()
{
    if (HaloManagerCpp::s_Manager == nullptr)
        HaloManagerCpp::s_Manager = QUARN_NEW(HaloManager, kMemRenderer);
}

void CleanupHaloManager()
{
    QUARN_DELETE(HaloManagerCpp::s_Manager, kMemRenderer);
    // Cleared so that GetHaloManagerPtr reports no manager and a late transform callback returns
    // at once.
    HaloManagerCpp::s_Manager = nullptr;
}
