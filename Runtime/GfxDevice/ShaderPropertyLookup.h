#pragma once
// What the device layer asks of a shader property sheet when it gathers a program's parameter
// values (GpuProgramParams::PrepareValues): one find per section of the parameter buffer. The
// shader system's property sheet implements it; callers search the draw's local sheet first, then
// the global one. Every find also tells where the value comes from and its index there, which a
// display list being recorded needs to patch the value at call time.
//
// Threads: the thread that prepares the draw, while no one changes the sheet.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

// Where a found value comes from.
enum class ShaderPropertySource : int32_t
{
    Local = 0,   // the draw's own sheet: a recorded list keeps the value it saw
    Global = 1,  // the global sheet: looked up again by name when a recorded list is called
    Builtin = 2, // the device's built-in tables: taken again by index
    PerDraw = 4, // made for the draw itself (a stand-in value): it changes from draw to draw
};

// The plain value kinds; their elements are 4, 16 and 64 bytes (a float, four floats, 4 x 4
// floats by columns).
enum class ShaderValueKind : int32_t
{
    Float = 0,
    Vector = 1,
    Matrix = 2,
};

struct ShaderPropertyFound
{
    const void* data = nullptr; // the value in the sheet (the first element; a whole buffer's buffer)
    int32_t count = 0;          // elements it holds (plain values)
    ShaderPropertySource source = ShaderPropertySource::Local;
    int32_t index = -1;  // the property's index in its sheet or table
    int32_t offset = -1; // the value's byte offset in its sheet's value block; -1 when it has none
};

// The bytes a lookup's value offsets index.
struct ShaderValueBlock
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class ShaderPropertyLookup
{
public:
    virtual ~ShaderPropertyLookup() = default;

    // The values of the kind named nameID.
    virtual bool FindValues(ShaderValueKind kind, int32_t nameID, ShaderPropertyFound& found) const = 0;
    // The texture named nameID as the 16-byte binding of a program's texture slot (its index,
    // sampler index and dimension) for the stage.
    virtual bool FindTexture(int32_t nameID, int32_t textureIndex, int32_t samplerIndex, int32_t dimension,
                             ShaderStage stage, GfxTextureBinding& binding, ShaderPropertyFound& found) const = 0;
    // A constant buffer a property supplies whole: the buffer in found.data and its 32-bit value.
    virtual bool FindConstantBuffer(int32_t nameID, uint32_t& value, ShaderPropertyFound& found) const = 0;
    // The random-write target named nameID, as the 32-bit value the device binds.
    virtual bool FindRandomWrite(int32_t nameID, int32_t& value, ShaderPropertyFound& found) const = 0;

    // --- what the threaded device needs of a whole sheet; a lookup that is no sheet has none of it ---
    // Properties the sheet holds: a sheet without any is neither sent nor shared.
    virtual int32_t GetTransferPropertyCount() const { return 0; }
    // The size of the sheet's flat form, and the form written into that many bytes (no alignment
    // beyond 4 needed), which the shader system reads back (ReadShaderPropertySheetFlat).
    virtual size_t GetTransferSize() const { return 0; }
    virtual void WriteTransfer(void*) const {}
    // One reference more, or less, of a shared sheet; the last release destroys it.
    virtual void AddTransferReference() const {}
    virtual void ReleaseTransferReference() const {}
    // A display list's patch taken by the offset it recorded: the size bytes of a value at that byte
    // offset of the value block, null when the block holds no value there.
    virtual const void* FindValueAt(int32_t, size_t) const { return nullptr; }
    // The texture of the texture property whose value starts at that offset; false when none does.
    virtual bool FindTextureAt(int32_t, TextureID&) const { return false; }
    // Where that texture's 32-bit id lies in the value block (a byte offset), -1 when no texture
    // property starts at that offset; the same for every lookup of one layout stamp.
    virtual int32_t FindTextureIDOffset(int32_t) const { return -1; }
    // Names the layout the finds answer from: two lookups with one stamp report every value at the
    // same offset with the same count, so a caller may resolve offsets once per stamp and read them
    // from GetValueBlock. 0: no such promise, every find is made again.
    virtual uint64_t GetLayoutStamp() const { return 0; }
    // The value block the finds' offsets index (null and 0 bytes for a lookup without one).
    virtual ShaderValueBlock GetValueBlock() const { return {}; }
};

// How the device layer reaches the lookup of a shader property sheet (the shader system installs
// it, null to remove it); null when none is installed: the sheet then supplies nothing.
using ShaderPropertySheetLookupFunc = const ShaderPropertyLookup* (*)(const ShaderPropertySheet& sheet);
void SetShaderPropertySheetLookup(ShaderPropertySheetLookupFunc lookup);
const ShaderPropertyLookup* GetShaderPropertySheetLookup(const ShaderPropertySheet& sheet);

// The shader system's reading of a sheet's flat form (WriteTransfer) as a temporary sheet over the
// bytes, which lives only for the call of use; installed with the lookup. Reading is false, and use
// is not called, when the bytes are no sheet or no reader is installed.
using ShaderPropertySheetUse = void (*)(const ShaderPropertySheet& sheet, void* context);
using ShaderPropertySheetFlatReader = bool (*)(const void* data, size_t size, ShaderPropertySheetUse use,
                                               void* context);
void SetShaderPropertySheetFlatReader(ShaderPropertySheetFlatReader reader);
bool ReadShaderPropertySheetFlat(const void* data, size_t size, ShaderPropertySheetUse use, void* context);
