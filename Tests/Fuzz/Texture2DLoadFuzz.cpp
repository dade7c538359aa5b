// 2D textures read from stored data: the whole input is the stored Texture2D form (class version
// 2) read through the streamed reader, then the loaded texture is awakened (uploaded to the null
// device when one is installed), its pixels viewed and its chain rebuilt. Checks that nothing
// crashes or touches memory outside the pixels, that a texture with pixels holds at least its image
// size times its image count, that its sizes and mip count are in range, and that no object is left
// behind.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectStreams.h"

namespace Texture2DLoadFuzz
{
void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
}
} // namespace Texture2DLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Texture2DLoadFuzz::StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    StoredObjectStreams::ReadStoredFields(*texture, bytes);
    texture->CheckConsistency();
    texture->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    if (const SharedTextureData* pixels = texture->GetTextureData())
    {
        FUZZ_CHECK(pixels->GetDataSize() >= pixels->GetImageSize() * static_cast<uint64_t>(pixels->GetImageCount()));
        FUZZ_CHECK(texture->GetDataWidth() > 0 && texture->GetDataWidth() <= Texture2D::kMaxTextureSize);
        FUZZ_CHECK(texture->GetDataHeight() > 0 && texture->GetDataHeight() <= Texture2D::kMaxTextureSize);
        ImageReference level;
        for (int32_t mip = 0; mip < texture->GetMipmapCount(); ++mip)
            if (texture->GetImageReference(0, mip, level))
                FUZZ_CHECK(level.width >= 1 && level.height >= 1 && level.data != nullptr);
        if (texture->GetDataWidth() * static_cast<int64_t>(texture->GetDataHeight()) <= 256 * 256)
            texture->RebuildMipMap();
    }
    FUZZ_CHECK(texture->GetMipmapCount() >= 1 && texture->GetMipmapCount() <= 32);
    DestroySingleObject(texture);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}
