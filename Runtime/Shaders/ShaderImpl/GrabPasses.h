#pragma once
// Grab passes: a pass that copies the current render target into a texture that later passes read
// under the pass's texture name ("_GrabTexture" when it names none). Without a name every grab takes
// a fresh copy; a named texture is copied once per render and shared by every pass naming it. A
// camera run keeps one record per name (GrabPassRecords): the texture is bound when the run is
// prepared and the copy is made when its pass is drawn. Main thread, except ApplyRecorded.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/ShaderTextureFacts.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class GfxDevice;
class ShaderPass;
class ShaderPropertySheet;
struct ShaderPassContext;

// What a grab texture is made like: the current target's size, samples and format.
struct GrabTargetDescription
{
    static constexpr uint32_t kDefaultFlags = 130;
    static constexpr uint32_t kDynamicScaleFlags = 1154;
    static constexpr uint32_t kNotDefaultFormatFlag = 4;

    int32_t width = 256;
    int32_t height = 256;
    int32_t volumeDepth = 1;
    int32_t mipCount = 1;
    int32_t dimension = 2;
    int32_t antiAliasing = 1;
    int32_t colorFormat = 0;
    uint32_t flags = kDefaultFlags;

    friend bool operator==(const GrabTargetDescription&, const GrabTargetDescription&) = default;
};

struct GrabRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const GrabRect&, const GrabRect&) = default;
};

// A temporary texture a grab copies into; `handle` is the host's.
struct GrabTexture
{
    void* handle = nullptr;
    RenderSurfaceHandle color;
    ShaderTextureFacts facts;
    int32_t width = 0;
    int32_t height = 0;

    bool IsValid() const { return handle != nullptr; }
};

// Textures, cameras and render targets live above the shader system: the layer that owns them
// installs a host, which describes the current target and hands out temporary textures.
class GrabPassHost
{
public:
    virtual ~GrabPassHost() = default;
    virtual bool HasCurrentCamera() const = 0;
    virtual GrabTargetDescription DescribeCurrentTarget() const = 0;
    // The whole render texture when the current camera renders into one, else its pixel rectangle.
    virtual GrabRect GetGrabRect() const = 0;
    // A texture made on the device, oriented for grabbing and bilinear filtered; invalid on failure.
    virtual GrabTexture AcquireTexture(const GrabTargetDescription& description, const char* name) = 0;
    virtual void ReleaseTexture(const GrabTexture& texture) = 0;
    // Copies `rect` of the current target into the texture, clipped to it, through `device`.
    virtual void CopyCurrentTarget(GfxDevice& device, const GrabTexture& texture, const GrabRect& rect) = 0;
};

// One grabbed texture of a camera run: its binding (in a sheet of its own), surface, rectangle and
// state.
struct GrabRecord
{
    static constexpr uint32_t kDefaultName = 1u;
    static constexpr uint32_t kReusedOrCopied = 2u;

    ShaderPropertySheet* sheet = nullptr; // holds one reference
    GrabTexture texture;
    GrabTargetDescription description;
    GrabRect rect;
    uint32_t flags = 0;
};

// The grab state a camera run keeps, by texture name id.
class GrabPassRecords
{
public:
    GrabPassRecords() = default;
    ~GrabPassRecords();
    GrabPassRecords(const GrabPassRecords&) = delete;
    GrabPassRecords& operator=(const GrabPassRecords&) = delete;

    GrabRecord* Find(int32_t nameID);
    GrabRecord& Add(int32_t nameID);
    size_t GetCount() const { return m_Records.size(); }

private:
    std::map<int32_t, GrabRecord> m_Records;
};

namespace GrabPasses
{
// The host every grab goes through; null turns grabs off.
void SetHost(GrabPassHost* host);
GrabPassHost* GetHost();

// The id of "_GrabTexture".
int32_t GetDefaultTextureName();
// A pass's texture name: its own, or "_GrabTexture".
int32_t GetTextureNameOf(const ShaderPass& pass);

// The texture a grab of `nameID` copies into. The default name takes a fresh texture each time
// (the previous default one is given back); another name reuses the texture already taken this
// render (`reused` set). `copy`: the current target is copied into a new texture at once.
GrabTexture GetGrabTexture(GfxDevice& device, int32_t nameID, bool isDefault, bool copy, bool& reused);

// A record of the pass's texture in `records`, its binding put into the pass context's sheet (when
// there is one) so later passes see it; false when no texture could be had.
bool Prepare(GrabPassRecords& records, const ShaderPass& pass, ShaderPassContext* context);
// A grab pass drawn without camera records: grabs at once and binds the texture into `context`.
void GrabNow(GfxDevice& device, int32_t nameID, ShaderPassContext& context);
// A grab pass drawn with camera records: copies the target into the record's texture once, then
// binds it into `context`. Called by the render job drawing the pass.
void ApplyRecorded(GfxDevice& device, int32_t nameID, ShaderPassContext& context, GrabPassRecords& records);

// Every grab texture back to the host, the named list emptied (the end of a render). A texture given
// back (here, or the default one replaced by a fresh grab) is unbound from the shared pass context.
void ReleaseAll();
// Forgets them without giving them back (graphics start-up).
void Reset();
size_t GetNamedTextureCount();
} // namespace GrabPasses
