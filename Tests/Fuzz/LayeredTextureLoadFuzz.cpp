// Cubemaps, 2D arrays, cubemap arrays and 3D textures as stored data, through the streamed and the
// converting readers on the same bytes, then awakened (uploaded to the null device) and, when they
// hold pixels, their mips rebuilt. Checks that nothing crashes or reads outside the data, that a
// texture with pixels holds what its sizes and mip chain need, and that no object is left behind.
//
// Input: options byte (bit 0: swap bytes; bits 1-2: 0 cubemap, 1 2D array, 2 cubemap array, 3 3D
// texture), the tree blob's byte count (UInt32, little-endian), the blob, the data's byte count
// (UInt32), the data.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace LayeredTextureLoadFuzz
{
// Runs its body once per process: the fuzz entry calls it for each input and the seed writer
// before it produces textures, and the static flag turns later calls into a plain return.
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    InitializeSafeBinaryReadConversions();
    // A device that is already set is kept; the null one is installed only when there is none.
    if (GetUncheckedGfxDevice() == nullptr)
        SetGfxDevice(CreateNullGfxDevice(kGfxRendererNull));
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    // A reference into the global caps, so the flags below take effect there. They are set after
    // FillNullDeviceCaps so that the fill cannot overwrite them; all three array and volume kinds
    // then count as supported.
    RenderTextureCaps& kinds = GetGraphicsCaps().m_RenderTextures;
    kinds.has3DTextures = kinds.has2DArrayTextures = kinds.hasCubeArrayTextures = true;
}

// 1,048,576 bytes, inclusive. Textures above it still get their size checks; only the mip rebuild
// is skipped, which keeps a single input from taking too long.
constexpr uint64_t kRebuildLimit = 1u << 20; // bytes of pixels whose mips the target still rebuilds

// Shared by the three kinds other than the plain cubemap. The caller works out needed from the
// loaded sizes before this body runs, so it describes the texture as it was before awakening.
template <class T> void CheckElements(T& texture, uint64_t needed)
{
    texture.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    if (texture.GetPixelData() != nullptr)
    {
        // Checked ahead of Apply, which works on these pixels.
        FUZZ_CHECK(texture.GetDataSize() >= needed);
        if (texture.GetDataSize() <= kRebuildLimit)
            texture.Apply(true);
    }
    // Holds for a texture without pixels too.
    FUZZ_CHECK(texture.GetMipmapCount() >= 1);
}
} // namespace LayeredTextureLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LayeredTextureLoadFuzz;
    using namespace StoredObjectFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    // Counted after InitializeOnce, so objects that startup creates are not taken for leftovers of
    // this input.
    const size_t objectsBefore = GetLiveObjectCount();
    // Bits above the kind are ignored: 0x05 gives 2 (cubemap array) with swapping on, and 0x0D
    // gives the same.
    const int kind = (data[0] >> 1) & 3;
    switch (kind)
    {
        case 0:
            ReadBothWays<Cubemap>(data, size, [](Cubemap& cubemap) {
                cubemap.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
                // A cubemap without pixel data passes with nothing more to check; otherwise it
                // must have six square faces.
                if (const SharedTextureData* pixels = cubemap.GetTextureData())
                {
                    FUZZ_CHECK(pixels->GetImageCount() == 6);
                    FUZZ_CHECK(cubemap.GetDataWidth() == cubemap.GetDataHeight());
                    if (pixels->GetDataSize() <= kRebuildLimit)
                        cubemap.RebuildMipMap();
                }
            });
            break;
        case 1:
            ReadBothWays<Texture2DArray>(data, size, [](Texture2DArray& array) {
                // The 64-bit count makes the product 64-bit, so large stored sizes do not wrap at
                // 32 bits and make the need look small.
                CheckElements(array, array.GetSliceDataSize() * static_cast<uint64_t>(array.GetElementCount()));
            });
            break;
        case 2:
            ReadBothWays<CubemapArray>(data, size, [](CubemapArray& array) {
                CheckElements(array, static_cast<uint64_t>(array.GetFaceDataSize()) * array.GetElementCount());
            });
            break;
        default:
            ReadBothWays<Texture3D>(data, size, [](Texture3D& volume) {
                // Mips of a volume shrink in depth as well, so the need is computed over the whole
                // chain, with the element count as depth, instead of as one slice size times a
                // count.
                CheckElements(volume, ComputeMipChainSize(volume.GetDataWidth(), volume.GetDataHeight(),
                                                          volume.GetElementCount(), volume.GetGraphicsFormat(),
                                                          volume.GetMipmapCount()));
            });
            break;
    }
    // Both reads are over here, so whatever they produced must be gone, including after data that
    // was cut short.
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace LayeredTextureLoadFuzz
{
// Writes three seeds from one texture and then destroys it, so the caller must not use the texture
// afterwards.
template <class T> bool WriteKind(const std::string& folder, const char* name, T& texture, uint8_t kind)
{
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(texture, tree, stored);
    // The inverse of the entry's decoding: kind 2 becomes 4, and the swapped seed below carries 5.
    const uint8_t options = static_cast<uint8_t>(kind << 1);
    bool ok = WriteSeed(folder, (std::string(name)).c_str(), MakeSeed(tree, stored, {}, options));
    // The full tree with only the first half of the data, so reading runs out partway. The write
    // stands before "&& ok", so it happens even when an earlier one failed.
    ok = WriteSeed(folder, (std::string(name) + "-cut").c_str(),
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2), {}, options)) &&
         ok;
    ok = WriteSeed(folder, (std::string(name) + "-swapped").c_str(), MakeSeed(tree, stored, {}, options | 1)) && ok;
    DestroySingleObject(&texture);
    return ok;
}
} // namespace LayeredTextureLoadFuzz

// Writes seeds for each of the four kinds; the number given to WriteKind must match the entry's
// switch, or the bytes would be read as another class.
int main(int argc, char** argv)
{
    using namespace LayeredTextureLoadFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int32_t rgba8 = GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, false);
    Cubemap* cubemap = Object::Produce<Cubemap>();
    cubemap->Reset();
    // Six images, as the cubemap check demands.
    cubemap->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipmaps, 6, -1);
    bool ok = WriteKind(folder, "seed-cubemap", *cubemap, 0);
    Texture2DArray* array = Object::Produce<Texture2DArray>();
    array->Reset();
    // Width and height may differ here, since only the cubemap case demands square faces.
    array->InitTexture(8, 4, 3, rgba8, 1, -1);
    ok = WriteKind(folder, "seed-array", *array, 1) && ok;
    CubemapArray* cubes = Object::Produce<CubemapArray>();
    cubes->Reset();
    cubes->InitTexture(4, 4, 2, rgba8, 1, -1);
    ok = WriteKind(folder, "seed-cube-array", *cubes, 2) && ok;
    Texture3D* volume = Object::Produce<Texture3D>();
    volume->Reset();
    volume->InitTexture(4, 4, 2, rgba8, 1, -1);
    ok = WriteKind(folder, "seed-volume", *volume, 3) && ok;
    return ok ? 0 : 1;
}
#endif
