#pragma once
// QuarnEngine.Texture3D: a volume texture made by script code, readable, with the full mip chain
// when its creation flags ask for it. A size or format the engine refuses (a side above 2048, a
// compressed format) raises ArgumentException. Main thread.
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstdint>

namespace QuarnEngine
{
class Texture3D : public Texture
{
    SCRIPT_CLASS(Texture3D, Texture)

public:
    void Ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
              Experimental::Rendering::TextureCreationFlags flags);

    bool get_isReadable();
};
} // namespace QuarnEngine
