#include "Classes/FrameDriver/FontAtlasCapture.h"

#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <cstdio>

namespace FontAtlasCaptureCpp
{
// Equal atlases give equal files: a fixed zlib level and row filter.
constexpr PNGWriteSettings kAtlasPNGSettings{6, PNGRowFilter::Sub};
// The built-in resource the default font is loaded from.
constexpr const char* kBuiltinFontFile = "Arial.ttf";
} // namespace FontAtlasCaptureCpp

bool SaveFontAtlas(const std::string& path)
{
    using namespace FontAtlasCaptureCpp;
    TextRendering::Font* font = TextRendering::GetDefaultFont();
    Texture2D* texture =
        font != nullptr ? DynamicObjectCast<Texture2D>(InstanceIDToObject(font->GetTexture())) : nullptr;
    ImageReference atlas;
    QUARN_FAIL_RETURN_IF(texture == nullptr || !texture->GetImageReference(0, 0, atlas) ||
                             atlas.format != kTexFormatAlpha8,
                         false, Format("Cannot save the font atlas to \"%s\": the built-in font has no readable atlas",
                                       path.c_str())
                                    .c_str());
    // The PNG writer takes RGB or RGBA rows: each coverage byte goes to all three channels. The texture
    // keeps its bottom row first and a PNG file its top row: the rows go in reverse, so the glyphs stand
    // upright in the file.
    Image rgb(atlas.width, atlas.height, kTexFormatRGB24, kMemTempAlloc);
    const ImageReference& out = rgb.GetReference();
    for (int32_t y = 0; y < atlas.height; ++y)
    {
        const uint8_t* from = atlas.data + static_cast<size_t>(atlas.height - 1 - y) * atlas.rowPitch;
        uint8_t* to = out.data + static_cast<size_t>(y) * out.rowPitch;
        for (int32_t x = 0; x < atlas.width; ++x)
            to[x * 3] = to[x * 3 + 1] = to[x * 3 + 2] = from[x];
    }
    if (!WriteImageFile(path.c_str(), out, TextureEncodeFormat::PNG, 0, kAtlasPNGSettings))
        return false;
    std::printf("Saved font atlas of %s to %s (%d x %d, %zu glyphs)\n", kBuiltinFontFile, path.c_str(), atlas.width,
                atlas.height, font->GetImpl().m_CharacterRects.size());
    return true;
}
