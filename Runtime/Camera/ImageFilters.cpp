/*
 * Keeps a camera's image effects in two ordered lists, one run after opaque geometry and one at
 * the end, and draws the full-screen copies that effects and texture conversions need.
 * Registration, whether native or through a script behaviour's hook, ends in one sorted insert
 * keyed by component and function. At render time the current camera stack supplies source and
 * destination, and a list runs as a chain in which each effect reads what the one before wrote.
 * Copies go through a cached hidden material per blit kind to one routine, which saves the device
 * state it changes, binds the target and draws a quad with the chosen passes.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <iterator>

namespace ImageFiltersCpp
{
constexpr uint32_t kBlitMaterialHideFlags = 61;
constexpr const char* kTempName = "ImageEffects Temp";
constexpr const char* kInvalidPass = "Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)";
constexpr const char* kShaderMissing = "Unable to blit. Shader is not yet initialized!";
// The device surface flag that marks a multisampled surface an effect chain writes.
constexpr uint32_t kMultisampleSurfaceFlag = 4;

// Indexed by the value of BlitMaterialKind, so the order must follow the enumerators. An
// enumerator added without a name here would leave a null entry, which the lookups below treat as
// an unknown kind.
const char* const kBlitShaderNames[static_cast<int32_t>(BlitMaterialKind::Count)] = {
    "Hidden/BlitCopy",
    "Hidden/VR/BlitTexArraySlice",
    "Hidden/BlitCopyDepth",
    "Hidden/ConvertTexture",
    "Hidden/BlitToDepth",
    "Hidden/BlitToDepth_MSAA",
    "Hidden/VR/BlitTexArraySliceToDepth",
    "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
    "Hidden/VR/BlitFromTex2DToTexArraySlice",
};
// IDs rather than pointers, so FindBlitMaterial resolves the object again at each use instead of
// holding on to a material that was destroyed elsewhere.
int32_t s_BlitMaterials[static_cast<int32_t>(BlitMaterialKind::Count)] = {}; // instance IDs; 0 none

struct PropertyNames
{
    ShaderTextureName mainTex;
    int32_t mainTexST;
    int32_t depthST[4];
    int32_t arraySliceIndex;
    int32_t faceIndex;
    PropertyNames()
        : mainTex(FastPropertyName::ToID("_MainTex")), mainTexST(FastPropertyName::ToID("_MainTex_ST")),
          depthST{FastPropertyName::ToID("_CameraDepthTexture_ST"),
                  FastPropertyName::ToID("_CameraDepthNormalsTexture_ST"),
                  FastPropertyName::ToID("_LastCameraDepthTexture_ST"),
                  FastPropertyName::ToID("_LastCameraDepthNormalsTexture_ST")},
          arraySliceIndex(FastPropertyName::ToID("_ArraySliceIndex")), faceIndex(FastPropertyName::ToID("_faceIndex"))
    {
        // The member initialisers have already run, so mainTexST holds its ID here. The companion
        // names travel with mainTex whenever it is passed to SetTexture.
        mainTex.scaleOffsetName = mainTexST;
        mainTex.texelSizeName = FastPropertyName::ToID("_MainTex_TexelSize");
        mainTex.hdrDecodeName = FastPropertyName::ToID("_MainTex_HDR");
    }
};
PropertyNames& Names()
{
    // Built at the first call, which keeps the name lookups out of static initialisation.
    static PropertyNames names;
    return names;
}

struct Markers
{
    ProfilerMarker imageEffects;
    ProfilerMarker blit;
    Markers()
    {
        ProfilerMarker::Create(imageEffects, kProfilerCategoryRender, "Camera.ImageEffects", 0);
        ProfilerMarker::Create(blit, kProfilerCategoryRender, "Graphics.Blit", 0);
    }
};
Markers& GetMarkers()
{
    static Markers markers;
    return markers;
}

bool IsArray(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetDimension() == kTexDim2DArray;
}

// The component's position on its game object, used to order effects within a queue. Anything that
// is not a component, or has no game object, gives -1 and so sorts ahead of attached components.
// The index is read when an entry is inserted; the list is not sorted again if components move
// later.
int32_t ComponentOrder(Object* object)
{
    const Component* component = DynamicObjectCast<Component>(object);
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

// Removes the entries of the identity from the list; the number removed that used command buffers.
int32_t RemoveFrom(ImageFilters::FilterList& list, Object* component, ImageFilterEntry::RenderFunction renderFunc)
{
    int32_t commandBufferEntries = 0;
    // Walks backwards so that an erase shifts only entries already visited. The decrement inside
    // the condition ends the loop at index 0 without the unsigned index wrapping into the body.
    for (size_t i = list.size(); i-- > 0;)
    {
        if (list[i].component != component || list[i].renderFunc != renderFunc)
            continue;
        commandBufferEntries += list[i].usesCommandBuffer ? 1 : 0;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return commandBufferEntries;
}

// A script behaviour's effect: its OnRenderImage with the textures' script objects.
void RunScriptImageEffect(Object* component, RenderTexture* source, RenderTexture* destination)
{
    // The entry stores a plain Object, so the hook interface is recovered by a dynamic cast; an
    // object that does not implement it runs nothing.
    auto* behaviour = dynamic_cast<ScriptBehaviourHooksHost*>(component);
    if (behaviour == nullptr)
        return;
    RenderImageEffect(*behaviour, GetOrCreateScriptingWrapper(source), GetOrCreateScriptingWrapper(destination));
}

// The camera colour format of the chain's HDR state.
int32_t ChainColorFormat(bool hdr)
{
    return GetIntermediateColorFormat(hdr, false, false);
}

RenderTexture* NameTemporary(RenderTexture* texture)
{
    if (texture != nullptr)
        texture->SetName(kTempName);
    return texture;
}

// A temporary with the descriptor of `like` (one sample, no depth buffer, the chain's colour format).
RenderTexture* TemporaryLike(const RenderTexture& like, bool hdr, bool clearDynamicScale, bool srgbWhenLinear)
{
    // Size, dimension and the remaining flags come from the given texture; only what an effect's
    // intermediate must not inherit is overridden below.
    RenderTextureDescriptor desc = like.GetRenderTextureDesc();
    desc.antiAliasing = 1;
    desc.depthFormat = kRTDepthNone;
    desc.colorFormat = ChainColorFormat(hdr);
    desc.flags &= ~static_cast<uint32_t>(kRTFlagCreatedFromScript);
    if (clearDynamicScale)
        desc.flags &= ~static_cast<uint32_t>(kRTFlagDynamicallyScalable);
    // The flag is only ever added here: a descriptor that already carries it keeps it, whatever
    // the argument says.
    if (srgbWhenLinear && GetActiveColorSpace() == 1)
        desc.flags |= kRTFlagSRGB;
    return NameTemporary(GetTemporaryRenderTexture(desc));
}

// A temporary of the camera's size (a two-slice array when asked).
RenderTexture* ScreenTemporary(bool hdr, bool array)
{
    return NameTemporary(GetTemporaryRenderTexture(-1, -1, array ? 2 : 1, kRTDepthNone, ChainColorFormat(hdr),
                                                   array ? kTempRTTwoSliceArray : 0u, 1, 0));
}

void ReleaseUnlessSource(RenderTexture* texture, const RenderTexture* source)
{
    // The chain gives back only temporaries it took itself. The source belongs to the caller, who
    // may still read it after the chain.
    if (texture != nullptr && texture != source)
        ReleaseTemporaryRenderTexture(texture);
}

// The multisample surface flag on a multisampled destination's surfaces (the back buffer's when null).
void ApplyMultisampleFlag(GfxDevice& device, RenderTexture* texture)
{
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    if (texture != nullptr)
    {
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
    }
    // A single-sampled or missing colour surface leaves the depth surface unmarked too, so the
    // pair is either marked together or not at all.
    if (!color.IsValid() || color.object->samples <= 1)
        return;
    color.object->flags |= kMultisampleSurfaceFlag;
    if (depth.IsValid())
        depth.object->flags |= kMultisampleSurfaceFlag;
}

// Made when needed; its old contents need not be kept.
void PrepareDestination(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (!texture->IsCreated() && !texture->Create())
        return;
    // After this the old pixels are undefined, so it must not be called on a texture that is still
    // to be read.
    texture->DiscardContents(true, true);
}

void RunEffect(const ImageFilterEntry& entry, RenderTexture* source, RenderTexture* destination)
{
    ProfilerMarkerScope marker(GetMarkers().imageEffects);
    GfxProfileScope gpu(GetGfxDevice(), GetMarkers().imageEffects);
    if (destination != nullptr && !destination->IsCreated())
        destination->Create();
    // Called without a null test: AddImageFilter refuses entries that have no function.
    entry.renderFunc(entry.component, source, destination);
}

void CopyInto(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, uint32_t flags)
{
    // Source slice -1 and a destination slice below 1 keep BlitTexture away from the slice
    // shaders, so this ends up as a plain or a depth copy.
    ImageFilters::BlitTexture(context, source, destination, -1, IsArray(destination) ? -1 : 0, Vector2f(1.0f, 1.0f),
                              Vector2f(0.0f, 0.0f), flags);
}

CameraStackRenderingState* CurrentStack()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentStackState() : nullptr;
}

// Restores the device's wireframe state, switched off meanwhile.
class WireframeOff
{
public:
    explicit WireframeOff(GfxDevice& device) : m_Device(device), m_Saved(device.GetWireframe())
    {
        // In wireframe the full-screen quad would draw only its edges.
        if (m_Saved)
            m_Device.SetWireframe(false);
    }
    ~WireframeOff()
    {
        if (m_Saved)
            m_Device.SetWireframe(true);
    }
    // A copy's destructor would switch wireframe back on while the first scope was still drawing.
    WireframeOff(const WireframeOff&) = delete;
    WireframeOff& operator=(const WireframeOff&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Saved;
};

} // namespace ImageFiltersCpp

const char* GetBlitShaderName(BlitMaterialKind kind)
{
    using namespace ImageFiltersCpp;
    const int32_t index = static_cast<int32_t>(kind);
    // Null tells the callers that the kind itself is out of range, as opposed to a shader that
    // cannot be found.
    return index >= 0 && index < static_cast<int32_t>(BlitMaterialKind::Count) ? kBlitShaderNames[index] : nullptr;
}

// The quiet lookup: it returns null without a message when the shader is not available, and since
// nothing is cached in that case, the next call tries again.
Material* FindBlitMaterial(BlitMaterialKind kind)
{
    using namespace ImageFiltersCpp;
    const char* name = GetBlitShaderName(kind);
    if (name == nullptr)
        return nullptr;
    int32_t& cached = s_BlitMaterials[static_cast<int32_t>(kind)];
    // The unchecked cast relies on this table being written in one place, below, with the ID of a
    // material.
    auto* material = static_cast<Material*>(InstanceIDToObject(cached));
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    Shader* shader = Shader::FindShaderByName(name);
    if (shader == nullptr)
        return nullptr;
    // The old material lost its shader and is replaced. It is destroyed only once a shader has
    // been found, because overwriting the cached ID would otherwise leave it with no one to free
    // it.
    if (material != nullptr)
        DestroySingleObject(material);
    material = Material::CreateMaterial(name, shader);
    material->SetHideFlags(kBlitMaterialHideFlags);
    cached = material->GetInstanceID();
    return material;
}

Material* GetBlitMaterial(BlitMaterialKind kind)
{
    using namespace ImageFiltersCpp;
    Material* material = FindBlitMaterial(kind);
    // Reports only a valid kind whose shader is missing; an out-of-range kind returns null
    // silently.
    QUARN_FAIL_RETURN_IF(material == nullptr && GetBlitShaderName(kind) != nullptr, nullptr, kShaderMissing);
    return material;
}

ImageFilters::ImageFilters() : m_OpaqueFilters(kMemCamera), m_FinalFilters(kMemCamera)
{
    using namespace ImageFiltersCpp;
}

void ImageFilters::AddImageFilter(const ImageFilterEntry& entry)
{
    using namespace ImageFiltersCpp;
    if (entry.renderFunc == nullptr)
        return;
    // Adding the same component and function again moves the entry instead of doubling it, even
    // when its queue changed, since both lists are searched. It runs before the count goes up, so
    // a replaced entry is not counted twice.
    RemoveImageFilter(entry.component, entry.renderFunc);
    if (entry.usesCommandBuffer)
        ++m_UsesCommandBufferCount;
    FilterList& list = entry.queue == ImageFilterQueue::AfterOpaque ? m_OpaqueFilters : m_FinalFilters;
    const int32_t order = ComponentOrder(entry.component);
    // The list stays sorted by queue, then by component index, with equals in order of arrival.
    // The scan from the end stops at the last entry that may precede the new one. With indices 1,
    // 3, 3 in one queue, a new 3 goes to position 3, a new 2 to position 1, and a new 0 finds no
    // predecessor and goes to the front.
    size_t insertAt = 0;
    for (size_t i = list.size(); i-- > 0;)
    {
        const ImageFilterEntry& other = list[i];
        if (other.queue < entry.queue || (other.queue == entry.queue && ComponentOrder(other.component) <= order))
        {
            insertAt = i + 1;
            break;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    // A camera's image effects decide its stack's target.
    Camera::NoteStackInputsChanged();
}

// The identity does not say which queue the entry was in, so both lists are searched. The command
// buffer count drops by exactly the matching entries, and removing an unknown identity changes
// neither list nor count.
void ImageFilters::RemoveImageFilter(Object* component, ImageFilterEntry::RenderFunction renderFunc)
{
    using namespace ImageFiltersCpp;
    m_UsesCommandBufferCount -= RemoveFrom(m_OpaqueFilters, component, renderFunc);
    m_UsesCommandBufferCount -= RemoveFrom(m_FinalFilters, component, renderFunc);
    Camera::NoteStackInputsChanged();
}

// The behaviour hooks register one callback (OnRenderImage's), which the script entry runs.
void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    using namespace ImageFiltersCpp;
    // Looks the behaviour up as a live object by its ID; one that no longer resolves is not
    // registered.
    Object* component = filter.behaviour != nullptr ? FindLiveObject(filter.behaviour->GetInstanceID()) : nullptr;
    if (component == nullptr || filter.callback == nullptr)
        return;
    ImageFilterEntry entry;
    entry.component = component;
    // Every script entry carries this same function, so the component alone tells one script
    // effect from another.
    entry.renderFunc = &RunScriptImageEffect;
    entry.transformsToLDR = filter.transformsToLDR;
    entry.usesCommandBuffer = filter.usesCommandBuffer;
    // The stage is cast, not mapped, so its values must match those of ImageFilterQueue.
    entry.queue = static_cast<ImageFilterQueue>(filter.stage);
    AddImageFilter(entry);
}

void ImageFilters::RemoveImageFilter(ScriptBehaviourHooksHost* behaviour, ImageFilterCallback callback)
{
    using namespace ImageFiltersCpp;
    // The callback is only tested for null and is not compared: script entries do not store it.
    if (behaviour == nullptr || callback == nullptr)
        return;
    if (Object* component = FindLiveObject(behaviour->GetInstanceID()))
        RemoveImageFilter(component, &RunScriptImageEffect);
}

// Every effect but the last writes a new temporary, and the last writes the destination. For
// effects A, B, C from S to D: A reads S and writes T1, B reads T1 and writes T2, T1 is released,
// C reads T2 and writes D, T2 is released. At most two temporaries are held at once. A null
// texture stands for the back buffer.
void ImageFilters::RenderImageFilters(ShaderPassContext& passContext, RenderTexture* source,
                                      RenderTexture* destination, const FilterList& filters)
{
    using namespace ImageFiltersCpp;
    ProfilerMarkerScope marker(GetMarkers().imageEffects);
    GfxDevice& device = GetGfxDevice();
    if (filters.empty())
    {
        // Preparing the destination discards its contents, which would destroy the picture when
        // source and destination are the same texture.
        if (source != destination)
        {
            ApplyMultisampleFlag(device, destination);
            PrepareDestination(destination);
        }
        const RectInt savedViewport = device.GetViewport();
        CameraStackRenderingState* stack = CurrentStack();
        // The last camera of a stack copies only into its own pixel rectangle of the destination,
        // not over the whole texture.
        if (stack != nullptr && stack->IsLastCameraOfStack() && destination != nullptr)
        {
            const Rectf rect = stack->currentCamera->GetPixelRect();
            // The edges are rounded, not the size, so that neighbouring cameras meet without a
            // gap. For x 100.4 and width 50.4 the edges are 100 and 151, which gives a width of
            // 51; rounding the width alone would give 50 and stop a pixel short of a neighbour
            // starting at 150.8.
            const int32_t x0 = static_cast<int32_t>(std::lround(rect.x));
            const int32_t y0 = static_cast<int32_t>(std::lround(rect.y));
            const int32_t x1 = static_cast<int32_t>(std::lround(rect.x + rect.width));
            const int32_t y1 = static_cast<int32_t>(std::lround(rect.y + rect.height));
            // Bound before the viewport is set. The blit binds the destination again, and
            // kKeepViewport stops that second bind from replacing the viewport.
            RenderTexture::SetActive(destination);
            device.SetViewport(RectInt{x0, y0, x1 - x0, y1 - y0});
            CopyInto(passContext, source, destination, BlitFlags::kBindDestination | BlitFlags::kKeepViewport);
        }
        else
            CopyInto(passContext, source, destination, BlitFlags::kBindDestination);
        device.SetViewport(savedViewport);
        return;
    }

    // Once an effect turns the picture into LDR this stays false for the rest of the chain. A null
    // source counts as LDR.
    bool hdr = source != nullptr && IsHDRFormat(source->GetColorFormat());
    RenderTexture* current = source;
    size_t first = 0;
    // A lone AfterScale effect working in place already gets its own temporary further down, so
    // the extra copy to full size is spared.
    const bool directAfterScale =
        filters[0].queue == ImageFilterQueue::AfterScale && source == destination && filters.size() == 1;
    // No earlier effect exists to write a full-size picture, so a copy makes one before the first
    // effect reads it.
    if (filters[0].queue == ImageFilterQueue::AfterScale && !directAfterScale)
    {
        RenderTexture* fullSize = ScreenTemporary(hdr, IsArray(source));
        PrepareDestination(fullSize);
        CopyInto(passContext, source, fullSize, BlitFlags::kBindDestination);
        current = fullSize;
    }
    // Stops one short and leaves `first` at the last entry; with a single effect the body does not
    // run and `first` stays 0.
    for (; first + 1 < filters.size(); ++first)
    {
        const ImageFilterEntry& entry = filters[first];
        hdr = hdr && !entry.transformsToLDR;
        // The input of an AfterScale effect must not be dynamically scaled, so the effect before
        // it writes a temporary without that flag.
        const bool nextAfterScale = filters[first + 1].queue == ImageFilterQueue::AfterScale;
        // A null input has no descriptor to copy, so the camera's size is used.
        RenderTexture* output = current != nullptr ? TemporaryLike(*current, hdr, nextAfterScale, true)
                                                   : ScreenTemporary(hdr, false);
        PrepareDestination(output);
        RunEffect(entry, current, output);
        ReleaseUnlessSource(current, source);
        current = output;
    }

    const ImageFilterEntry& last = filters[first];
    hdr = hdr && !last.transformsToLDR;
    // An effect cannot read and write one texture, so it writes a temporary that is copied back
    // afterwards. This happens only when a single effect runs with source equal to destination,
    // both null included; in longer chains `current` is a temporary by now.
    const bool inPlace = destination == current;
    RenderTexture* output = destination;
    if (inPlace)
    {
        const bool clearScale = last.queue == ImageFilterQueue::AfterScale;
        output = destination != nullptr ? TemporaryLike(*destination, hdr, clearScale, false) : ScreenTemporary(hdr, false);
    }
    ApplyMultisampleFlag(device, output);
    PrepareDestination(output);
    RunEffect(last, current, output);
    ReleaseUnlessSource(current, source);
    if (inPlace && output != nullptr)
    {
        ApplyMultisampleFlag(device, output);
        // The destination was also the effect's input, so its contents may be discarded only now
        // that the effect has run.
        PrepareDestination(destination);
        CopyInto(passContext, output, destination, BlitFlags::kBindDestination);
        ReleaseTemporaryRenderTexture(output);
    }
}

// Picks the blit material from the formats and slices, then draws with all its passes. A null
// source with a real destination is a grab from the current target instead, and scale, offset,
// slices and flags are then ignored.
void ImageFilters::BlitTexture(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                               int32_t sourceSlice, int32_t destinationSlice, const Vector2f& scale,
                               const Vector2f& offset, uint32_t flags)
{
    using namespace ImageFiltersCpp;
    if (source == nullptr && destination != nullptr)
    {
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        const Rectf rect = camera != nullptr ? camera->GetRenderTargetRect()
                                             : Rectf(0.0f, 0.0f, static_cast<float>(destination->GetWidth()),
                                                     static_cast<float>(destination->GetHeight()));
        destination->GrabFromCurrentTarget(static_cast<int32_t>(std::lround(rect.x)),
                                           static_cast<int32_t>(std::lround(rect.y)),
                                           static_cast<int32_t>(std::lround(rect.width)),
                                           static_cast<int32_t>(std::lround(rect.height)));
        return;
    }
    // Also ends the case of both being null, so the source is known to be non-null from here on.
    if (source == destination)
        return;
    const bool arrayDestination = destination == nullptr || IsArray(destination);
    // Depth is tested first and wins over any slice. Otherwise a non-array source into slice 1
    // takes FromTex2DToTexArraySlice, an array source with slice 0 takes TexArraySlice, and an
    // array source with slice -1 into slice 0 stays Copy. A null destination counts as an array.
    BlitMaterialKind kind = BlitMaterialKind::Copy;
    if (IsDepthFormat(source->GetColorFormat()))
        kind = BlitMaterialKind::CopyDepth;
    else if (!IsArray(source) && destinationSlice >= 1 && arrayDestination)
        kind = BlitMaterialKind::FromTex2DToTexArraySlice;
    else if ((IsArray(source) && sourceSlice >= 0) || (destinationSlice >= 1 && arrayDestination))
        kind = BlitMaterialKind::TexArraySlice;
    Material* material = GetBlitMaterial(kind);
    if (material == nullptr)
        return;
    // The cached material is shared by all blits of its kind and keeps the last slice, so the
    // value is set every time.
    if (kind == BlitMaterialKind::FromTex2DToTexArraySlice || kind == BlitMaterialKind::TexArraySlice)
        material->SetFloat(Names().arraySliceIndex, static_cast<float>(sourceSlice));
    Blit(passContext, source, destination, destinationSlice, *material, -1, flags, -1, scale, offset);
}

void ImageFilters::BlitToCubeFace(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* cube,
                                  int32_t face)
{
    if (Material* material = GetBlitMaterial(BlitMaterialKind::Copy))
        Blit(passContext, source, cube, -1, *material, -1, BlitFlags::kBindDestination | BlitFlags::kSetMainTexture,
             face, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void ImageFilters::Blit(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                        int32_t destinationSlice, Material& material, int32_t pass, uint32_t flags, int32_t cubeFace,
                        const Vector2f& scale, const Vector2f& offset)
{
    using namespace ImageFiltersCpp;
    // The reference taken here keeps the shared data for the length of the draw. Each path past
    // the null test must reach the Release at the end, so no return may be added in between.
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    if (data == nullptr)
        return;
    Shader* shader = data->shader;
    if (shader == nullptr)
        shader = Shader::GetDefaultShader();
    if (shader != nullptr)
    {
        // The source is bound when the material has a _MainTex property, even if the caller did
        // not ask; the flag forces it for materials without one.
        if ((flags & BlitFlags::kSetMainTexture) == 0 && material.HasProperty(Names().mainTex.name))
            flags |= BlitFlags::kSetMainTexture;
        DoBlit(passContext, source, destination, destinationSlice, *data, material.GetName(), *shader, pass, flags,
               cubeFace, scale, offset);
    }
    data->Release();
}

void ImageFilters::DoBlit(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                          int32_t destinationSlice, const SharedMaterialData& data, const char* materialName,
                          Shader& shader, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale,
                          const Vector2f& offset)
{
    using namespace ImageFiltersCpp;
    const ShaderLabShader* form = shader.GetShaderLabShader();
    // Only the first subshader is used. A shader without any counts 0 passes: pass -1 then returns
    // silently below, while pass 0 is reported as invalid.
    const int32_t passCount = form != nullptr && form->GetSubShaderCount() > 0 ? form->GetSubShader(0).GetPassCount() : 0;
    QUARN_FAIL_RETURN_VOID_IF(pass < -1 || pass >= passCount,
                              Format(kInvalidPass, pass, materialName != nullptr ? materialName : "", passCount).c_str());
    if (passCount == 0)
        return;
    ProfilerMarkerScope marker(GetMarkers().blit);
    GfxDevice& device = GetGfxDevice();
    // This and the two scopes after it restore the device state on every way out, including the
    // early return when the quad cannot be filled.
    SavedDeviceMatrices savedMatrices(device);
    WireframeOff wireframe(device);
    // No XR device module is registered on this host: no texture is an eye texture, so the blit
    // always runs with single-pass stereo off.
    ScopedStereoSuspend stereo(device);
    Matrix4x4f projection;
    // Maps 0 to 1 in x and y onto the whole target, which is why the quad below runs from 0, 0 to
    // 1, 1.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetWorldMatrix(Matrix4x4f::Identity);
    device.UpdateViewProjectionMatrix();

    const bool activeMultisampled = [&] {
        RenderSurfaceHandle colors[kMaxSupportedRenderTargets];
        RenderSurfaceHandle depth;
        device.GetActiveRenderSurfaces(colors, depth);
        return colors[0].IsValid() && colors[0].object->samples > 1;
    }();
    // Without kBindDestination the quad goes to whatever target is active, except that a
    // multisampled active target makes the blit bind the destination anyway.
    if ((flags & BlitFlags::kBindDestination) != 0 || activeMultisampled)
    {
        // Other dimensions, and the back buffer, are bound with slice 0 whatever the caller
        // passed.
        const bool sliced = destination != nullptr && (destination->GetDimension() == kTexDim2DArray ||
                                                       destination->GetDimension() == kTexDim3D ||
                                                       destination->GetDimension() == kTexDimCubeArray);
        RenderTexture::SetActive(destination, 0, cubeFace, sliced ? destinationSlice : 0,
                                 (flags & BlitFlags::kKeepViewport) != 0 ? kRTCallerKeepViewport : 0u);
    }

    // Contents stored upside down (a negative texel height) are read flipped.
    const bool flip = source != nullptr && source->GetTexelSize().y < 0.0f;
    if (destination != nullptr && source != nullptr)
    {
        // The inequality of the two flags is an exclusive or: reading flipped turns the picture
        // over once. A source with its flag set that is read flipped gives a cleared flag, and one
        // with a clear flag gives a set one. A source that is not a render texture counts as
        // clear.
        const auto* sourceTarget = dynamic_cast<const RenderTexture*>(source);
        destination->SetOrientationFlag((sourceTarget != nullptr && sourceTarget->GetOrientationFlag()) != flip);
    }

    // The blit's own values live in this temporary sheet, so scale and offset are not written into
    // a material that other draws share.
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.ReserveProperties(8);
    sheet.ReserveValueBytes(160);
    PropertyNames& names = Names();
    if ((flags & BlitFlags::kSetMainTexture) != 0)
    {
        if (source != nullptr)
        {
            const ShaderTextureFacts facts = GetShaderTextureFacts(*source);
            sheet.SetTexture(names.mainTex, &facts);
        }
        else
            sheet.SetTexture(names.mainTex, nullptr);
        // Scale goes in x and y, offset in z and w; 1, 1, 0, 0 samples the whole source.
        sheet.SetVector(names.mainTexST, Vector4f(scale.x, scale.y, offset.x, offset.y), 0);
    }
    // Identity scale and offset, so a shader that also samples a camera depth texture reads it
    // whole.
    for (int32_t name : names.depthST)
        sheet.SetVector(name, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), 0);

    // Filled once and drawn again for each pass below.
    if (!FillScreenQuad(device, flip, 0.0f, 0.0f, 1.0f, 1.0f))
        return;
    const uint32_t channels = 1u << static_cast<int32_t>(ShaderChannel::Vertex) |
                              1u << static_cast<int32_t>(ShaderChannel::TexCoord0);
    SubShader& subShader = form->GetSubShader(0);
    // Pass -1 on a shader with 3 passes runs 0, 1 and 2; pass 1 runs only 1.
    const int32_t firstPass = pass < 0 ? 0 : pass;
    const int32_t endPass = pass < 0 ? passCount : pass + 1;
    // The material's keywords join the context's for the passes only.
    const ShaderKeywordSet contextKeywords = passContext.keywords;
    passContext.keywords.OrWith(data.keywords);
    for (int32_t p = firstPass; p < endPass; ++p)
    {
        // A pass that cannot be applied is skipped with `continue`, not `return`, because the
        // context's keywords must still be put back after the loop.
        if (!data.ApplyPass(device, *subShader.GetPass(p), passContext, &passContext))
            continue;
        // Applied after the pass so that the blit's values come last, and repeated because each
        // pass is applied anew.
        device.ApplyPropertySheet(sheet);
        DrawScreenQuad(device, channels);
    }
    passContext.keywords = contextKeywords;
}

RenderTexture* RenderOpaqueImageFilters(const ImageFilters& filters)
{
    using namespace ImageFiltersCpp;
    CameraStackRenderingState* stack = CurrentStack();
    if (stack == nullptr)
        return nullptr;
    // In place with no effect there is nothing to run.
    RenderTexture* target = stack->GetCurrentSourceTarget();
    if (!filters.GetOpaqueFilters().empty())
        ImageFilters::RenderImageFilters(GetShaderPassContextOrFallback(), target, target, filters.GetOpaqueFilters());
    // Fetched after the effects have run, and returned even when there were none; null means only
    // that no stack is rendering.
    return stack->GetOrCreateStackTarget();
}

RenderTexture* RenderFinalImageFilters(const ImageFilters& filters)
{
    using namespace ImageFiltersCpp;
    CameraStackRenderingState* stack = CurrentStack();
    if (stack == nullptr)
        return nullptr;
    RenderTexture* source = stack->GetCurrentSourceTarget();
    RenderTexture* destination = stack->GetCurrentFinalTarget();
    // The last effect may write the destination directly, with no blit to carry the orientation
    // over, so the flag is copied before the chain starts.
    if (source != nullptr && destination != nullptr)
        destination->SetOrientationFlag(source->GetOrientationFlag());
    // Runs for an empty list too, unlike the opaque step: the empty case is what copies the source
    // to the final target.
    ImageFilters::RenderImageFilters(GetShaderPassContextOrFallback(), source, destination, filters.GetFinalFilters());
    return stack->IsLastCameraOfStack() ? stack->GetEffectsFinalTarget() : stack->GetOrCreateStackTarget();
}

// A negative face draws a plain copy into the destination; any other face draws pass 0 of the
// conversion shader into that cube face.
void DrawTextureConversion(Texture& source, RenderTexture& destination, int32_t face)
{
    using namespace ImageFiltersCpp;
    const Vector2f scale(1.0f, 1.0f);
    const Vector2f offset(0.0f, 0.0f);
    ShaderPassContext& context = GetShaderPassContextOrFallback();
    if (face < 0)
    {
        if (Material* material = GetBlitMaterial(BlitMaterialKind::Copy))
            ImageFilters::Blit(context, &source, &destination, 0, *material, -1, BlitFlags::kBindDestination, -1,
                               scale, offset);
        return;
    }
    Material* material = GetBlitMaterial(BlitMaterialKind::ConvertTexture);
    if (material == nullptr)
        return;
    // Passed through the context's properties, not the material; the context must therefore be the
    // same one given to the blit below.
    context.properties.SetFloat(Names().faceIndex, 0, static_cast<float>(face));
    ImageFilters::Blit(context, &source, &destination, 0, *material, 0, BlitFlags::kBindDestination, face, scale,
                       offset);
}

IImageFilterList* FindCameraImageFilters(GameObject& gameObject)
{
    using namespace ImageFiltersCpp;
    Camera* camera = gameObject.QueryComponent<Camera>();
    // The list belongs to the camera, so the pointer must not be kept beyond the camera's life; a
    // game object without a camera gives null.
    return camera != nullptr ? &camera->GetImageFilters() : nullptr;
}
