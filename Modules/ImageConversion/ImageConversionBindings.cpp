// The natives of the script class QuarnEngine.ImageConversion: a readable texture's first image as
// PNG bytes. Textures keep their bottom row first; the file holds the top row first. Main thread.
#include "Modules/ImageConversion/ImageConversion.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <cstring>
#include <vector>

namespace ImageConversionBindings
{
// Null, with an error naming the texture, for a texture without pixels in memory or of a format other
// than RGB24 (3) and RGBA32 (4).
ScriptingArrayPtr EncodeToPNG(ScriptingObjectPtr texture)
{
    Texture2D& native = GetNativeOfScriptObject<Texture2D>(texture);
    ImageReference image;
    QUARN_FAIL_RETURN_IF(!native.GetImageReference(0, 0, image), nullptr,
                         "EncodeToPNG: the texture is not readable", native.GetInstanceID());
    QUARN_FAIL_RETURN_IF(image.format != kTexFormatRGB24 && image.format != kTexFormatRGBA32, nullptr,
                         "EncodeToPNG: only RGB24 and RGBA32 textures are encoded", native.GetInstanceID());
    PNGSourceImage source;
    source.pixels = image.data;
    source.width = image.width;
    source.height = image.height;
    source.rowPitch = static_cast<size_t>(image.rowPitch);
    source.format = image.format == kTexFormatRGB24 ? PNGSourceFormat::RGB8 : PNGSourceFormat::RGBA8;
    source.rows = PNGRowOrder::BottomFirst;
    std::vector<uint8_t> png;
    if (!EncodeToPNG(source, png))
        return nullptr;
    const int32_t length = static_cast<int32_t>(png.size());
    ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, length);
    std::memcpy(ScriptingArrayGetElementAddress(array, 1, 0), png.data(), png.size());
    return array;
}
} // namespace ImageConversionBindings
