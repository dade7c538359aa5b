#pragma once
// What the script-made texture kinds share at creation: the mip count their flags ask for and the
// exception a refused creation raises. Main thread.
#include "ScriptAPI/Core/GraphicsFormat.h"

#include <cstdint>

namespace QuarnEngine
{
// -1 (the full chain) with MipChain, else one level.
inline int32_t MipCountOf(Experimental::Rendering::TextureCreationFlags flags)
{
    return (static_cast<int32_t>(flags) &
            static_cast<int32_t>(Experimental::Rendering::TextureCreationFlags::MipChain)) != 0
               ? -1
               : 1;
}

// ArgumentException "Failed to create texture because of invalid parameters.".
[[noreturn]] void ThrowTextureCreationFailed();
} // namespace QuarnEngine
