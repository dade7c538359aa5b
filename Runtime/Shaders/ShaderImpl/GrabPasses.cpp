/*
 * Copies the current render target into textures that later passes can sample, either at once or
 * in two steps. GrabNow takes a texture, copies and binds it in one call. Prepare takes the
 * texture and fills a record, and ApplyRecorded makes the copy and binds it when drawing gets
 * there. Both ways get their textures from TakeTexture, which keeps them in the shared Globals
 * until they are given back or forgotten. Without a host nothing is taken or copied.
 */
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <utility>

namespace
{
constexpr const char* kGrabTextureName = "GrabPass Temp";

struct GrabGlobals
{
    GrabPassHost* host = nullptr;
    int32_t defaultName = -1;
    GrabTexture defaultTexture;
    // A name is added once, and only with a valid texture.
    dynamic_array<std::pair<int32_t, GrabTexture>> named{kMemShader};
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
GrabGlobals& Globals()
{
    static GrabGlobals globals;
    return globals;
}

void Bind(ShaderPropertySheet& sheet, int32_t nameID, const GrabTexture& texture)
{
    ShaderTextureName name(nameID);
    sheet.SetTextureWithScaleOffset(name, &texture.facts, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
}

// Gives the texture back to the host and takes it out of the shared pass context, where grabs bind
// for later passes: a texture given back may be destroyed or handed to another user.
void GiveBack(GrabGlobals& globals, const GrabTexture& texture)
{
    globals.host->ReleaseTexture(texture);
    if (ShaderPassContext* shared = GetShaderPassContext())
        shared->properties.ClearTextureId(texture.facts.textureID);
}

// Limits only the size: 1920 by 1080 for a texture of 1024 by 1080 becomes 1024 by 1080.
GrabRect ClipToTexture(const GrabRect& rect, const GrabTexture& texture)
{
    GrabRect clipped = rect;
    if (clipped.width > texture.width)
        clipped.width = texture.width;
    if (clipped.height > texture.height)
        clipped.height = texture.height;
    return clipped;
}

// The default name's texture is taken afresh (the previous one given back); another name's is taken
// once per render and then reused.
GrabTexture TakeTexture(int32_t nameID, bool isDefault, bool& reused)
{
    reused = false;
    GrabGlobals& globals = Globals();
    if (globals.host == nullptr)
        return GrabTexture();
    const GrabTargetDescription description = globals.host->DescribeCurrentTarget();
    if (isDefault)
    {
        // The old texture goes back before the new one is requested, so at most one default
        // texture is held.
        if (globals.defaultTexture.IsValid())
            GiveBack(globals, globals.defaultTexture);
        globals.defaultTexture = globals.host->AcquireTexture(description, kGrabTextureName);
        return globals.defaultTexture;
    }
    for (const auto& [name, taken] : globals.named)
    {
        if (name == nameID && taken.IsValid())
        {
            reused = true;
            return taken;
        }
    }
    // A failed request is not remembered, so the next grab of this name tries again.
    const GrabTexture texture = globals.host->AcquireTexture(description, kGrabTextureName);
    if (texture.IsValid())
        globals.named.emplace_back(nameID, texture);
    return texture;
}
} // namespace

// Releases the sheets that Prepare created. The textures are left alone, as they are tracked in
// Globals and go back through the host.
GrabPassRecords::~GrabPassRecords()
{
    for (auto& [name, record] : m_Records)
        if (record.sheet != nullptr)
            record.sheet->Release();
}

GrabRecord* GrabPassRecords::Find(int32_t nameID)
{
    const auto found = m_Records.find(nameID);
    return found != m_Records.end() ? &found->second : nullptr;
}

GrabRecord& GrabPassRecords::Add(int32_t nameID)
{
    return m_Records[nameID];
}

namespace GrabPasses
{
// Call ReleaseAll before changing the host: textures go back to whichever host is set at that
// time, and with none they are only forgotten.
void SetHost(GrabPassHost* host)
{
    Globals().host = host;
}

GrabPassHost* GetHost()
{
    return Globals().host;
}

int32_t GetDefaultTextureName()
{
    GrabGlobals& globals = Globals();
    if (globals.defaultName == -1)
        globals.defaultName = FastPropertyName::ToID("_GrabTexture");
    return globals.defaultName;
}

// A pass without a name of its own holds -1. One that names _GrabTexture gets the same ID and so
// is treated as the default.
int32_t GetTextureNameOf(const ShaderPass& pass)
{
    return pass.m_GrabTextureName != -1 ? pass.m_GrabTextureName : GetDefaultTextureName();
}

GrabTexture GetGrabTexture(GfxDevice& device, int32_t nameID, bool isDefault, bool copy, bool& reused)
{
    const GrabTexture texture = TakeTexture(nameID, isDefault, reused);
    // A reused texture keeps the picture of its earlier grab. A valid texture also means that
    // TakeTexture found a host, so it is not tested again.
    if (texture.IsValid() && copy && !reused)
        Globals().host->CopyCurrentTarget(device, texture, ClipToTexture(Globals().host->GetGrabRect(), texture));
    return texture;
}

bool Prepare(GrabPassRecords& records, const ShaderPass& pass, ShaderPassContext* context)
{
    GrabGlobals& globals = Globals();
    const int32_t nameID = GetTextureNameOf(pass);
    // Passes with the same name share one record. For the default name, going on would make
    // TakeTexture give back the texture this record still refers to.
    if (GrabRecord* existing = records.Find(nameID))
    {
        if (globals.host != nullptr &&
            (globals.host->DescribeCurrentTarget().flags & GrabTargetDescription::kNotDefaultFormatFlag) != 0)
            existing->description.flags |= GrabTargetDescription::kNotDefaultFormatFlag;
        return true;
    }
    if (globals.host == nullptr)
        return false;
    const bool isDefault = nameID == GetDefaultTextureName();
    bool reused = false;
    const GrabTexture texture = TakeTexture(nameID, isDefault, reused);
    // Leaves before Add, so a failure leaves no record without a texture.
    if (!texture.IsValid() || !texture.color.IsValid())
        return false;
    GrabRecord& record = records.Add(nameID);
    record.sheet = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
    record.texture = texture;
    record.description = globals.host->DescribeCurrentTarget();
    // The rectangle is fixed here, and ApplyRecorded copies with it even if the host's has changed
    // since.
    record.rect = ClipToTexture(globals.host->GetGrabRect(), texture);
    record.flags = (isDefault ? GrabRecord::kDefaultName : 0u) | (reused ? GrabRecord::kReusedOrCopied : 0u);
    Bind(*record.sheet, nameID, texture);
    if (context != nullptr)
        Bind(context->properties, nameID, texture);
    return true;
}

void GrabNow(GfxDevice& device, int32_t nameID, ShaderPassContext& context)
{
    GrabGlobals& globals = Globals();
    if (globals.host == nullptr || !globals.host->HasCurrentCamera())
        return;
    bool reused = false;
    const GrabTexture texture = GetGrabTexture(device, nameID, nameID == GetDefaultTextureName(), true, reused);
    if (texture.IsValid())
        Bind(context.properties, nameID, texture);
}

void ApplyRecorded(GfxDevice& device, int32_t nameID, ShaderPassContext& context, GrabPassRecords& records)
{
    GrabRecord* record = records.Find(nameID);
    if (record == nullptr)
        return;
    // A named texture is copied once: its flags start at 0, the copy adds kReusedOrCopied, and the
    // next call only binds. With kDefaultName set, the state never equals kReusedOrCopied alone,
    // so the default texture is copied on every call.
    const uint32_t state = record->flags & (GrabRecord::kDefaultName | GrabRecord::kReusedOrCopied);
    if (state != GrabRecord::kReusedOrCopied && Globals().host != nullptr)
    {
        Globals().host->CopyCurrentTarget(device, record->texture, record->rect);
        record->flags |= GrabRecord::kReusedOrCopied;
    }
    Bind(context.properties, nameID, record->texture);
}

void ReleaseAll()
{
    GrabGlobals& globals = Globals();
    if (globals.host != nullptr)
    {
        if (globals.defaultTexture.IsValid())
            GiveBack(globals, globals.defaultTexture);
        for (const auto& [name, texture] : globals.named)
            if (texture.IsValid())
                GiveBack(globals, texture);
    }
    globals.defaultTexture = GrabTexture();
    globals.named.clear();
}

// Forgets the textures without giving them back or taking them out of the shared pass context;
// ReleaseAll does both when a host is set.
void Reset()
{
    GrabGlobals& globals = Globals();
    globals.defaultTexture = GrabTexture();
    globals.named.clear();
}

// The default texture is not counted.
size_t GetNamedTextureCount()
{
    return Globals().named.size();
}
} // namespace GrabPasses
