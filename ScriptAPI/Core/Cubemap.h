#pragma once
// QuarnEngine.Cubemap: a cube texture of six square faces made by script code, readable, with the
// full mip chain when its creation flags ask for it. A size or format the engine refuses raises
// ArgumentException; a destroyed cubemap raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstdint>

namespace QuarnEngine
{
class Cubemap : public Texture
{
    SCRIPT_CLASS(Cubemap, Texture)

public:
    void Ctor(int32_t width, Experimental::Rendering::GraphicsFormat format,
              Experimental::Rendering::TextureCreationFlags flags);

    bool get_isReadable();
};
} // namespace QuarnEngine
