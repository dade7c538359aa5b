#pragma once
// A camera's image effects and the blit that effects, render loops and script blits draw with: each
// camera's opaque and final effect lists run as chains through pooled temporaries (at most two held),
// and the blit draws one full-screen quad of a material's passes with the source as "_MainTex". Its
// nine built-in materials are made on first use from built-in shaders found by name. An effect is a
// component with a render function from a source into a destination texture (null: the back
// buffer); script behaviours' OnRenderImage effects join through IImageFilterList.
//
// Threads: main thread.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Material;
class Object;
class RenderTexture;
class Shader;
class Texture;
class SharedMaterialData;
struct ShaderPassContext;

// Where an effect runs; the after-opaque queue wins over after-scale when an effect carries both.
enum class ImageFilterQueue : int32_t
{
    AfterOpaque = 0,
    Final = 1,
    AfterScale = 2, // after dynamic-resolution upscaling: always reads a full-size texture
};

// One effect. The component and the render function together are the entry's identity (the script
// side's record of the same name is `ImageFilter`, BehaviourModuleHooks.h).
struct ImageFilterEntry
{
    using RenderFunction = void (*)(Object* component, RenderTexture* source, RenderTexture* destination);
    Object* component = nullptr;
    RenderFunction renderFunc = nullptr;
    bool transformsToLDR = false;
    bool usesCommandBuffer = false;
    ImageFilterQueue queue = ImageFilterQueue::Final;
};

// Bits of the blit's flags.
namespace BlitFlags
{
constexpr uint32_t kBindDestination = 1u << 0;
constexpr uint32_t kSetMainTexture = 1u << 1; // added when the shader declares "_MainTex"
constexpr uint32_t kKeepViewport = 1u << 2;
} // namespace BlitFlags

// The built-in blit materials, by the index GetBlitMaterial takes.
enum class BlitMaterialKind : int32_t
{
    Copy = 0,                     // "Hidden/BlitCopy"
    TexArraySlice = 1,            // "Hidden/VR/BlitTexArraySlice"
    CopyDepth = 2,                // "Hidden/BlitCopyDepth"
    ConvertTexture = 3,           // "Hidden/ConvertTexture"
    ToDepth = 4,                  // "Hidden/BlitToDepth"
    ToDepthMSAA = 5,              // "Hidden/BlitToDepth_MSAA"
    TexArraySliceToDepth = 6,     // "Hidden/VR/BlitTexArraySliceToDepth"
    TexArraySliceToDepthMSAA = 7, // "Hidden/VR/BlitTexArraySliceToDepth_MSAA"
    FromTex2DToTexArraySlice = 8, // "Hidden/VR/BlitFromTex2DToTexArraySlice"
    Count = 9,
};
// The shader name of a kind; null out of range.
const char* GetBlitShaderName(BlitMaterialKind kind);
// The cached material of the kind, made on first use (hide flags 61); null, with the blit's
// missing-shader error, while its shader cannot be found (a later call tries again).
Material* GetBlitMaterial(BlitMaterialKind kind);
// The same without the error (null while the shader cannot be found).
Material* FindBlitMaterial(BlitMaterialKind kind);

// A camera's two effect lists. It is also the list the script behaviours' effects join
// (IImageFilterList): a behaviour's entry runs its OnRenderImage with the textures' script objects.
class ImageFilters final : public IImageFilterList
{
public:
    using FilterList = dynamic_array<ImageFilterEntry>;

    ImageFilters();

    // An existing entry of the same identity goes first; the entry joins its list ordered by queue,
    // then by its component's index among its game object's components (-1 when not found there),
    // equal keys in the order of adding.
    void AddImageFilter(const ImageFilterEntry& entry);
    // Every entry of both lists with the component and render function.
    void RemoveImageFilter(Object* component, ImageFilterEntry::RenderFunction renderFunc);
    // The script side's entries.
    void AddImageFilter(const ImageFilter& filter) override;
    void RemoveImageFilter(ScriptBehaviourHooksHost* behaviour, ImageFilterCallback callback) override;

    const FilterList& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const FilterList& GetFinalFilters() const { return m_FinalFilters; }
    bool HasImageFilters() const { return !m_OpaqueFilters.empty() || !m_FinalFilters.empty(); }
    int32_t GetUsesCommandBufferCount() const { return m_UsesCommandBufferCount; }

    // Runs the list as a chain from source into destination (null: the back buffer); an empty list
    // copies source into destination. The source texture is never released.
    static void RenderImageFilters(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                                   const FilterList& filters);

    // Copies with a built-in copy material (null source: grabs the current target's pixels into the
    // destination). Slices: -1 all (source) or every slice of an array destination.
    static void BlitTexture(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                            int32_t sourceSlice, int32_t destinationSlice, const Vector2f& scale,
                            const Vector2f& offset, uint32_t flags);
    // Copies source into one face of a cube render texture with the built-in copy material.
    static void BlitToCubeFace(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* cube,
                               int32_t face);
    // The material's pass (-1: every pass of its first subshader) over the destination with source as
    // "_MainTex" (scale and offset its "_MainTex_ST"). A pass out of range logs "Invalid pass number
    // (%d) for Graphics.Blit (Material \"%s\" with %d passes)" and draws nothing.
    static void Blit(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                     int32_t destinationSlice, Material& material, int32_t pass, uint32_t flags, int32_t cubeFace,
                     const Vector2f& scale, const Vector2f& offset);
    // Blit's inner form, from a material's property data, name and shader (command buffers).
    static void DoBlit(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                       int32_t destinationSlice, const SharedMaterialData& data, const char* materialName,
                       Shader& shader, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale,
                       const Vector2f& offset);

private:
    FilterList m_OpaqueFilters;
    FilterList m_FinalFilters;
    int32_t m_UsesCommandBufferCount = 0;
};

// The camera's image-effect steps, on the render manager's current stack state: the opaque list in
// place on the stack's source target, returning the stack target; the final list from the source
// target into the final target, returning the effects' final target for the stack's last camera,
// else the stack target. Without a current stack nothing runs (null).
RenderTexture* RenderOpaqueImageFilters(const ImageFilters& filters);
RenderTexture* RenderFinalImageFilters(const ImageFilters& filters);

// Texture conversion's draw (installed at start-up): face -1 blits the whole source into slice 0
// of the destination with the copy material; faces 0 to 5 set "_faceIndex" and draw pass 0 of the
// cube-face conversion material from the cube source into that face of the destination.
void DrawTextureConversion(Texture& source, RenderTexture& destination, int32_t face);

// The lookup the script behaviours find their camera's list through (installed at start-up).
IImageFilterList* FindCameraImageFilters(GameObject& gameObject);
