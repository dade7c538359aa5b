/*
 * Keeps the per-frame state of textures drawn by a material: flattened zone arrays, a second
 * buffer, material hashes and a two-way dependency graph. Update drives it: the surface is created
 * if needed, zones are rebuilt if a setter or a load marked them dirty, the second buffer is
 * matched to the texture, and a changed material hash queues one update. The Take methods hand out
 * queued requests and clear them. A texture enters the shared live list on Reset or AwakeFromLoad
 * and must pass through PreDestroyCleanup, because the list holds raw pointers.
 */
#include "Runtime/Graphics/CustomRenderTexture.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(CustomRenderTexture, 86, "", TypeFlags::None)

namespace CustomRenderTextureCpp
{
// A difference in flags outside this mask does not make EnsureSecondBuffer replace its buffer.
constexpr uint32_t kComparedFlags = kRTFlagMipMap | kRTFlagAutoGenerateMips | kRTFlagSRGB;

bool SameShape(const RenderTextureDescriptor& a, const RenderTextureDescriptor& b)
{
    return a.width == b.width && a.height == b.height && a.volumeDepth == b.volumeDepth &&
           a.colorFormat == b.colorFormat && a.dimension == b.dimension && a.depthFormat == b.depthFormat &&
           (a.flags & kComparedFlags) == (b.flags & kComparedFlags);
}

// Zero stands for no material and is also the initial value of the recorded hashes, so the first
// material assigned normally counts as changed at the next Update.
int32_t HashOf(Material* material)
{
    return material != nullptr ? static_cast<int32_t>(material->GetProperties().GetFullHash()) : 0;
}
} // namespace CustomRenderTextureCpp

CustomRenderTexture::CustomRenderTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

CustomRenderTexture::~CustomRenderTexture() = default;

template <class TransferFunction> void CustomRenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UpdateMaterial, "m_Material");
    transfer.Transfer(m_InitializationMaterial, "m_InitMaterial");
    transfer.Transfer(m_InitializationTexture, "m_InitTexture");
    // A remapping pass is concerned with references, so it stops after the three pointers above.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_InitializationSource, "m_InitSource");
        transfer.Transfer(m_UpdateShaderPass, "m_ShaderPass");
        // The enum passes through a local integer so that a value read from storage can be checked
        // before it reaches the member.
        int32_t space = static_cast<int32_t>(m_UpdateZoneSpace);
        transfer.Transfer(space, "m_UpdateZoneSpace");
        transfer.Transfer(m_UpdateZones, "m_UpdateZones");
        transfer.Transfer(m_WrapUpdateZones, "m_WrapUpdateZones");
        transfer.Transfer(m_DoubleBuffered, "m_DoubleBuffered");
        transfer.Align();
        if constexpr (TransferFunction::IsReadingAny())
        {
            // The flattened zone arrays are not stored, so loaded zones have to be expanded again.
            m_ZonesDirty = true;
            if (space == static_cast<int32_t>(CustomRenderTextureZoneSpace::Normalized) ||
                space == static_cast<int32_t>(CustomRenderTextureZoneSpace::Pixel))
                m_UpdateZoneSpace = static_cast<CustomRenderTextureZoneSpace>(space);
            else
                ErrorStringObject(Format("Custom render texture '%s' stores update zone space %d; it must be 0 "
                                         "(normalized) or 1 (pixels)", GetName(), space).c_str(), GetInstanceID());
        }
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(CustomRenderTexture)

namespace CustomRenderTextureCpp
{
// Plain storage: the list outlives the engine's allocators at exit.
std::vector<CustomRenderTexture*>& LiveTextures()
{
    static std::vector<CustomRenderTexture*> s_Live;
    return s_Live;
}

void AddLive(CustomRenderTexture* texture)
{
    // Reset and AwakeFromLoad can both run for one texture; the search keeps it from being listed
    // twice.
    std::vector<CustomRenderTexture*>& live = LiveTextures();
    if (std::find(live.begin(), live.end(), texture) == live.end())
        live.push_back(texture);
}
} // namespace CustomRenderTextureCpp

const std::vector<CustomRenderTexture*>& CustomRenderTexture::GetLiveTextures()
{
    return CustomRenderTextureCpp::LiveTextures();
}

void CustomRenderTexture::Reset()
{
    Super::Reset();
    CustomRenderTextureCpp::AddLive(this);
}

void CustomRenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CustomRenderTextureCpp::AddLive(this);
}

int32_t CustomRenderTexture::TakePendingUpdates()
{
    const int32_t count = m_PendingUpdates;
    m_PendingUpdates = 0;
    return count;
}

bool CustomRenderTexture::TakePendingInitialize()
{
    const bool pending = m_PendingInitialize;
    m_PendingInitialize = false;
    return pending;
}

// Before the base cleanup, undoes the live list entry, the second buffer and this texture's ID in
// the m_Dependents of the textures it reads. IDs that no longer resolve to a live custom render
// texture are skipped.
void CustomRenderTexture::PreDestroyCleanup()
{
    std::vector<CustomRenderTexture*>& live = CustomRenderTextureCpp::LiveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    ReleaseSecondBuffer();
    for (int32_t id : m_Dependencies)
        if (auto* dependency = dynamic_cast<CustomRenderTexture*>(FindLiveObject(id)))
            dependency->m_Dependents.erase(GetInstanceID());
    Super::PreDestroyCleanup();
}

// Only marks the arrays stale; the next BuildUpdateZones does the work, so several setter calls
// cost one rebuild.
void CustomRenderTexture::SetUpdateZones(const dynamic_array<CustomRenderTextureUpdateZone>& zones)
{
    m_UpdateZones = zones;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetUpdateZoneSpace(CustomRenderTextureZoneSpace space)
{
    m_UpdateZoneSpace = space;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetWrapUpdateZones(bool wrap)
{
    m_WrapUpdateZones = wrap;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetUpdateShaderPass(int32_t pass)
{
    m_UpdateShaderPass = pass;
    // PassesMatch treats -1 as this pass, so a new value can change where batches split.
    m_ZonesDirty = true;
}

void CustomRenderTexture::Update(float deltaTime)
{
    m_ElapsedTime += deltaTime;
    if (!IsCreated())
        Create();
    BuildUpdateZones();
    EnsureSecondBuffer();
    if (HaveMaterialsChanged())
    {
        // Recorded before the request so that the same change is not seen again next frame; this
        // also refreshes the dependencies.
        RecordMaterialHashes();
        RequestUpdate(1);
    }
}

// With an update pass of 2, zones asking for -1 and 2 can share a batch, while 2 and 3 cannot.
bool CustomRenderTexture::PassesMatch(int32_t a, int32_t b) const
{
    auto isDefault = [this](int32_t pass) { return pass == -1 || pass == m_UpdateShaderPass; };
    return a == b || (isDefault(a) && isDefault(b));
}

// Appends one zone to three parallel arrays, which stay equal in length, and counts it in a batch.
// A batch stores no start index: it covers the zones after those of the earlier batches, so order
// must be kept. Seventeen zones of one pass without swaps give batches of 16 and 1.
void CustomRenderTexture::AddZone(const Vector3f& center, const Vector3f& size, float rotation, int32_t primitive,
                                  int32_t pass, bool swap)
{
    m_ZoneCenters.push_back(Vector4f(center.x, center.y, center.z, 0.0f));
    m_ZoneSizesAndRotations.push_back(Vector4f(size.x, size.y, size.z, rotation));
    m_ZonePrimitiveIDs.push_back(static_cast<float>(primitive));
    if (!m_ZoneBatches.empty())
    {
        // Only the last batch may grow. A zone that asks for a swap opens a new batch, though
        // later zones without one may join it.
        UpdateZoneBatch& last = m_ZoneBatches.back();
        if (last.zoneCount < kMaxZonesPerBatch && !swap && PassesMatch(last.passIndex, pass))
        {
            ++last.zoneCount;
            return;
        }
    }
    m_ZoneBatches.push_back(UpdateZoneBatch{pass, 1, swap});
}

// Adds copies shifted by a whole texture width or height, so that a part hanging over one edge
// comes in at the opposite one. Corners need both shifts, hence up to eight copies; z is not
// wrapped.
void CustomRenderTexture::AddWrappedCopies(const CustomRenderTextureUpdateZone& zone, int32_t primitive)
{
    const RenderTextureDescriptor& desc = GetRenderTextureDesc();
    const bool pixels = m_UpdateZoneSpace == CustomRenderTextureZoneSpace::Pixel;
    const float w = pixels ? static_cast<float>(desc.width) : 1.0f;
    const float h = pixels ? static_cast<float>(desc.height) : 1.0f;
    const float cx = zone.m_Center.x / w, cy = zone.m_Center.y / h;
    const float sx = zone.m_Size.x / w, sy = zone.m_Size.y / h;
    // Half the diagonal serves as a radius, so the test ignores m_Rotation and can add copies an
    // unrotated zone would not need. In a 256x256 texture a 20x20 pixel zone at (250, 128) has cx
    // = 0.977 and r = 0.055; their sum passes 1, so one copy goes to (-6, 128).
    const float r = std::sqrt((sx / 2) * (sx / 2) + (sy / 2) * (sy / 2));
    const bool right = cx + r > 1.0f, left = cx - r < 0.0f, top = cy + r > 1.0f, bottom = cy - r < 0.0f;
    struct Move
    {
        bool when;
        float dx, dy;
    };
    const Move moves[] = {
        {right, -w, 0}, {left, w, 0}, {top, 0, -h}, {bottom, 0, h},
        {right && top, -w, -h}, {right && bottom, -w, h}, {left && top, w, -h}, {left && bottom, w, h},
    };
    for (const Move& move : moves)
    {
        if (!move.when)
            continue;
        const Vector3f center(zone.m_Center.x + move.dx, zone.m_Center.y + move.dy, zone.m_Center.z);
        AddZone(center, zone.m_Size, zone.m_Rotation, primitive, zone.m_PassIndex, zone.m_SwapBuffersBefore);
    }
}

void CustomRenderTexture::BuildUpdateZones()
{
    if (!m_ZonesDirty)
        return;
    m_ZoneCenters.clear();
    m_ZoneSizesAndRotations.clear();
    m_ZonePrimitiveIDs.clear();
    m_ZoneBatches.clear();
    // Without zones, one zone covers everything: at 512x256 with depth 1 in pixel space its centre
    // is (256, 128, 0.5) and its size (512, 256, 1).
    if (m_UpdateZones.empty())
    {
        const RenderTextureDescriptor& desc = GetRenderTextureDesc();
        if (m_UpdateZoneSpace == CustomRenderTextureZoneSpace::Pixel)
        {
            const Vector3f size(static_cast<float>(desc.width), static_cast<float>(desc.height),
                                static_cast<float>(desc.volumeDepth));
            AddZone(Vector3f(size.x / 2, size.y / 2, size.z / 2), size, 0.0f, 0, -1, false);
        }
        else
            AddZone(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1.0f, 1.0f, 1.0f), 0.0f, 0, -1, false);
    }
    for (size_t i = 0; i < m_UpdateZones.size(); ++i)
    {
        const CustomRenderTextureUpdateZone& zone = m_UpdateZones[i];
        const int32_t primitive = static_cast<int32_t>(i);
        AddZone(zone.m_Center, zone.m_Size, zone.m_Rotation, primitive, zone.m_PassIndex, zone.m_SwapBuffersBefore);
        // Wrapped copies share the index of the zone they came from, so a primitive ID is not a
        // position in the arrays.
        if (m_WrapUpdateZones)
            AddWrappedCopies(zone, primitive);
    }
    m_ZonesDirty = false;
}

void CustomRenderTexture::ReleaseSecondBuffer()
{
    if (m_SecondBuffer == nullptr)
        return;
    if (m_SecondBuffer->IsCreated())
        m_SecondBuffer->Release();
    DestroySingleObject(m_SecondBuffer);
    m_SecondBuffer = nullptr;
}

void CustomRenderTexture::EnsureSecondBuffer()
{
    using namespace CustomRenderTextureCpp;
    if (!m_DoubleBuffered)
    {
        ReleaseSecondBuffer();
        return;
    }
    if (m_SecondBuffer != nullptr && SameShape(m_SecondBuffer->GetRenderTextureDesc(), GetRenderTextureDesc()))
        return;
    // A missing or differently shaped buffer is replaced as a whole, and the descriptor must be
    // set before Create.
    ReleaseSecondBuffer();
    m_SecondBuffer = Object::Produce<RenderTexture>();
    m_SecondBuffer->Reset();
    m_SecondBuffer->SetHideFlags(kSecondBufferHideFlags);
    m_SecondBuffer->SetName(Format("%s_2", GetName()).c_str());
    m_SecondBuffer->SetRenderTextureDesc(GetRenderTextureDesc());
    m_SecondBuffer->Create();
}

RenderTexture* CustomRenderTexture::GetRenderTarget()
{
    return m_DoubleBuffered && m_SecondBuffer != nullptr ? m_SecondBuffer : this;
}

void CustomRenderTexture::CopySecondBufferBack()
{
    if (m_DoubleBuffered && m_SecondBuffer != nullptr)
        CopyTexture(m_SecondBuffer, this);
}

bool CustomRenderTexture::UsesInitializationMaterial() const
{
    return m_InitializationSource == kInitializeFromMaterial && static_cast<Material*>(m_InitializationMaterial) != nullptr;
}

bool CustomRenderTexture::HaveMaterialsChanged()
{
    using namespace CustomRenderTextureCpp;
    Material* update = m_UpdateMaterial;
    if (update != nullptr && HashOf(update) != m_UpdateMaterialHash)
        return true;
    // The initialisation material counts only while it is the chosen source; otherwise its edits
    // queue nothing.
    return UsesInitializationMaterial() && HashOf(m_InitializationMaterial) != m_InitializationMaterialHash;
}

// Records the link on both sides, here and in the other texture's m_Dependents. Textures of other
// kinds and a texture reading itself are left out; repeats have no effect in the sets.
void CustomRenderTexture::AddDependency(int32_t instanceID)
{
    auto* dependency = dynamic_cast<CustomRenderTexture*>(FindLiveObject(instanceID));
    if (dependency == nullptr || dependency == this)
        return;
    m_Dependencies.insert(instanceID);
    dependency->m_Dependents.insert(GetInstanceID());
}

void CustomRenderTexture::AddMaterialDependencies(Material& material)
{
    const ShaderPropertySheet& sheet = material.GetProperties();
    for (int32_t i = sheet.GetKindStart(ShaderPropertyKind::Texture); i < sheet.GetKindEnd(ShaderPropertyKind::Texture);
         ++i)
    {
        ShaderTextureProperty property;
        // The property is copied out of the sheet's value bytes rather than read through a cast
        // pointer.
        memcpy(&property, sheet.GetValueData(i), sizeof(property));
        if (Texture* texture = Texture::FindTextureByID(TextureID(property.textureID)))
            AddDependency(texture->GetInstanceID());
    }
}

void CustomRenderTexture::RecordMaterialHashes()
{
    using namespace CustomRenderTextureCpp;
    m_UpdateMaterialHash = HashOf(m_UpdateMaterial);
    m_InitializationMaterialHash =
        m_InitializationSource == kInitializeFromMaterial ? HashOf(m_InitializationMaterial) : 0;
    // Old links are removed from both sides before new ones are gathered, so textures no longer
    // read drop out.
    for (int32_t id : m_Dependencies)
        if (auto* dependency = dynamic_cast<CustomRenderTexture*>(FindLiveObject(id)))
            dependency->m_Dependents.erase(GetInstanceID());
    m_Dependencies.clear();
    if (Texture* texture = m_InitializationTexture)
        AddDependency(texture->GetInstanceID());
    for (Material* material : {static_cast<Material*>(m_UpdateMaterial), static_cast<Material*>(m_InitializationMaterial)})
        if (material != nullptr)
            AddMaterialDependencies(*material);
}

// Walks the graph with an explicit stack. An ID is followed only when first inserted, so cycles
// end: for two textures that read each other, each collects just the other. An ID whose object is
// gone stays in the result but leads no further.
std::set<int32_t> CustomRenderTexture::CollectDependencies() const
{
    std::set<int32_t> result;
    dynamic_array<const CustomRenderTexture*> stack(kMemTempAlloc);
    stack.push_back(this);
    while (!stack.empty())
    {
        const CustomRenderTexture* texture = stack.back();
        stack.pop_back();
        for (int32_t id : texture->m_Dependencies)
        {
            if (id == GetInstanceID() || !result.insert(id).second)
                continue;
            if (auto* next = dynamic_cast<const CustomRenderTexture*>(FindLiveObject(id)))
                stack.push_back(next);
        }
    }
    return result;
}
