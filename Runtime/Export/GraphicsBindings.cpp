// The natives of the script class QuarnEngine.Graphics: render buffers made the active targets after
// the checks scripts rely on (Graphics.SetRenderTarget), Graphics.Blit's copy and material forms,
// meshes drawn for one frame (Graphics.DrawMesh), and a texture drawn at once over a screen rectangle
// (Graphics.Internal_DrawTexture). Main thread.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshIntermediateRenderer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GUITextureQueue.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"

#include <algorithm>

namespace GraphicsBindingsCpp
{
// The engine object behind an optional argument: null for none or a destroyed object.
template <class T> T* OptionalNative(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? ScriptingObjectWithIntPtrField<T>(wrapper).GetPtr() : nullptr;
}

// Blits write render textures only (the script argument is typed so); another texture kind raises.
RenderTexture* TargetOf(ScriptingObjectPtr texture)
{
    Object* object = OptionalNative<Object>(texture);
    RenderTexture* rt = DynamicObjectCast<RenderTexture>(object);
    if (object != nullptr && rt == nullptr)
        ScriptingRaiseArgumentException("Graphics.Blit: the destination must be a render texture.");
    return rt;
}

bool IsBackBuffer(const RenderSurfaceBase* surface)
{
    return surface != nullptr && surface->backBuffer != 0;
}

bool IsMemoryless(const RenderSurfaceBase* surface)
{
    return (surface->flags & kSurfaceMemoryless) != 0;
}

// The checks in the order scripts see their messages; the first failure raises.
void CheckBuffers(const ScriptingRenderBuffer* colors, int32_t count, const ScriptingRenderBuffer* depth)
{
    if (count <= 0)
        ScriptingRaiseArgumentException("Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array.");
    if (depth == nullptr || depth->surface == nullptr)
        ScriptingRaiseArgumentException("Graphics.SetRenderTarget called with bad depth RenderBuffer.");
    const bool depthFromScreen = IsBackBuffer(depth->surface);
    const bool firstFromScreen = IsBackBuffer(colors[0].surface);
    for (int32_t i = 0; i < std::min(count, static_cast<int32_t>(kMaxSupportedRenderTargets)); ++i)
    {
        const RenderSurfaceBase* surface = colors[i].surface;
        if (surface == nullptr)
            ScriptingRaiseArgumentException("Graphics.SetRenderTarget called with bad color RenderBuffer.");
        const bool fromScreen = IsBackBuffer(surface);
        if (fromScreen != firstFromScreen)
            ScriptingRaiseArgumentException("Graphics.SetRenderTarget called with the color RenderBuffer array having "
                                            "both from-RT and from-Screen RenderBuffers.");
        if (fromScreen != depthFromScreen)
        {
            if (fromScreen)
                ScriptingRaiseArgumentException("Graphics.SetRenderTarget called with color RenderBuffer from screen "
                                                "and depth RenderBuffer from RenderTexture");
            ScriptingRaiseArgumentException("Graphics.SetRenderTarget called with depth RenderBuffer from screen and "
                                            "color RenderBuffer from RenderTexture");
        }
    }
}

// Takes the surface's pending actions and starts it afresh.
void TakeActions(RenderSurfaceBase* surface, uint8_t& load, uint8_t& store)
{
    load = surface->loadAction;
    store = surface->storeAction;
    surface->loadAction = kLoadActionLoad;
    surface->storeAction = kStoreActionStore;
}

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// A 2D array source is copied slice for slice (-1); any other into the destination's first slice.
int32_t DestinationSliceFor(const Texture* source)
{
    return source != nullptr && source->GetDimension() == kTexDim2DArray ? -1 : 0;
}

// The most instances one instanced draw of a mesh takes.
constexpr int32_t kMaxDrawMeshInstanceCount = 1023;
} // namespace GraphicsBindingsCpp

namespace GraphicsBindings
{
void Internal_SetMRTSimple_Injected(ScriptingArrayPtr colorBuffers, const ScriptingRenderBuffer* depthBuffer,
                                    int32_t mipLevel, int32_t face, int32_t depthSlice)
{
    using namespace GraphicsBindingsCpp;
    if (colorBuffers == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("color"));
    const int32_t count = static_cast<int32_t>(ScriptingArrayLength(colorBuffers));
    const ScriptingRenderBuffer* colors =
        count > 0 ? static_cast<const ScriptingRenderBuffer*>(
                        ScriptingArrayGetElementAddress(colorBuffers, sizeof(ScriptingRenderBuffer), 0))
                  : nullptr;
    CheckBuffers(colors, count, depthBuffer);

    RenderTargetSetup setup;
    setup.colorCount = static_cast<uint32_t>(std::min(count, static_cast<int32_t>(kMaxSupportedRenderTargets)));
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        setup.color[i] = colors[i].surface;
        TakeActions(colors[i].surface, setup.colorLoadAction[i], setup.colorStoreAction[i]);
    }
    setup.depth = depthBuffer->surface;
    TakeActions(depthBuffer->surface, setup.depthLoadAction, setup.depthStoreAction);
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        if (IsMemoryless(setup.color[i]) &&
            (setup.colorLoadAction[i] == kLoadActionLoad || setup.colorStoreAction[i] == kStoreActionStore))
            ScriptingRaiseArgumentException(
                "Memoryless color RenderBuffer with index %d can't be used with load/store action.", static_cast<int>(i));
    }
    if (IsMemoryless(setup.depth) &&
        (setup.depthLoadAction == kLoadActionLoad || setup.depthStoreAction == kStoreActionStore))
        ScriptingRaiseArgumentException("Memoryless depth RenderBuffer can't be used with load/store action.");
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.depthSlice = depthSlice;
    setup.flags = 0;

    RenderTexture* rt = DynamicObjectCast<RenderTexture>(FindLiveObject(colors[0].renderTextureInstanceID));
    ApplyRenderTargetSetup(setup, rt, 0);
}

// A plain copy of source into dest (null: the back buffer); an array source fills every slice. A
// texture that is not a render texture goes through the copy material.
void Blit2(ScriptingObjectPtr source, ScriptingObjectPtr dest)
{
    using namespace GraphicsBindingsCpp;
    Texture* from = OptionalNative<Texture>(source);
    RenderTexture* to = TargetOf(dest);
    RenderTexture* fromTarget = DynamicObjectCast<RenderTexture>(from);
    if (from == nullptr || fromTarget != nullptr)
    {
        ImageFilters::BlitTexture(GetShaderPassContextOrFallback(), fromTarget, to, -1, DestinationSliceFor(from),
                                  Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), BlitFlags::kBindDestination);
        return;
    }
    if (Material* copy = GetBlitMaterial(BlitMaterialKind::Copy))
        ImageFilters::Blit(GetShaderPassContextOrFallback(), from, to, DestinationSliceFor(from), *copy, -1,
                           BlitFlags::kBindDestination | BlitFlags::kSetMainTexture, -1, Vector2f(1.0f, 1.0f),
                           Vector2f(0.0f, 0.0f));
}

// The material's pass (-1 every pass) from source into dest; setRT false draws into the active target.
void Internal_BlitMaterial5(ScriptingObjectPtr source, ScriptingObjectPtr dest, ScriptingObjectPtr mat, int32_t pass,
                            bool setRT)
{
    using namespace GraphicsBindingsCpp;
    Material* material = OptionalNative<Material>(mat);
    if (material == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("mat"));
    Texture* from = OptionalNative<Texture>(source);
    ImageFilters::Blit(GetShaderPassContextOrFallback(), from, TargetOf(dest), DestinationSliceFor(from), *material,
                       pass, setRT ? BlitFlags::kBindDestination : 0u, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// The record is copied and its two script objects made engine objects (null or destroyed: none). A
// missing texture draws nothing; each drawn texture joins the GUI repaint's quads.
void Internal_DrawTexture(const ScriptBindingRecords::DrawTextureArguments* args)
{
    using namespace GraphicsBindingsCpp;
    const ScriptBindingRecords::DrawTextureArguments copy = *args;
    Texture* texture = OptionalNative<Texture>(static_cast<ScriptingObjectPtr>(copy.texture));
    Material* material = OptionalNative<Material>(static_cast<ScriptingObjectPtr>(copy.material));
    if (texture == nullptr)
        return;
    const Rectf screenRect(copy.screenRect[0], copy.screenRect[1], copy.screenRect[2], copy.screenRect[3]);
    const Rectf sourceRect(copy.sourceRect[0], copy.sourceRect[1], copy.sourceRect[2], copy.sourceRect[3]);
    const ColorRGBAf color(copy.color[0], copy.color[1], copy.color[2], copy.color[3]);
    GUITextureQueue::Add(screenRect, texture->GetInstanceID(), material != nullptr ? material->GetInstanceID() : 0);
    // Without a graphics device (a host that only records the GUI) there is nothing to draw into.
    if (GetUncheckedGfxDevice() == nullptr)
        return;
    DrawGUITexture(screenRect, texture, sourceRect, copy.leftBorder, copy.rightBorder, copy.topBorder,
                   copy.bottomBorder, ToColorRGBA32(color),
                   Vector4f(copy.borderWidths[0], copy.borderWidths[1], copy.borderWidths[2], copy.borderWidths[3]),
                   Vector4f(copy.cornerRadiuses[0], copy.cornerRadiuses[1], copy.cornerRadiuses[2],
                            copy.cornerRadiuses[3]),
                   material, copy.pass);
}

int32_t Internal_GetMaxDrawMeshInstanceCount()
{
    return GraphicsBindingsCpp::kMaxDrawMeshInstanceCount;
}

// The mesh joins this frame's drawing as an intermediate renderer: in the camera's list, or every
// camera's without one. The renderer keeps its own copy of the block's values.
void Internal_DrawMesh_Injected(ScriptingObjectPtr mesh, int32_t submeshIndex, const Matrix4x4f* matrix,
                                ScriptingObjectPtr material, int32_t layer, ScriptingObjectPtr camera,
                                ScriptingObjectPtr properties, int32_t castShadows, bool receiveShadows,
                                ScriptingObjectPtr probeAnchor, int32_t lightProbeUsage,
                                ScriptingObjectPtr lightProbeProxyVolume)
{
    using namespace GraphicsBindingsCpp;
    ShaderPropertySheet* block = OptionalNative<ShaderPropertySheet>(properties);
    if (block != nullptr)
        block->ComputeHash();
    DrawMeshImmediate(OptionalNative<Mesh>(mesh), submeshIndex, *matrix, OptionalNative<Material>(material), layer,
                      OptionalNative<Camera>(camera), block, static_cast<ShadowCastingMode>(castShadows),
                      receiveShadows, InstanceIDOf(OptionalNative<Object>(probeAnchor)), lightProbeUsage,
                      InstanceIDOf(OptionalNative<Object>(lightProbeProxyVolume)));
}
} // namespace GraphicsBindings
