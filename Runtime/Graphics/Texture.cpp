/*
 * Keeps a texture's device ID, sampler settings and streamed upload in step with the graphics
 * device. The constructor allocates the ID, uploads enter it in a shared map from ID to texture,
 * and PreDestroyCleanup removes it there before freeing it. ApplySettings pushes the sampler state
 * to that ID. A streamed upload is identified by a command pointer and a version, which the
 * methods that start it, wait for it or hand it to deletion share. The mip limit and the
 * anisotropic mode are global, and changing them can walk the live textures.
 */
#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/HDRDecodeValues.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <map>

QUARN_IMPLEMENT_OBJECT(Texture, 27, "", TypeFlags::Abstract)

namespace TextureCpp
{
// Limits for mode 2 of SetAnisotropicFilteringMode, which raises the lower limit above 1.
constexpr int32_t kAnisoForcedMin = 9;
constexpr int32_t kAnisoForcedMax = 16;
constexpr int32_t kLinearColorSpace = 1;

// Texture ID to texture; main thread. Never destroyed, so textures released during static
// destruction still find it.
std::map<uint32_t, Texture*>& GetIDMap()
{
    static std::map<uint32_t, Texture*>* map = new std::map<uint32_t, Texture*>();
    return *map;
}

int32_t s_MasterTextureLimit = 0;
int32_t s_AnisotropicFilteringMode = 1;

bool IsPowerOfTwo(int32_t value)
{
    // A power of two has one bit set, so clearing the lowest set bit leaves zero: 8 & 7 is 0, 6 &
    // 5 is 4. The first test excludes zero and negative sizes.
    return value > 0 && (value & (value - 1)) == 0;
}

// Returns a snapshot of plain pointers in temporary memory. It owns nothing and must not be kept
// beyond the current operation.
dynamic_array<Texture*> LiveTextures()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(Texture::GetTypeStatic(), objects, true);
    dynamic_array<Texture*> textures(kMemTempAlloc);
    for (Object* object : objects)
        textures.push_back(static_cast<Texture*>(object));
    return textures;
}
} // namespace TextureCpp

// The ID exists from construction on, before anything is uploaded under it. It enters the ID map
// later, through RegisterTextureID.
Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_TexID(TextureIdMap::Allocate())
{
}

Texture::~Texture() = default;

template <class TransferFunction> void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        // The order of the fields and the closing Align form the serialized layout, so changing
        // either changes how stored data is read. Remapping transfers pass over this block.
        transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
        transfer.Transfer(m_DownscaleFallback, "m_DownscaleFallback");
        transfer.Align();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Texture)

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    // Compared before the base class stores the new name, since GetName would return that one
    // afterwards. A null name counts as empty.
    const bool changed = strcmp(GetName(), name != nullptr ? name : "") != 0;
    Super::SetName(name);
    if (changed && m_TexID.m_ID != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->SetTextureName(m_TexID, GetName());
    }
}

void Texture::PreDestroyCleanup()
{
    Super::PreDestroyCleanup();
    // The ID is already zero after a hand-over to deletion or an earlier cleanup, and then there
    // is nothing to free.
    if (m_TexID.m_ID == 0)
        return;
    // Leaves the map before the ID is freed, so FindTextureByID cannot return this texture for an
    // ID that may be handed out again.
    UnregisterTextureID(m_TexID);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FreeTextureID(m_TexID);
    else
        TextureIdMap::Free(m_TexID);
    m_TexID = TextureID();
}

void Texture::ApplySettings()
{
    // One side is enough: 256 x 100 counts as non-power-of-two.
    const bool nonPowerOfTwo = !TextureCpp::IsPowerOfTwo(GetGLWidth()) || !TextureCpp::IsPowerOfTwo(GetGLHeight());
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetSamplerKind(),
                            nonPowerOfTwo);
}

// Returns false for a texture without stream data or without a started upload, and true once the
// upload is done. Without a device it returns true and does not wait.
bool Texture::AwaitStreamedUpload()
{
    if (m_StreamData.path.empty())
        return false;
    RegisterTextureID(m_TexID);
    QUARN_FAIL_RETURN_IF(m_StreamedUploadCommand == nullptr, false,
                         "No texture data available. Please mark the texture readable or don't instantiate it.",
                         GetInstanceID());
    // Through the device, which hands the wait to the render thread when one runs.
    if (GfxDevice* device = GetUncheckedGfxDevice(); device != nullptr && IsStreamedUploadPending())
    {
        int32_t timeSlice = 0;
        device->WaitForAsyncUpload(reinterpret_cast<uintptr_t>(m_StreamedUploadCommand), m_StreamedUploadVersion,
                                   GetCurrentAsyncUploadSettings(timeSlice));
    }
    return true;
}

// Refuses to start while an earlier upload is pending, so the stored command and version are not
// replaced before that upload has finished.
bool Texture::StartStreamedUpload(int32_t mipSkip, bool notify)
{
    if (m_StreamData.path.empty() || IsStreamedUploadPending() || GetAsyncUploadManager() == nullptr ||
        !IsGfxDevice())
        return false;
    const AsyncUploadRequestHandle handle = AsyncTextureUpload::QueueAsyncTextureUpload(*this, mipSkip, notify);
    if (!handle.IsValid())
        return false;
    m_StreamedUploadCommand = handle.command;
    m_StreamedUploadVersion = handle.version;
    RegisterTextureID(m_TexID);
    return true;
}

bool Texture::IsStreamedUploadPending() const
{
    // A null command means no upload was started. The version goes with the pointer, so both have
    // to be stored and cleared together.
    return m_StreamedUploadCommand != nullptr &&
           !AsyncUploadManager::IsDone({m_StreamedUploadCommand, m_StreamedUploadVersion});
}

// Lets a texture go without waiting for its upload: the deletion is queued with the upload's
// handle and takes over both IDs. On false nothing has changed and the caller still holds them.
bool Texture::HandStreamedUploadToDeletion(TextureID second)
{
    if (!IsStreamedUploadPending())
        return false;
    const AsyncUploadRequestHandle upload{m_StreamedUploadCommand, m_StreamedUploadVersion};
    const AsyncUploadRequestHandle deletion =
        AsyncTextureUpload::QueueAsyncTextureDelete(m_TexID.m_ID, second.m_ID, upload, true);
    if (!deletion.IsValid())
        return false;
    UnregisterTextureID(m_TexID);
    UnregisterTextureID(second);
    // Zeroed so that PreDestroyCleanup does not free an ID that the queued deletion now owns.
    m_TexID = TextureID();
    m_StreamedUploadCommand = nullptr;
    m_StreamedUploadVersion = 0;
    m_UploadedToGfxDevice = false;
    return true;
}

void Texture::SetFilterMode(int32_t mode)
{
    StoreAndApply(m_TextureSettings.m_FilterMode, mode);
}

void Texture::SetAnisoLevel(int32_t level)
{
    StoreAndApply(m_TextureSettings.m_Aniso, level);
}

void Texture::SetMipMapBias(float bias)
{
    StoreAndApply(m_TextureSettings.m_MipBias, bias);
}

void Texture::SetWrapMode(int32_t mode)
{
    GLTextureSettings& s = m_TextureSettings;
    if (s.m_WrapU == mode && s.m_WrapV == mode && s.m_WrapW == mode)
        return;
    // Sets all three axes before one ApplySettings call, where the per-axis setters would apply up
    // to three times.
    s.m_WrapU = s.m_WrapV = s.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetWrapModeU(int32_t mode)
{
    StoreAndApply(m_TextureSettings.m_WrapU, mode);
}

void Texture::SetWrapModeV(int32_t mode)
{
    StoreAndApply(m_TextureSettings.m_WrapV, mode);
}

void Texture::SetWrapModeW(int32_t mode)
{
    StoreAndApply(m_TextureSettings.m_WrapW, mode);
}

void Texture::SetLightmapFormat(int32_t kind)
{
    StoreAndApply(m_LightmapFormat, kind);
}

void Texture::SetColorSpace(int32_t colorSpace)
{
    StoreAndApply(m_ColorSpace, colorSpace);
}

int32_t Texture::GetActiveTextureColorSpace() const
{
    // The stored colour space counts only while the active one is linear; otherwise the texture is
    // treated as 0.
    return GetActiveColorSpace() == TextureCpp::kLinearColorSpace ? m_ColorSpace : 0;
}

bool Texture::FillAsyncUploadRequest(AsyncTextureUploadRequest& request, int32_t mipSkip, bool notify)
{
    if (m_StreamData.path.empty())
        return false;
    const GLTextureSettings& s = m_TextureSettings;
    request.textureID = request.targetTextureID = m_TexID.m_ID;
    request.mipBias = s.m_MipBias;
    request.Pack(GetMipmapCount(), s.m_Aniso, GetDimension(), 0, s.m_FilterMode, s.m_WrapU, s.m_WrapV, s.m_WrapW);
    // The colour space takes the masked bits and the mip flag is added with an OR, so this
    // assignment has to come first.
    request.flags = static_cast<uint8_t>(GetActiveTextureColorSpace() & kAsyncTextureColorSpaceMask);
    if (HasMipMap())
        request.flags |= kAsyncTextureHasMipMaps;
    request.width = request.dataWidth = GetDataWidth();
    request.height = request.dataHeight = GetDataHeight();
    request.depth = 1;
    request.imageCount = 1;
    request.readOffset = m_StreamData.offset;
    request.mipSkip = mipSkip;
    request.path = m_StreamData.path;
    request.name = GetName();
    request.notifyTexture = notify ? this : nullptr;
    // Cleared while the request is being filled, before the caller can queue it. The relaxed store
    // orders no other memory access.
    m_AsyncReadDone.store(0, std::memory_order_relaxed);
    return true;
}

void Texture::FinishDeviceUpload()
{
    RegisterTextureID(m_TexID);
    ApplySettings();
    m_UploadedToGfxDevice = true;
    // Sent again at upload, because SetName passes a name on only when it changes while a device
    // exists.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SetTextureName(m_TexID, GetName());
}

void Texture::RegisterTextureID(TextureID id)
{
    // A later registration of the same ID replaces the earlier texture. Zero is never stored.
    if (id.m_ID != 0)
        TextureCpp::GetIDMap()[id.m_ID] = this;
}

void Texture::UnregisterTextureID(TextureID id)
{
    auto& map = TextureCpp::GetIDMap();
    auto found = map.find(id.m_ID);
    // Erases the entry only if it still names this texture, as another one may have registered the
    // ID since.
    if (found != map.end() && found->second == this)
        map.erase(found);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    auto& map = TextureCpp::GetIDMap();
    auto found = map.find(id.m_ID);
    return found != map.end() ? found->second : nullptr;
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reload)
{
    if (TextureCpp::s_MasterTextureLimit == limit)
        return;
    TextureCpp::s_MasterTextureLimit = limit;
    if (!reload)
        return;
    // Works in two passes: all affected textures are unloaded, the device catches up, then they
    // are uploaded again. The list remembers which ones to restore.
    dynamic_array<Texture*> reloaded(kMemTempAlloc);
    for (Texture* texture : TextureCpp::LiveTextures())
    {
        // Textures that ignore the limit, have no mips or cannot be reloaded keep their device
        // data.
        if (texture->GetIgnoreMasterTextureLimit() || !texture->HasMipMap() || !texture->IsReloadable())
            continue;
        texture->UnloadFromGfxDevice(false);
        reloaded.push_back(texture);
    }
    // Blocks until the device has passed the fence, and so the unloads queued before it, before
    // new uploads begin.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->WaitOnCPUFence(device->InsertCPUFence());
    for (Texture* texture : reloaded)
        texture->UploadToGfxDevice();
}

int32_t Texture::GetMasterTextureLimit()
{
    return TextureCpp::s_MasterTextureLimit;
}

void Texture::SetAnisotropicFilteringMode(int32_t mode, bool force)
{
    using namespace TextureCpp;
    if (mode == s_AnisotropicFilteringMode && !force)
        return;
    s_AnisotropicFilteringMode = mode;
    // Mode 0 pins the level to 1, mode 2 forces 9 to 16, and other modes allow 1 up to the
    // maximum. The limits must be set before the loop below reapplies the settings.
    if (mode == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        TextureSettings::SetAnisoLimits(kAnisoForcedMin, kAnisoForcedMax);
    else
        TextureSettings::SetAnisoLimits(1, TextureSettings::kMaxAnisoLevel);
    for (Texture* texture : LiveTextures())
        texture->ApplySettings();
}

int32_t Texture::GetAnisotropicFilteringMode()
{
    return TextureCpp::s_AnisotropicFilteringMode;
}

// Handles textures one at a time, so each is uploaded again before the next is unloaded, and no
// fence separates the steps.
void Texture::ReloadAll(bool unload, bool reload, bool forceUnload)
{
    for (Texture* texture : TextureCpp::LiveTextures())
    {
        if (unload)
            texture->UnloadFromGfxDevice(forceUnload);
        if (reload)
            texture->UploadToGfxDevice();
    }
}

bool Texture::IsNonPowerOfTwoSupported(bool mipmaps)
{
    // Without mipmaps the answer is always true; with them the device has to report support level
    // 2.
    return !mipmaps || GetGraphicsCaps().m_NPOTSupport == 2;
}

void FillTextureBindingDesc(TextureBindingDesc& desc, const Texture* texture)
{
    if (texture == nullptr)
    {
        // For null only the ID is written. The other fields keep what they held, so a reader must
        // check the ID first.
        desc.textureID = 0;
        return;
    }
    desc.textureID = texture->GetTextureID().m_ID;
    desc.dimension = static_cast<uint32_t>(texture->GetDimension());
    desc.stereoUsage = static_cast<uint32_t>(texture->GetStereoUsage());
    desc.specialBinding = 0;
    const Vector2f texel = texture->GetTexelSize();
    desc.size = Vector4f(texel.x, texel.y, static_cast<float>(texture->GetGLWidth()),
                         static_cast<float>(texture->GetGLHeight()));
    // Both conditions are needed: a texture with colour space 0 is decoded as non-linear even in
    // linear mode.
    const bool linear = GetActiveColorSpace() == TextureCpp::kLinearColorSpace && texture->GetColorSpace() != 0;
    desc.hdrDecode = GetHDRDecodeValues(texture->GetLightmapFormat(), linear);
}
