// The natives of the script classes QuarnEngine.Cubemap, QuarnEngine.Texture2DArray,
// QuarnEngine.CubemapArray and QuarnEngine.Texture3D: each makes a new readable texture of its kind
// for its script object and answers whether it keeps its pixels; a 2D array's "all slices" value.
// A refused creation (the engine's error logged) leaves the script object without a texture. Main
// thread.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace TextureKindsBindingsCpp
{
// Binds the new texture to its script object once made, else destroys it.
template <class T, class Init> bool CreateFor(ScriptingObjectPtr self, Init&& init)
{
    T* texture = Object::Produce<T>();
    texture->Reset();
    if (!init(*texture))
    {
        DestroySingleObject(texture);
        return false;
    }
    texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AttachScriptingWrapper(self, texture);
    return true;
}
} // namespace TextureKindsBindingsCpp

namespace CubemapBindings
{
bool Internal_CreateImpl(ScriptingObjectPtr self, int32_t extent, int32_t mipCount, int32_t format, int32_t flags,
                         void* nativeTexture)
{
    return TextureKindsBindingsCpp::CreateFor<Cubemap>(
        self,
        [&](Cubemap& cubemap) { return cubemap.InitCubemap(extent, extent, format, flags, mipCount, nativeTexture); });
}

bool get_isReadable(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Cubemap>(self).GetIsReadable();
}
} // namespace CubemapBindings

namespace Texture2DArrayBindings
{
bool Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t mipCount,
                         int32_t format, int32_t flags)
{
    return TextureKindsBindingsCpp::CreateFor<Texture2DArray>(
        self, [&](Texture2DArray& array) { return array.InitTexture(width, height, depth, format, flags, mipCount); });
}

bool get_isReadable(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture2DArray>(self).GetIsReadable();
}

int32_t get_allSlices()
{
    return -1;
}
} // namespace Texture2DArrayBindings

namespace CubemapArrayBindings
{
bool Internal_CreateImpl(ScriptingObjectPtr self, int32_t extent, int32_t cubemapCount, int32_t mipCount,
                         int32_t format, int32_t flags)
{
    return TextureKindsBindingsCpp::CreateFor<CubemapArray>(
        self,
        [&](CubemapArray& cubes) { return cubes.InitTexture(extent, extent, cubemapCount, format, flags, mipCount); });
}

bool get_isReadable(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<CubemapArray>(self).GetIsReadable();
}
} // namespace CubemapArrayBindings

namespace Texture3DBindings
{
bool Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t mipCount,
                         int32_t format, int32_t flags)
{
    return TextureKindsBindingsCpp::CreateFor<Texture3D>(
        self, [&](Texture3D& volume) { return volume.InitTexture(width, height, depth, format, flags, mipCount); });
}

bool get_isReadable(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Texture3D>(self).GetIsReadable();
}
} // namespace Texture3DBindings
