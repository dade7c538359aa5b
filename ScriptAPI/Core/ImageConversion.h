#pragma once
// QuarnEngine.ImageConversion: a readable texture's first image as the bytes of a PNG file (8-bit RGB,
// or RGB with alpha for formats with alpha, top row first), and PNG or JPEG bytes loaded into a
// texture, which takes the image's size and format (bytes of neither give an 8 x 8 placeholder).
// Main thread.
#include "ScriptAPI/Core/Texture2D.h"

#include <cstdint>

namespace QuarnEngine
{
class ImageConversion final : public System::Object
{
    SCRIPT_CLASS(ImageConversion, System::Object)

public:
    // A null texture raises ArgumentNullException, one that is not readable ArgumentException; null
    // when the encoding fails (logged).
    static ScriptRuntime::Ref<System::Array<uint8_t>> EncodeToPNG(ScriptRuntime::Ref<Texture2D> texture);
    // True when the texture now holds the decoded image or the placeholder; it stays readable. A null
    // texture raises ArgumentNullException for "tex".
    static bool LoadImage(ScriptRuntime::Ref<Texture2D> texture, ScriptRuntime::Ref<System::Array<uint8_t>> data);
    // The same; with markNonReadable the texture is marked no longer readable after the upload.
    static bool LoadImage(ScriptRuntime::Ref<Texture2D> texture, ScriptRuntime::Ref<System::Array<uint8_t>> data,
                          bool markNonReadable);
};
} // namespace QuarnEngine
