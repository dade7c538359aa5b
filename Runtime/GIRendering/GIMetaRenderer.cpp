/*
 * Renders the albedo or emission of renderers into a lightmap-space texture by drawing their
 * meshes with the materials' meta passes. Both ways out share one path: RenderMetaPassToTexture
 * sets up a temporary target and draws all entries twice, and the caller then either reads the
 * pixels back at once or starts an asynchronous readback. That function leaves its texture active
 * and possibly a frame open, so its callers have to close the frame and reset the active target. A
 * small adapter object at the end offers both ways through the registered interface.
 */
#include "Runtime/GIRendering/GIMetaRenderer.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/ScriptableRenderLoop/RenderPipelineDefaultMaterials.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GI/GITextureOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/dynamic_array.h"

// Takes the material's name, then the object's.
const char* const kGIMissingMetaPassMessage = "GI: material '%s' does not have Meta pass, and could not find default "
                                              "material. Object '%s' will not be affecting GI.\n";
const char* const kGIMetaPassSetupFailedMessage =
    "GI: Setting up material '%s' failed. Does your shader have compilation errors? Object '%s' will not be "
    "affecting GI.";

namespace
{
constexpr const char* kStandardShaderName = "Standard";
constexpr const char* kNotAvailable = "N/A";
constexpr int32_t kEmissionGraphicsFormat = 48; // four 16-bit floats
const ColorRGBAf kAlbedoClear(0.0f, 0.0f, 0.0f, 0.0f);
// Emission starts with an alpha of 1, albedo with 0, so texels no mesh reaches differ in alpha
// between the two modes.
const ColorRGBAf kEmissionClear(0.0f, 0.0f, 0.0f, 1.0f);

// A material with the meta pass it draws with and its shader's active sub-shader.
struct MetaMaterial
{
    Material* material = nullptr;
    // Negative means there is no meta pass to draw with; DrawEntry then turns to the fallback.
    int32_t pass = -1;
    int32_t subShader = 0;
};

// A null material gives a pass of -1, so an empty material slot is treated like a material without
// a meta pass.
MetaMaterial MetaMaterialOf(Material* material)
{
    MetaMaterial meta;
    if (material == nullptr)
        return meta;
    meta.material = material;
    meta.pass = FindMetaPass(*material);
    const Shader* shader = material->GetShader();
    if (const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr)
        meta.subShader = form->m_ActiveSubShader;
    return meta;
}

// The material the meta render falls back on: the render pipeline's default, else one of the built-in
// "Standard" shader (made for the render when needed, kept in `made` to be destroyed after it).
MetaMaterial FindDefaultMetaMaterial(Material*& made)
{
    MetaMaterial fromPipeline =
        MetaMaterialOf(GetRenderPipelineDefaultMaterial(static_cast<int32_t>(RenderPipelineMaterialKind::Default)));
    // A pipeline default without a meta pass is no use as a fallback, so the search goes on.
    if (fromPipeline.pass >= 0)
        return fromPipeline;
    Shader* standard = Shader::FindShaderByName(kStandardShaderName);
    if (standard == nullptr)
        return {};
    // made is set on this path alone. The pipeline's own material is never stored there, so the
    // caller can't destroy it by mistake.
    made = Material::CreateMaterial(kStandardShaderName, standard);
    return MetaMaterialOf(made);
}

// What one entry draws: its materials paired with sub-meshes, its meshes, property block and world.
struct EntryDraw
{
    const Object* object = nullptr;
    // One pair for each material slot, the sub-mesh index counted in the whole mesh, batch offset
    // included.
    dynamic_array<std::pair<Material*, int32_t>> pairs{kMemTempAlloc};
    Mesh* mesh = nullptr;
    Mesh* additionalStreams = nullptr;
    const ShaderPropertySheet* propertyBlock = nullptr;
    // Stays identity for a renderer without a render transform.
    Matrix4x4f world = Matrix4x4f::Identity;
};

// Only a mesh renderer itself draws: other renderer kinds and terrains (no terrain module here) give
// nothing, as an entry of no mesh does.
bool CollectEntryDraw(const GIRenderEntry& entry, EntryDraw& draw)
{
    Object* object = InstanceIDToObject(entry.instanceID);
    // Compares the exact type, so classes derived from MeshRenderer are left out as well; the cast
    // below relies on this test.
    if (object == nullptr || object->GetTypeRecord() != MeshRenderer::GetTypeStatic())
        return false;
    MeshRenderer& renderer = static_cast<MeshRenderer&>(*object);
    draw.object = &renderer;
    if (Transform* transform = renderer.GetRenderTransform())
        draw.world = transform->GetLocalToWorldMatrix();
    const int32_t firstSubMesh = renderer.GetStaticBatchFirstSubMesh();
    const int32_t subMeshCount = renderer.GetStaticBatchSubMeshCount();
    for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        // Slots beyond the batch's sub-meshes draw the last one again: with first sub-mesh 4, a
        // count of 2 and three slots, the pairs get 4, 5 and 5. A count of 0 leaves the slot
        // number as it is.
        const int32_t index = subMeshCount != 0 && slot >= subMeshCount ? subMeshCount - 1 : slot;
        draw.pairs.push_back({renderer.GetMaterial(slot).Resolve(), firstSubMesh + index});
    }
    draw.mesh = PPtr<Mesh>(renderer.GetMeshID()).Resolve();
    draw.additionalStreams = renderer.GetAdditionalVertexStreams();
    draw.propertyBlock = renderer.GetCustomProperties();
    // On false the draw may be partly filled, so it must not be used.
    return draw.mesh != nullptr && !draw.pairs.empty();
}

// Keeps null materials and objects printable in the messages.
const char* NameOrNotAvailable(const Object* object)
{
    return object != nullptr ? object->GetName() : kNotAvailable;
}

// Must follow a successful ApplyPass, whose vertexChannels tell which vertex data to bind. A
// sub-mesh whose data or buffers can't be set up is left out without a message.
void DrawSubMesh(GfxDevice& device, const EntryDraw& draw, int32_t subMesh, uint32_t vertexChannels)
{
    MeshRenderingData* data = MeshRenderingData::Create(device, *draw.mesh, kMemTempAlloc);
    if (data == nullptr)
        return;
    // If this fails, second is null and the mesh is drawn without the additional streams.
    MeshRenderingData* second = draw.additionalStreams != nullptr
                                    ? MeshRenderingData::Create(device, *draw.additionalStreams, kMemTempAlloc)
                                    : nullptr;
    MeshDrawBuffers buffers;
    if (data->SetupDrawBuffers(device, vertexChannels, subMesh, false, second, buffers))
    {
        // Comes after the material's pass, so the renderer's own property values are laid over the
        // material's.
        if (draw.propertyBlock != nullptr)
            device.ApplyPropertySheetShared(*draw.propertyBlock);
        device.SetWorldMatrix(draw.world);
        device.DrawBuffers(buffers.streams.indexBuffer, buffers.range.topology, buffers.streams.vertexBuffers,
                           buffers.streams.strides, buffers.streams.streamCount, &buffers.range, 1,
                           buffers.declaration);
    }
    // Reached whether or not the draw took place, so both sets of rendering data are released on
    // either path.
    if (second != nullptr)
        second->Release();
    data->Release();
}

void DrawEntry(GfxDevice& device, const GIRenderEntry& entry, const EntryDraw& draw, const MetaMaterial& fallback,
               int32_t flags, GIRenderMode mode)
{
    // Places the entry in the target through its own scale and offset; all of its sub-meshes share
    // the binding.
    BindMetaLightmapST(device, entry.lightmapST);
    ShaderPassContext& context = GetShaderPassContextOrFallback();
    for (const auto& [material, subMesh] : draw.pairs)
    {
        MetaMaterial meta = MetaMaterialOf(material);
        // Replaces material, pass and sub-shader together, since the indices are valid only for
        // the shader they came from.
        if (meta.pass < 0)
            meta = fallback;
        if (meta.pass < 0)
        {
            PrintConsoleMessage(kGIMissingMetaPassMessage, NameOrNotAvailable(material),
                                NameOrNotAvailable(draw.object));
            // Gives up this slot only; the entry's other materials are still drawn.
            continue;
        }
        // The flags are those of the slot's own material even when the fallback draws in its
        // place, and an empty slot counts as 0. Albedo is drawn without this test.
        if (mode == GIRenderMode::Emission &&
            !IsDrawnByMetaRender(flags, mode, material != nullptr ? material->GetLightmapFlags() : 0))
            continue;
        uint32_t vertexChannels = 0;
        if (!meta.material->ApplyPass(device, meta.subShader, meta.pass, context, &vertexChannels))
        {
            ErrorStringObject(Format(kGIMetaPassSetupFailedMessage, NameOrNotAvailable(meta.material),
                                     NameOrNotAvailable(draw.object))
                                  .c_str(),
                              draw.object != nullptr ? draw.object->GetInstanceID() : entry.instanceID);
            continue;
        }
        DrawSubMesh(device, draw, subMesh, vertexChannels);
    }
}
} // namespace

void RenderMetaPassObjects(int32_t flags, const GIRenderEntry* entries, size_t entryCount, GIRenderMode mode)
{
    Material* made = nullptr;
    // Found once for the call and shared by all entries.
    const MetaMaterial fallback = FindDefaultMetaMaterial(made);
    GfxDevice& device = GetGfxDevice();
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // Without lightmap settings the boost is 1, which leaves the albedo unscaled.
    const float albedoBoost = lightmaps != nullptr ? lightmaps->GetGISettings().m_AlbedoBoost : 1.0f;
    // Set before the loop because the passes of all entries read these globals; ResetMetaControls
    // follows the last draw.
    SetMetaPassGlobals(flags, mode, albedoBoost, GetActiveColorSpace() == 1);
    for (size_t i = 0; i < entryCount; ++i)
    {
        // A new one for each entry, so nothing collected for one renderer carries over to the
        // next.
        EntryDraw draw;
        if (CollectEntryDraw(entries[i], draw))
            DrawEntry(device, entries[i], draw, fallback, flags, mode);
    }
    ResetMetaControls();
    // Only after the loop, because the fallback points at this material while entries are drawn.
    if (made != nullptr)
        DestroySingleObject(made);
}

// Returns the texture still active, or null when none could be had. The caller releases it to the
// pool, ends the frame if beganFrame is true, and resets the active render texture.
RenderTexture* RenderMetaPassToTexture(GfxDevice& device, GIRenderMode mode, int32_t width, int32_t height,
                                       const GIRenderEntry* entries, size_t entryCount, int32_t flags, bool& beganFrame)
{
    beganFrame = false;
    const bool emission = mode == GIRenderMode::Emission;
    const int32_t format = emission ? kEmissionGraphicsFormat : GetGraphicsCaps().GetDefaultFormat(kDefaultFormatColor);
    // Emission is written as it is; only an albedo target in an sRGB format has the device encode
    // on write.
    const bool srgbWrite = !emission && IsSRGBFormat(format);
    RenderTexture* texture = GetTemporaryRenderTexture(width, height, 1, kRTDepthNone, format, 0, 1, 0);
    // Returns before a frame is begun or any device state is changed, so there is nothing to undo.
    if (texture == nullptr)
        return nullptr;
    if (!device.IsInsideFrame())
    {
        // Drawing needs an open frame. One that was open already belongs to the caller's
        // surroundings, and beganFrame stays false so that nobody here ends it.
        device.BeginFrame();
        beganFrame = true;
    }
    const bool savedSRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(srgbWrite);
    RenderTexture::SetActive(texture);
    device.Clear(kGfxClearAll, emission ? kEmissionClear : kAlbedoClear, 1.0f, 0);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const bool savedInvert = device.GetInvertProjectionMatrix();
    Matrix4x4f projection;
    // Maps the unit square onto the whole target, so a lightmap coordinate from 0 to 1 lands on
    // its texel.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetInvertProjectionMatrix(false);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetWorldMatrix(Matrix4x4f::Identity);

    RenderMetaPassObjects(flags, entries, entryCount, mode);
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(true);
    // The same entries again as lines. Filled triangles cover only texels whose centre lies inside
    // them, so the lines add texels along the chart edges and triangles too thin to hit a centre.
    RenderMetaPassObjects(flags, entries, entryCount, mode);
    device.SetWireframe(savedWireframe);

    device.SetSRGBWrite(savedSRGBWrite);
    device.SetInvertProjectionMatrix(savedInvert);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    // The world matrix goes last, because setting the view matrix resets it.
    device.SetWorldMatrix(savedWorld);
    return texture;
}

// pixels must have room for width * height texels: 8 bytes each for emission and 4 for albedo, so
// 256x256 takes 524288 or 262144 bytes.
bool RenderMetaToImage(GIRenderMode mode, const GIRenderEntry* entries, size_t entryCount, int32_t flags, void* pixels,
                       int32_t width, int32_t height, bool swizzle)
{
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    RenderTexture* texture =
        RenderMetaPassToTexture(device, mode, width, height, entries, entryCount, flags, beganFrame);
    if (texture == nullptr)
        return false;
    const bool emission = mode == GIRenderMode::Emission;
    const int32_t texelBytes = emission ? 8 : 4;
    ImageReference image{emission ? kTexFormatRGBAHalf : kTexFormatARGB32, width, height, width * texelBytes,
                         static_cast<uint8_t*>(pixels)};
    // Reads from the render texture left active above, so it has to come before the texture is
    // released and the target reset.
    const bool read = device.ReadPixels(image, 0, 0, width, height, 0, 0);
    ReleaseTemporaryRenderTexture(texture);
    if (beganFrame)
        device.EndFrame();
    // The conversion works in place on 4-byte texels, so it must not touch the 8-byte emission
    // data, nor a buffer that was not filled.
    if (read && swizzle && !emission)
        ConvertARGBToRGBA(static_cast<uint8_t*>(pixels), width, height);
    RenderTexture::SetActive(nullptr);
    return read;
}

namespace
{
bool RequestReadback(GIRenderMode mode, int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                     GIReadbackRecord& record, int32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    // The device reads a texture in command order, so one requested earlier may go back to the pool.
    if (record.texture != nullptr)
        ReleaseTemporaryRenderTexture(record.texture);
    record.texture = RenderMetaPassToTexture(device, mode, width, height, entries, entryCount, flags, beganFrame);
    // Each mode has its own request in the record, while the texture slot is shared by both.
    AsyncGPUReadbackBuffer& request = mode == GIRenderMode::Albedo ? record.albedo : record.emission;
    // The texture is kept in the record after the call; the next request on the same record gives
    // it back to the pool. If no texture could be had, the record holds null and the result is
    // false.
    const bool accepted = record.texture != nullptr &&
                          request.RequestTextureMip(record.texture, 0) != AsyncGPUReadbackBuffer::kStatusIdle;
    if (beganFrame)
        device.EndFrame();
    RenderTexture::SetActive(nullptr);
    return accepted;
}
} // namespace

bool RequestAlbedoReadback(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                           GIReadbackRecord& record, int32_t flags)
{
    // Without a graphics device the call reports the message and returns false before the record
    // is touched.
    QUARN_FAIL_RETURN_IF(!HasGIGraphicsDevice(), false, kGINoGraphicsDeviceMessage);
    return RequestReadback(GIRenderMode::Albedo, width, height, entries, entryCount, record, flags);
}

bool RequestEmissionReadback(int32_t width, int32_t height, const GIRenderEntry* entries, size_t entryCount,
                             GIReadbackRecord& record, int32_t flags)
{
    return RequestReadback(GIRenderMode::Emission, width, height, entries, entryCount, record, flags);
}

namespace
{
// Holds no state of its own; each method forwards to the free functions above.
class GIMetaRenderer final : public IGIMetaRenderer
{
public:
    bool RenderMetaToImage(GIRenderMode mode, const GIRenderEntry* entries, size_t entryCount, int32_t flags,
                           void* pixels, int32_t width, int32_t height, bool swizzle) override
    {
        // The leading :: is needed: the method's own name hides the free function, and without it
        // the call would recurse without end.
        return ::RenderMetaToImage(mode, entries, entryCount, flags, pixels, width, height, swizzle);
    }
    bool SupportsAsyncReadback() const override { return HasGIGraphicsDevice(); }
    bool RequestReadback(GIRenderMode mode, const GIRenderEntry* entries, size_t entryCount, int32_t flags,
                         GIReadbackRecord& record, int32_t width, int32_t height) override
    {
        // Any mode other than albedo is handled as emission.
        return mode == GIRenderMode::Albedo
                   ? RequestAlbedoReadback(width, height, entries, entryCount, record, flags)
                   : RequestEmissionReadback(width, height, entries, entryCount, record, flags);
    }
};
GIMetaRenderer g_Renderer;
} // namespace

void RegisterGIMetaRenderer()
{
    // The registry gets a pointer to a file-level object, so nobody may delete it.
    SetGIMetaRenderer(&g_Renderer);
}

void UnregisterGIMetaRenderer()
{
    // Clears the registration only while it is still this renderer, so one installed since then
    // stays in place.
    if (GetGIMetaRenderer() == &g_Renderer)
        SetGIMetaRenderer(nullptr);
}
