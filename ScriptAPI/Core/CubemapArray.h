#pragma once
// QuarnEngine.CubemapArray: an array of cubemaps of one edge and format made by script code,
// readable, with the full mip chain when its creation flags ask for it. A size, count or format the
// engine refuses raises ArgumentException. Main thread.
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstdint>

namespace QuarnEngine
{
class CubemapArray : public Texture
{
    SCRIPT_CLASS(CubemapArray, Texture)

public:
    void Ctor(int32_t width, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format,
              Experimental::Rendering::TextureCreationFlags flags);

    bool get_isReadable();
};
} // namespace QuarnEngine
