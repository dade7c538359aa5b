#pragma once
// QuarnEngine.Texture2DArray: an array of 2D slices of one size and format made by script code,
// readable, with the full mip chain when its creation flags ask for it. A size, depth or format the
// engine refuses raises ArgumentException. allSlices (-1) names every slice where a slice is asked
// for. Main thread.
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstdint>

namespace QuarnEngine
{
class Texture2DArray : public Texture
{
    SCRIPT_CLASS(Texture2DArray, Texture)

public:
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
              Experimental::Rendering::TextureCreationFlags flags);

    bool get_isReadable();
    static int32_t get_allSlices();
};
} // namespace QuarnEngine
