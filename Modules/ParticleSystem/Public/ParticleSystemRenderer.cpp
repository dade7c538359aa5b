/*
 * Holds the settings a particle system is drawn with, loads them from current and older data, and
 * keeps the list of meshes that can really be used. The constructor and Reset fill in defaults,
 * Transfer replaces them with stored values, and AwakeFromLoad then resolves the meshes and writes
 * the mask property. Mesh references and usable meshes are separate: the second list is rebuilt
 * from the first, and its entries register this renderer with the mesh so that a deleted mesh can
 * be dropped. Changes that bear on the vertex layout set the layout hash back to 0.
 */
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TriangleStrip.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(ParticleSystemRenderer, 199, "", TypeFlags::None)

namespace
{
// The upgrade steps in Transfer test for versions up to 5, so data of this version passes through
// them unchanged.
constexpr int16_t kRendererVersion = 6;
// Bits 0, 1, 3 and 4, which the table below turns into the streams 0, 1, 3, 4 and 5.
constexpr int32_t kDefaultStreamMask = 27;

// The streams each bit of an old stream mask stood for, in bit order.
struct MaskStreams
{
    // Needed because unused places in the ids are 0, which is itself a stream.
    uint8_t count;
    uint8_t ids[3];
};
// The position in the table is the bit number, so entries may not be reordered. All 14 bits
// together give 23 streams, which with the end marker still fits a stream list.
constexpr MaskStreams kMaskStreams[] = {
    {1, {0}},      {1, {1}},      {1, {2}},      {1, {3}},      {2, {4, 5}},   {3, {5, 8, 9}}, {2, {10, 11}},
    {2, {14, 12}}, {2, {16, 15}}, {2, {19, 31}}, {2, {21, 22}}, {1, {34}},     {1, {38}},      {2, {25, 27}},
};

// Writes the streams in rising bit order, then the end marker; bits beyond the table are ignored.
// A mask of 48, bits 4 and 5, gives 4, 5, 5, 8, 9.
void StreamsFromMask(int32_t mask, uint8_t* list)
{
    size_t count = 0;
    for (size_t bit = 0; bit < std::size(kMaskStreams); ++bit)
    {
        if ((mask & (1 << bit)) == 0)
            continue;
        for (uint8_t i = 0; i < kMaskStreams[bit].count; ++i)
            list[count++] = kMaskStreams[bit].ids[i];
    }
    list[count] = kParticleStreamEnd;
}

// Counts up to the end marker, or to the limit if there is none. What lies behind the marker may
// be left over from a longer list and does not count.
size_t StreamListLength(const uint8_t* list)
{
    size_t length = 0;
    while (length < kMaxParticleStreams && list[length] != kParticleStreamEnd)
        ++length;
    return length;
}
} // namespace

// Reads or writes the settings in a fixed field order, then brings older data up to date. The
// upgrade steps stand at the end because they overwrite or depend on values read before them.
template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kRendererVersion);
    // Kept to find out at the end whether loading changed the vertex layout.
    const ParticleRenderMode modeBefore = m_RenderMode;
    const bool instancingBefore = m_EnableGPUInstancing;

    uint16_t renderMode = static_cast<uint16_t>(m_RenderMode);
    transfer.Transfer(renderMode, "m_RenderMode");
    uint16_t sortMode = static_cast<uint16_t>(m_SortMode);
    transfer.Transfer(sortMode, "m_SortMode");
    if constexpr (TransferFunction::IsReadingAny())
    {
        // A stored number beyond the last mode becomes the plain default instead of an invalid
        // enum value; being unsigned, it needs no lower check.
        m_RenderMode = renderMode <= static_cast<uint16_t>(ParticleRenderMode::None) ? static_cast<ParticleRenderMode>(renderMode)
                                                                                    : ParticleRenderMode::Billboard;
        m_SortMode = sortMode <= static_cast<uint16_t>(ParticleSortMode::YoungestInFront) ? static_cast<ParticleSortMode>(sortMode)
                                                                                          : ParticleSortMode::None;
    }
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_ShadowBias, "m_ShadowBias");
    int32_t alignment = static_cast<int32_t>(m_RenderAlignment);
    transfer.Transfer(alignment, "m_RenderAlignment");
    // Clamping serves only as a range test: a value that it would change, such as -1, becomes View
    // and not the nearest valid alignment.
    if constexpr (TransferFunction::IsReadingAny())
        m_RenderAlignment = std::clamp(alignment, 0, static_cast<int32_t>(ParticleRenderAlignment::Velocity)) == alignment
                                ? static_cast<ParticleRenderAlignment>(alignment)
                                : ParticleRenderAlignment::View;
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_Flip, "m_Flip");
    transfer.Transfer(m_UseCustomVertexStreams, "m_UseCustomVertexStreams");
    transfer.Transfer(m_EnableGPUInstancing, "m_EnableGPUInstancing");
    transfer.Transfer(m_ApplyActiveColorSpace, "m_ApplyActiveColorSpace");
    transfer.Transfer(m_AllowRoll, "m_AllowRoll");
    transfer.Align();

    // Preset to the default, so a mask missing from the data still yields the usual streams.
    int32_t oldStreamMask = kDefaultStreamMask;
    const bool oldStreams = transfer.IsVersionAtMost(2);
    if (oldStreams)
    {
        transfer.Transfer(oldStreamMask, "m_VertexStreamMask");
    }
    else
    {
        dynamic_array<uint8_t> streams(kMemTempAlloc);
        // The list is stored without its end marker, which is put back after reading.
        streams.assign(m_VertexStreams, m_VertexStreams + StreamListLength(m_VertexStreams));
        transfer.Transfer(streams, "m_VertexStreams");
        transfer.Align();
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Lists longer than a stream list can hold keep their first 46 entries.
            const size_t count = std::min(streams.size(), kMaxParticleStreams);
            std::copy(streams.begin(), streams.begin() + count, m_VertexStreams);
            m_VertexStreams[count] = kParticleStreamEnd;
            m_LayoutHash = 0;
        }
    }
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Looked up before the mask interaction (which data of the earlier layout stores first): the
        // mask is the last field then read, so the reader ends at the end of the current layout.
        PPtr<Material> storedTrail;
        transfer.Transfer(storedTrail, "m_TrailMaterial");
        // A missing or empty field leaves the trail slot of the material list as it was loaded.
        if (transfer.DidReadLastField() && storedTrail.GetInstanceID() != 0)
            SetTrailMaterial(storedTrail);
    }
    int32_t mask = static_cast<int32_t>(m_MaskInteraction);
    transfer.Transfer(mask, "m_MaskInteraction");
    if constexpr (TransferFunction::IsReadingAny())
        m_MaskInteraction = mask >= 0 && mask <= static_cast<int32_t>(ParticleMaskInteraction::VisibleOutsideMask)
                                ? static_cast<ParticleMaskInteraction>(mask)
                                : ParticleMaskInteraction::None;

    // Data up to version 5 ends with this off, although the constructor turns it on.
    if (transfer.IsVersionAtMost(5))
        m_ApplyActiveColorSpace = false;
    // Must come before the comparison below, so that switching instancing off here also counts as
    // a layout change.
    if (transfer.IsVersionAtMost(4))
        m_EnableGPUInstancing = false;
    if (m_RenderMode != modeBefore || m_EnableGPUInstancing != instancingBefore)
        m_LayoutHash = 0;
    if (transfer.IsVersionAtMost(3) && m_RenderMode == ParticleRenderMode::Mesh)
        m_RenderAlignment = ParticleRenderAlignment::Local;
    // Halves the pivot of stretched billboards from data up to version 3: 1 becomes 0.5.
    if (transfer.IsVersionAtMost(3) && m_RenderMode == ParticleRenderMode::StretchedBillboard)
        m_Pivot = m_Pivot * 0.5f;
    if (oldStreams)
    {
        StreamsFromMask(oldStreamMask, m_VertexStreams);
        m_LayoutHash = 0;
        // Version 1 data with any mask but the default is taken as using custom streams; with the
        // default mask the flag stays as read.
        if (transfer.IsVersionAtMost(1) && oldStreamMask != kDefaultStreamMask)
            m_UseCustomVertexStreams = true;
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystemRenderer)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::ParticleSystemRenderer)
{
    ResetSettings();
}

namespace
{
// The message carries the mesh being deleted, and the receiver is the renderer registered as its
// user.
void OnMeshDeleted(Object* receiver, int32_t, MessageData* data)
{
    if (data != nullptr)
        static_cast<ParticleSystemRenderer*>(receiver)->ForgetMesh(data->GetObject());
}
} // namespace

void ParticleSystemRenderer::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMeshDelete, &OnMeshDeleted,
                                                kOnDidModifyMeshDelete.parameterType);
    RegisterRendererTypeCallbacks(RendererType::ParticleSystemRenderer, &PrepareRenderNodes,
                                  &PrepareRenderNodesWithMaterialTest);
}

// Drops the mesh from each usable slot that holds it, since the same mesh may fill several. The
// slot stays empty, with no later ones moving up, until UpdateCachedMeshes packs the list again;
// the references in m_Meshes are not touched.
void ParticleSystemRenderer::ForgetMesh(const Object* mesh)
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        if (m_UsableMeshes[i] == nullptr || m_UsableMeshes[i] != mesh)
            continue;
        // Unlinked while the pointer is still set, as the mesh is needed to remove its user.
        if (m_MeshUsers[i].IsLinked())
            m_UsableMeshes[i]->RemoveObjectUser(m_MeshUsers[i]);
        m_UsableMeshes[i] = nullptr;
        m_ConvertedIndices[i].clear();
    }
    m_LayoutHash = 0;
}

void ParticleSystemRenderer::CleanupClass()
{
    RegisterRendererTypeCallbacks(RendererType::ParticleSystemRenderer, nullptr, nullptr);
}

// Shared by the constructor and Reset, so a new renderer and a reset one start with the same
// values.
void ParticleSystemRenderer::ResetSettings()
{
    m_RenderMode = ParticleRenderMode::Billboard;
    m_SortMode = ParticleSortMode::None;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = kDefaultMaxParticleSize;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = kDefaultLengthScale;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_ShadowBias = 0.0f;
    m_RenderAlignment = ParticleRenderAlignment::View;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    m_Flip = Vector3f(0.0f, 0.0f, 0.0f);
    m_UseCustomVertexStreams = false;
    m_EnableGPUInstancing = true;
    m_ApplyActiveColorSpace = true;
    m_AllowRoll = true;
    const uint8_t defaults[] = {0, 1, 3, 4, kParticleStreamEnd};
    std::memset(m_VertexStreams, 0, sizeof(m_VertexStreams));
    std::memcpy(m_VertexStreams, defaults, sizeof(defaults));
    // Clears the references only; the usable list changes when UpdateCachedMeshes next runs.
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_MaskInteraction = ParticleMaskInteraction::None;
    m_LayoutHash = 0;
    // Particles cast and receive no shadows and use no probes unless asked.
    SetShadowCastingMode(ShadowCastingMode::Off);
    SetReceiveShadows(false);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    ResetSettings();
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    RegisterUpdateCallbacks();
    Super::AwakeFromLoad(mode);
    // Makes sure of at least two material slots, and leaves a longer list alone.
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    UpdateCachedMeshes();
    UpdateMaskInteractionProperty();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 0.
    if (!(m_MinParticleSize > 0.0f))
        m_MinParticleSize = 0.0f;
    // Relies on the minimum already being corrected: 0.5 and 0.2 become 0.5 and 0.5, and a NaN
    // maximum becomes the minimum.
    if (!(m_MaxParticleSize > m_MinParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
    // Limits to the range 0 to 1: 1.7 gives 1, while -0.3 and NaN give 0.
    auto unit = [](float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; };
    m_NormalDirection = unit(m_NormalDirection);
    m_Flip = Vector3f(unit(m_Flip.x), unit(m_Flip.y), unit(m_Flip.z));
}

void ParticleSystemRenderer::PreDestroyCleanup()
{
    // The meshes hold links to user entries that live inside this object, so these are removed
    // before the object goes away.
    UnlinkMeshUsers();
    Super::PreDestroyCleanup();
}

// Removes this renderer from its meshes and empties the usable list. The converted indices stay,
// and UpdateCachedMeshes clears them itself.
void ParticleSystemRenderer::UnlinkMeshUsers()
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        if (m_MeshUsers[i].IsLinked() && m_UsableMeshes[i] != nullptr)
            m_UsableMeshes[i]->RemoveObjectUser(m_MeshUsers[i]);
        m_UsableMeshes[i] = nullptr;
    }
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // Set even when there is no game object, and before the system on the same object is told to
    // uncull.
    m_VisibilityKnown = true;
    if (GetGameObjectPtr() == nullptr)
        return;
    if (ParticleSystem* system = GetGameObject().QueryComponent<ParticleSystem>())
        system->Uncull();
}

PPtr<Material> ParticleSystemRenderer::GetTrailMaterial() const
{
    return GetMaterial(kTrailMaterialSlot);
}

void ParticleSystemRenderer::SetTrailMaterial(PPtr<Material> material)
{
    // Grows the list only when the slot is missing, so existing materials keep their places.
    if (GetMaterialCount() <= kTrailMaterialSlot)
        SetMaterialCount(kTrailMaterialSlot + 1);
    SetMaterial(material, kTrailMaterialSlot);
}

void ParticleSystemRenderer::SetParticleMaterial(PPtr<Material> material)
{
    if (GetMaterialCount() < 1)
        SetMaterialCount(1);
    SetMaterial(material, 0);
    m_LayoutHash = 0;
}

void ParticleSystemRenderer::SetRenderMode(ParticleRenderMode mode)
{
    // Compared before the assignment; setting the same mode again keeps the layout hash.
    if (mode != m_RenderMode)
        m_LayoutHash = 0;
    m_RenderMode = mode;
}

void ParticleSystemRenderer::SetUseCustomVertexStreams(bool use)
{
    if (use != m_UseCustomVertexStreams)
        m_LayoutHash = 0;
    m_UseCustomVertexStreams = use;
}

void ParticleSystemRenderer::SetEnableGPUInstancing(bool enable)
{
    if (enable != m_EnableGPUInstancing)
        m_LayoutHash = 0;
    m_EnableGPUInstancing = enable;
}

void ParticleSystemRenderer::SetMaskInteraction(ParticleMaskInteraction interaction)
{
    m_MaskInteraction = interaction;
    // The shader reads the property and not the member, so both are changed together.
    UpdateMaskInteractionProperty();
}

// Replaces the whole list, cutting it at the limit; a count of 0 leaves just the end marker. The
// source may not lie inside m_VertexStreams, because that is cleared before the copy.
void ParticleSystemRenderer::SetVertexStreams(const uint8_t* streams, size_t count)
{
    count = std::min(count, kMaxParticleStreams);
    std::memset(m_VertexStreams, 0, sizeof(m_VertexStreams));
    std::copy(streams, streams + count, m_VertexStreams);
    m_VertexStreams[count] = kParticleStreamEnd;
    m_LayoutHash = 0;
}

void ParticleSystemRenderer::SetMeshReference(int slot, PPtr<Mesh> mesh)
{
    QUARN_FAIL_RETURN_VOID_IF(slot < 0 || slot >= kMaxMeshes, "Particle mesh slot out of range", GetInstanceID());
    m_Meshes[slot] = mesh;
    // Any slot change rebuilds the whole usable list, since one mesh more or less shifts the
    // positions of those after it.
    UpdateCachedMeshes();
    m_LayoutHash = 0;
}

// Rebuilds the usable list from the references, packed to the front without gaps, together with
// the converted strip indices and the box around all usable meshes. With slot 0 empty and a good
// mesh in slot 1, that mesh becomes usable entry 0.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    const float inf = std::numeric_limits<float>::infinity();
    // An inverted infinite box lets the first mesh set every side; with no usable mesh it stays
    // inverted.
    m_MeshBoundsMin = Vector3f(inf, inf, inf);
    m_MeshBoundsMax = Vector3f(-inf, -inf, -inf);
    // Must come before the slots are refilled, because each old link is removed through the mesh
    // still stored beside it.
    UnlinkMeshUsers();
    int usable = 0;
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        // Clears by reference slot while the conversion below writes by usable position. That
        // position is never ahead of the slot, so indices already converted in this pass are not
        // wiped.
        m_ConvertedIndices[i].clear();
        Mesh* mesh = m_Meshes[i].Resolve();
        if (mesh == nullptr)
            continue;
        if (!mesh->GetIsReadable() && !mesh->GetKeepVertices())
        {
            LogWithMode(kModeWarning,
                        Format("No mesh data available for mesh %s on particle system %s. Make sure Read/Write Enabled "
                               "is set in the importer to work on the particle system renderer",
                               mesh->GetName(), GetName())
                            .c_str(),
                        kLogSource, 0, GetInstanceID());
            // Dropping the reference keeps the warning from coming back on each rebuild. The sub
            // mesh error below keeps its reference instead.
            m_Meshes[i] = PPtr<Mesh>();
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            LogWithMode(kModeError, "Particle system meshes will only work with exactly one (1) sub mesh", kLogSource,
                        0, GetInstanceID());
            continue;
        }
        m_UsableMeshes[usable] = mesh;
        // The mesh writers copy triangles only: a strip is read through its triangle list.
        if (mesh->GetSubMesh(0).topology == MeshTopology::TriangleStrip)
        {
            const dynamic_array<uint32_t> strip = mesh->GetSubMeshIndices(0, false);
            AppendTrianglesFromStrip(strip.data(), strip.size(), m_ConvertedIndices[usable]);
        }
        m_MeshUsers[usable].owner = this;
        mesh->AddObjectUser(m_MeshUsers[usable]);
        const AABB& bounds = mesh->GetBounds();
        // Bounds are stored as centre and half size: a centre of 1 and an extent of 2 reach from
        // -1 to 3.
        const Vector3f low = bounds.m_Center - bounds.m_Extent;
        const Vector3f high = bounds.m_Center + bounds.m_Extent;
        m_MeshBoundsMin = Vector3f(std::min(m_MeshBoundsMin.x, low.x), std::min(m_MeshBoundsMin.y, low.y),
                                   std::min(m_MeshBoundsMin.z, low.z));
        m_MeshBoundsMax = Vector3f(std::max(m_MeshBoundsMax.x, high.x), std::max(m_MeshBoundsMax.y, high.y),
                                   std::max(m_MeshBoundsMax.z, high.z));
        ++usable;
    }
}

// Counts references that resolve, including a mesh refused for its sub mesh count, so the result
// can be larger than the number of usable meshes.
int ParticleSystemRenderer::GetMeshCount() const
{
    int count = 0;
    for (const PPtr<Mesh>& mesh : m_Meshes)
        if (mesh.Resolve() != nullptr)
            ++count;
    return count;
}

void ParticleSystemRenderer::UpdateMaskInteractionProperty()
{
    // Static, so the name is looked up once for all renderers.
    static FastPropertyName maskInteraction("_MaskInteractionEnabled");
    ShaderPropertySheet& sheet = GetWritableCustomProperties();
    sheet.ReserveProperties(1);
    // The shader learns only whether masking is on; every interaction other than None writes 1.
    sheet.SetFloat(maskInteraction.index, 0, m_MaskInteraction != ParticleMaskInteraction::None ? 1.0f : 0.0f);
    // Comes after the value is set, so that the hash covers it.
    sheet.ComputeHash();
}
