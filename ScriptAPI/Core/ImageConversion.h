#pragma once
// QuarnEngine.ImageConversion: encodes a readable texture's first image (RGB24 or RGBA32) as the bytes
// of a PNG file, 8-bit RGB; null, with an error, for any other texture. Main thread.
#include "ScriptAPI/Core/Texture2D.h"

#include <cstdint>

namespace QuarnEngine
{
class ImageConversion final : public System::Object
{
    SCRIPT_CLASS(ImageConversion, System::Object)

public:
    // A null texture raises ArgumentNullException.
    static ScriptRuntime::Ref<System::Array<uint8_t>> EncodeToPNG(ScriptRuntime::Ref<Texture2D> texture);
};
} // namespace QuarnEngine
