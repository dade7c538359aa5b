// Shader property sheets: layout by kind, colour conversion, arrays, textures and companions,
// constant buffers, hashing, the flat form and the device layer's lookups.
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/GfxDevice/GfxGlobalTextureHook.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ShaderPropertySheetTestsLocal
{
int32_t ID(const char* name)
{
    return FastPropertyName::ToID(name);
}

// Counts matching entries of whatever severity, since just the message text is compared. Needed
// where a message must appear exactly once or not at all, which HasEntryContaining cannot tell.
size_t CountWarnings(const LogCapture& capture, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (entry.message.find(text) != core::string::npos)
            ++count;
    return count;
}
} // namespace ShaderPropertySheetTestsLocal

using namespace ShaderPropertySheetTestsLocal;

TEST(ShaderPropertySheet, EmptySheetFindsNothingHashesZeroAndFlattensTo36Bytes)
{
    ShaderPropertySheet sheet(kMemShader);
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
        EXPECT_EQ(sheet.FindPropertyOffset(ID("_Anything"), static_cast<ShaderPropertyKind>(k)), -1);
    sheet.ComputeHash();
    EXPECT_EQ(sheet.GetFullHash(), 0u);
    EXPECT_EQ(sheet.GetLayoutHash(), 0u);
    // The flat size is the value bytes plus 8 bytes per property plus a fixed 36, so an empty
    // sheet leaves the 36.
    EXPECT_EQ(sheet.GetFlatSize(), 36u);
    // The flat form of a sheet with no names, descriptors or values is its fixed part alone, read back as empty.
    std::vector<uint8_t> block(sheet.GetFlatSize());
    sheet.WriteFlat(block.data());
    ShaderPropertySheet read(kMemShader);
    ASSERT_TRUE(read.ReadFlat(block.data(), block.size()));
    EXPECT_EQ(read.GetPropertyCount(), 0);
    ShaderPropertyFound found;
    EXPECT_FALSE(sheet.FindValues(ShaderValueKind::Float, ID("_Anything"), found));
}

TEST(ShaderPropertySheet, FloatAddedAfterVectorsShiftsTheRangesButNotVectorIndices)
{
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetVector(ID("_A"), Vector4f(1, 2, 3, 4), 0);
    sheet.SetVector(ID("_B"), Vector4f(5, 6, 7, 8), 0);
    // Kept relative to the start of the vector range, which is also how a texture record refers to
    // its companion vectors. Such a stored index has to survive additions to other kinds.
    const int32_t bRelative = sheet.FindPropertyIndex(ID("_B"), ShaderPropertyKind::Vector) -
                              sheet.GetKindStart(ShaderPropertyKind::Vector);
    const int32_t before[] = {sheet.GetKindStart(ShaderPropertyKind::Vector),
                              sheet.GetKindStart(ShaderPropertyKind::Matrix)};
    // Floats come before vectors and matrices in the index order, so one new float moves both of
    // those ranges up by one.
    sheet.SetFloat(ID("_F"), 0, 0.25f);
    EXPECT_EQ(sheet.GetKindStart(ShaderPropertyKind::Vector), before[0] + 1);
    EXPECT_EQ(sheet.GetKindStart(ShaderPropertyKind::Matrix), before[1] + 1);
    EXPECT_EQ(sheet.FindPropertyIndex(ID("_B"), ShaderPropertyKind::Vector) -
                  sheet.GetKindStart(ShaderPropertyKind::Vector),
              bRelative);
    EXPECT_EQ(sheet.GetVector(sheet.FindPropertyIndex(ID("_B"), ShaderPropertyKind::Vector)).z, 7.0f);
    EXPECT_EQ(sheet.GetFloat(sheet.FindPropertyIndex(ID("_F"), ShaderPropertyKind::Float)), 0.25f);
    // Values stay in creation order: the float follows the two vectors.
    EXPECT_EQ(sheet.FindPropertyOffset(ID("_F"), ShaderPropertyKind::Float), 32);
    EXPECT_TRUE(sheet.HasProperty(ID("_F")));
    EXPECT_FALSE(sheet.HasProperty(ID("_G")));
}

TEST(ShaderPropertySheet, ColoursAreStoredLinearAndReadBackWhenTheColourSpaceIsLinear)
{
    struct Case
    {
        int32_t colorSpace;
        float given;
        float stored;
    };
    // In linear space 0.5 is stored as ((0.5 + 0.055) / 1.055)^2.4, about 0.214. The low end is
    // divided by 12.92 and values above 1 use the power 2.2, so 2 becomes about 4.59. With colour
    // space 0 the value is stored as given.
    const Case cases[] = {
        {1, 0.5f, 0.21404114f}, {0, 0.5f, 0.5f}, {1, 1.0f, 1.0f}, {0, 1.0f, 1.0f},
        {1, 2.0f, std::pow(2.0f, 2.2f)}, {1, 0.02f, 0.02f / 12.92f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given * 10 + c.colorSpace);
        // Has to stay in scope for the whole case, because reading a colour back converts it again
        // according to the active colour space.
        ScopedActiveColorSpace space(c.colorSpace);
        ShaderPropertySheet sheet(kMemShader);
        sheet.SetFloat(ID("_Tint"), kShaderPropertyColor, c.given);
        const int32_t index = sheet.FindPropertyIndex(ID("_Tint"), ShaderPropertyKind::Float);
        float raw;
        // Copies the stored bytes directly. GetFloat would undo the conversion and hide whether it
        // had taken place.
        std::memcpy(&raw, sheet.GetValueData(index), 4);
        EXPECT_NEAR(raw, c.stored, 1e-5f);
        EXPECT_NEAR(sheet.GetFloat(index), c.given, 1e-5f);
        EXPECT_NE(sheet.GetDescriptor(index) & ShaderPropertySheet::kColorFlag, 0u);
        // Vectors convert x, y and z, never w.
        sheet.SetVector(ID("_TintV"), Vector4f(c.given, c.given, c.given, c.given), kShaderPropertyColor);
        const int32_t v = sheet.FindPropertyIndex(ID("_TintV"), ShaderPropertyKind::Vector);
        Vector4f rawV;
        std::memcpy(&rawV, sheet.GetValueData(v), 16);
        EXPECT_NEAR(rawV.y, c.stored, 1e-5f);
        EXPECT_EQ(rawV.w, c.given);
        EXPECT_NEAR(sheet.GetVector(v).x, c.given, 1e-5f);
        // A colour stays one: a later write without the flag is converted as well.
        sheet.SetFloat(ID("_Tint"), 0, 0.0f);
        sheet.SetFloat(ID("_Tint"), 0, c.given);
        std::memcpy(&raw, sheet.GetValueData(index), 4);
        EXPECT_NEAR(raw, c.stored, 1e-5f);
        sheet.SetVector(ID("_TintV"), Vector4f(0, 0, 0, 0), 0);
        sheet.SetVector(ID("_TintV"), Vector4f(c.given, c.given, c.given, c.given), 0);
        std::memcpy(&rawV, sheet.GetValueData(v), 16);
        EXPECT_NEAR(rawV.y, c.stored, 1e-5f);
        EXPECT_EQ(rawV.w, c.given);
    }
}

TEST(ShaderPropertySheet, ArraysCapAt1023AndNeverGrowWhenSetAgain)
{
    // One sheet is used throughout, since the rules under test concern what a second write does to
    // an array that already exists.
    ShaderPropertySheet sheet(kMemShader);
    std::vector<float> values(2000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    LogCapture capture;
    const int32_t index = sheet.SetArrayProperty(ID("_Weights"), ShaderPropertyKind::Float, values.data(), 2000);
    ASSERT_GE(index, 0);
    EXPECT_EQ(ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(index)), 1023);
    EXPECT_EQ(CountWarnings(capture, "Property (_Weights) exceeds maximum allowed array size (2000). Cap to (1023)."),
              1u);
    std::vector<float> second(1500, -1.0f);
    // The 1500 values are first cut to 1023, and that is compared with the stored size. 1023 fits
    // 1023, so the cap is reported again but the previous-size warning is not.
    sheet.SetArrayProperty(ID("_Weights"), ShaderPropertyKind::Float, second.data(), 1500);
    EXPECT_EQ(CountWarnings(capture, "Property (_Weights) exceeds maximum allowed array size (1500). Cap to (1023)."),
              1u);
    EXPECT_EQ(CountWarnings(capture, "exceeds previous array size"), 0u) << "1023 fits the stored 1023";
    std::vector<float> third(10, 7.0f);
    // A shorter write replaces elements 0 to 9 and nothing else: element 10 keeps the -1 of the
    // second write and the array's size remains 1023.
    sheet.SetArrayProperty(ID("_Weights"), ShaderPropertyKind::Float, third.data(), 10);
    const float* stored = reinterpret_cast<const float*>(sheet.GetValueData(index));
    EXPECT_EQ(stored[9], 7.0f);
    EXPECT_EQ(stored[10], -1.0f) << "the rest is left";
    EXPECT_EQ(ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(index)), 1023);
    // A small array grown later keeps its size and warns.
    sheet.SetArrayProperty(ID("_Small"), ShaderPropertyKind::Vector, nullptr, 4);
    sheet.SetArrayProperty(ID("_Small"), ShaderPropertyKind::Vector, nullptr, 8);
    EXPECT_EQ(CountWarnings(capture, "Property (_Small) exceeds previous array size (8 vs 4). Cap to previous size."),
              1u);
    // A count of zero yields -1 instead of an index, so callers must check the result before using
    // it.
    EXPECT_EQ(sheet.SetArrayProperty(ID("_None"), ShaderPropertyKind::Float, values.data(), 0), -1);
}

TEST(ShaderPropertySheet, MismatchedTextureIsLoggedAndStillStoredWhenDimensionsDiffer)
{
    ShaderPropertySheet sheet(kMemShader);
    ShaderTextureName name(ID("_CubeOn2D"));
    // Declares the property as 2D before anything is assigned. The later mismatch is judged
    // against this declared dimension.
    sheet.GetOrAddTexture(name, kTexDim2D, -1);
    ShaderTextureFacts cube;
    cube.textureID = TextureID(42);
    cube.dimension = kTexDimCube;
    cube.dataWidth = cube.dataHeight = 16;
    LogCapture capture;
    // The mismatch is reported but does not stop the assignment: the record ends up with the
    // cube's id and dimension, as checked below.
    sheet.SetTexture(name, &cube);
    EXPECT_TRUE(capture.HasEntryContaining(
        "Error assigning CUBE texture to 2D texture property '_CubeOn2D': Dimensions must match"));
    const ShaderTextureProperty* record = sheet.GetTextureProperty(name.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->textureID, 42u);
    EXPECT_EQ(record->dimension, kTexDimCube);
}

TEST(ShaderPropertySheet, ATextureRecordKeepsWhatItIsGivenAndLogsOnlyADimensionMismatch)
{
    struct Case
    {
        const char* what;
        int32_t declared;
        uint32_t id;
        int32_t dimension;
        int32_t flag;
        bool logged;
        int32_t storedFlag;
    };
    // A declared dimension of 1 accepts each dimension tried here. Id 0 with dimension 0 counts as
    // nothing being assigned, so it does not log against the 3D property. The flag is kept when it
    // is 1, while 3 is stored as 0.
    const Case cases[] = {
        {"2D into a 3D property", kTexDim3D, 5, kTexDim2D, 1, true, 1},
        {"any accepts a cube", 1, 5, kTexDimCube, 0, false, 0},
        {"any accepts a 3D texture", 1, 5, kTexDim3D, 0, false, 0},
        {"nothing into a 3D property", kTexDim3D, 0, 0, 0, false, 0},
        {"a flag other than 1 is stored as 0", kTexDim2D, 5, kTexDim2D, 3, false, 0},
    };
    for (const Case& c : cases)
    {
        ShaderTextureProperty record;
        record.declaredDimension = c.declared;
        LogCapture capture;
        record.SetTexture(c.id, c.dimension, 7, c.flag, ID("_Volume"));
        // Matches just the common tail of the message, because the dimension names in front differ
        // from case to case. The full text is checked once after the loop.
        EXPECT_EQ(capture.HasEntryContaining("texture property '_Volume': Dimensions must match"), c.logged) << c.what;
        EXPECT_EQ(record.textureID, c.id) << c.what;
        EXPECT_EQ(record.dimension, c.dimension) << c.what;
        EXPECT_EQ(record.auxiliary, 7) << c.what;
        EXPECT_EQ(record.flag, c.storedFlag) << c.what;
    }
    LogCapture capture;
    ShaderTextureProperty record;
    record.declaredDimension = kTexDim3D;
    record.SetTexture(5, kTexDim2D, 0, 0, ID("_Volume"));
    EXPECT_TRUE(capture.HasEntryContaining(
        "Error assigning 2D texture to 3D texture property '_Volume': Dimensions must match"));
}

TEST(ShaderPropertySheet, CompanionsFollowTheTextureAndResetWhenItIsNull)
{
    ShaderPropertySheet sheet(kMemShader);
    ShaderTextureName name(ID("_MainTex"));
    // Data size and GPU size differ on purpose, 100 x 60 against 128 x 64, and so do the two ids,
    // so the assertions can tell which pair was used.
    ShaderTextureFacts texture;
    texture.textureID = TextureID(7);
    texture.gpuTextureID = TextureID(8);
    texture.dimension = kTexDim2D;
    texture.dataWidth = 100;
    texture.dataHeight = 60;
    texture.gpuWidth = 128;
    texture.gpuHeight = 64;
    texture.texelSizeX = 1.0f / 100;
    texture.texelSizeY = 1.0f / 60;
    texture.hdrKind = kHDRDecodeRGBM;
    // The property did not exist yet: this one call creates the texture record together with its
    // _TexelSize, _HDR and _ST vectors.
    sheet.SetTexture(name, &texture);
    const int32_t texel = sheet.FindPropertyIndex(ID("_MainTex_TexelSize"), ShaderPropertyKind::Vector);
    const int32_t hdr = sheet.FindPropertyIndex(ID("_MainTex_HDR"), ShaderPropertyKind::Vector);
    const int32_t st = sheet.FindPropertyIndex(ID("_MainTex_ST"), ShaderPropertyKind::Vector);
    ASSERT_GE(texel, 0);
    ASSERT_GE(hdr, 0);
    ASSERT_GE(st, 0);
    // The flag marks a vector that the sheet maintains on behalf of a texture.
    EXPECT_NE(sheet.GetDescriptor(texel) & ShaderPropertySheet::kCompanionFlag, 0u);
    // The texel size vector holds 1/width, 1/height, width and height, here 0.01, 1/60, 100 and
    // 60, taken from the data size.
    EXPECT_EQ(sheet.GetVector(texel).z, 100.0f);
    EXPECT_EQ(sheet.GetVector(texel).w, 60.0f);
    EXPECT_FLOAT_EQ(sheet.GetVector(texel).x, 0.01f);
    EXPECT_EQ(sheet.GetVector(hdr).x, 5.0f);
    EXPECT_EQ(sheet.GetVector(st).x, 1.0f);
    EXPECT_EQ(sheet.GetTextureProperty(name.name)->textureID, 7u);
    // The device's own id and extents without the data size.
    sheet.SetTextureOverrideId(name, &texture, TextureID(99));
    EXPECT_EQ(sheet.GetTextureProperty(name.name)->textureID, 8u);
    EXPECT_EQ(sheet.GetVector(texel).z, 128.0f);
    // Null keeps the record with id 0 and unit texel size.
    sheet.SetTexture(name, nullptr);
    EXPECT_EQ(sheet.GetTextureProperty(name.name)->textureID, 0u);
    const Vector4f unit = sheet.GetVector(texel);
    EXPECT_EQ(unit.x, 1.0f);
    EXPECT_EQ(unit.w, 1.0f);
    EXPECT_EQ(sheet.GetVector(hdr).x, 1.0f);
    sheet.ClearTextureId(TextureID(0));
}

TEST(ShaderPropertySheet, NearIdentityScaleAndOffsetSnapOnlyAsWholePairs)
{
    struct Case
    {
        Vector4f given;
        Vector4f stored;
    };
    // Scale (x, y) and offset (z, w) are judged as separate pairs. In the second case y is 2, so x
    // keeps its 1.0000005 while the offset still snaps to zero. In the third, z is 0.5, so the
    // tiny w is kept too.
    const Case cases[] = {
        {Vector4f(1.0000005f, 1, 0, 0.0000001f), Vector4f(1, 1, 0, 0)},
        {Vector4f(1.0000005f, 2, 0, 0.0000001f), Vector4f(1.0000005f, 2, 0, 0)},
        {Vector4f(1, 1, 0.5f, 0.0000001f), Vector4f(1, 1, 0.5f, 0.0000001f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given.y * 10 + c.given.z);
        ShaderPropertySheet sheet(kMemShader);
        ShaderTextureName name(ID("_Detail"));
        sheet.SetTextureScaleOffset(name, c.given);
        // The comparisons that follow are exact, since the point is whether a tiny deviation was
        // removed or kept.
        const Vector4f stored = sheet.GetTextureScaleOffset(sheet.GetTextureProperty(name.name)->scaleOffsetIndex);
        EXPECT_EQ(stored.x, c.stored.x);
        EXPECT_EQ(stored.y, c.stored.y);
        EXPECT_EQ(stored.z, c.stored.z);
        EXPECT_EQ(stored.w, c.stored.w);
        // Component 3 is w, the second offset value. It can be set without passing the other three
        // again.
        sheet.SetTextureScaleOffsetComponent(name, 3, 0.75f);
        EXPECT_EQ(sheet.GetTextureScaleOffset(sheet.GetTextureProperty(name.name)->scaleOffsetIndex).w, 0.75f);
    }
    ShaderPropertySheet empty(kMemShader);
    // An index of -1 stands for no stored vector, and the answer is then a default with scale 1.
    EXPECT_EQ(empty.GetTextureScaleOffset(-1).x, 1.0f);
}

TEST(ShaderPropertySheet, ConstantBuffersBindOnlyAtAlignedOffsetsWhenTheDeviceHasThem)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process, so both fields are saved here and put back at the
    // end. The loop uses EXPECT and no ASSERT, because an early return would skip the restore.
    const bool savedHas = caps.m_HasConstantBuffers;
    const int32_t savedAlignment = caps.m_MinConstantBufferOffsetAlignment;
    struct Case
    {
        bool has;
        int32_t alignment;
        int32_t offset;
        const char* warning; // null: bound
    };
    // With alignment 256 the offsets 0 and 256 bind and 100 does not. Alignment 0 means that no
    // offset other than zero is supported, so 16 is refused. Without constant buffer support even
    // offset 0 is refused.
    const Case cases[] = {
        {true, 256, 256, nullptr},
        {true, 256, 0, nullptr},
        {true, 256, 100, "The offset must be a multiple of SystemInfo.minConstantBufferOffsetAlignment"},
        {true, 0, 16, "does not support binding constant buffers with non-zero offset"},
        {false, 256, 0, "does not support constant buffers. This call will have no effect."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        caps.m_HasConstantBuffers = c.has;
        caps.m_MinConstantBufferOffsetAlignment = c.alignment;
        ShaderPropertySheet sheet(kMemShader);
        LogCapture capture;
        // A refused call returns a negative index and leaves the sheet without the property, so a
        // later lookup does not find half a binding.
        const int32_t index = sheet.SetConstantBuffer(ID("_Block"), 5, c.offset, 64, 0);
        EXPECT_EQ(index >= 0, c.warning == nullptr);
        EXPECT_EQ(sheet.GetPropertyCount(), c.warning == nullptr ? 1 : 0) << "nothing stored on a warning";
        if (c.warning != nullptr)
            EXPECT_TRUE(capture.HasEntryContaining(c.warning));
        uint32_t value = 0;
        ShaderPropertyFound found;
        EXPECT_EQ(sheet.FindConstantBuffer(ID("_Block"), value, found), c.warning == nullptr);
        if (c.warning == nullptr)
            EXPECT_EQ(value, 5u);
    }
    caps.m_HasConstantBuffers = savedHas;
    caps.m_MinConstantBufferOffsetAlignment = savedAlignment;
}

TEST(ShaderPropertySheet, HashesAndFlatFormAgreeWhenSheetsHoldTheSameValues)
{
    // Fills a sheet with one property of each of five kinds, in a fixed order. The hash is
    // computed last, once all values are in place.
    auto fill = [](ShaderPropertySheet& sheet, float value)
    {
        sheet.SetFloat(ID("_H1"), 0, value);
        sheet.SetVector(ID("_H2"), Vector4f(1, 2, 3, 4), 0);
        Matrix4x4f matrix;
        sheet.SetMatrix(ID("_H3"), matrix, 0);
        ShaderTextureName texture(ID("_H4"));
        sheet.GetOrAddTexture(texture);
        sheet.SetBuffer(ID("_H5"), 11, 0);
        sheet.ComputeHash();
    };
    ShaderPropertySheet a(kMemShader), b(kMemShader), c(kMemShader);
    fill(a, 0.5f);
    fill(b, 0.5f);
    fill(c, 0.75f);
    EXPECT_NE(a.GetFullHash(), 0u);
    EXPECT_EQ(a.GetFullHash(), b.GetFullHash());
    // The sheets a and c differ in the value of one float. That leaves the layout hash equal and
    // changes the full hash.
    EXPECT_EQ(a.GetLayoutHash(), c.GetLayoutHash()) << "same names and layout";
    EXPECT_NE(a.GetFullHash(), c.GetFullHash());
    EXPECT_EQ(a.GetFlatSize(), a.GetValueBytes() + 8 * a.GetPropertyCount() + 36);

    // Declared before the sheet that reads it, so it is destroyed after it. The sheet refers to
    // the block instead of copying it.
    std::vector<uint8_t> block(a.GetFlatSize());
    a.WriteFlat(block.data());
    ShaderPropertySheet read(kMemShader);
    ASSERT_TRUE(read.ReadFlat(block.data(), block.size()));
    // Compared before ComputeHash is called on the new sheet, so the hash must have travelled in
    // the block. Computing it afresh afterwards has to give the same number.
    EXPECT_EQ(read.GetFullHash(), a.GetFullHash());
    EXPECT_EQ(read.GetPropertyCount(), a.GetPropertyCount());
    read.ComputeHash();
    EXPECT_EQ(read.GetFullHash(), a.GetFullHash());
    EXPECT_EQ(read.GetFloat(read.FindPropertyIndex(ID("_H1"), ShaderPropertyKind::Float)), 0.5f);
    // Copying into a sheet read from a block leaves the block as it was.
    const std::vector<uint8_t> before = block;
    // The sheet still refers to the block here. CopyFrom has to give it storage of its own first,
    // or the values of c would be written into the caller's bytes.
    read.CopyFrom(c);
    EXPECT_EQ(block, before);
    EXPECT_EQ(read.GetFullHash(), c.GetFullHash());
    // A block whose boundaries or offsets do not fit is refused and changes nothing.
    std::vector<uint8_t> broken = block;
    int32_t tooMany = 1000;
    // Overwrites a 32-bit value inside the 36-byte fixed part with 1000, far more than the few
    // properties the block holds.
    std::memcpy(broken.data() + 24, &tooMany, 4);
    ShaderPropertySheet refused(kMemShader);
    EXPECT_FALSE(refused.ReadFlat(broken.data(), broken.size()));
    EXPECT_EQ(refused.GetPropertyCount(), 0);
    // Twenty bytes do not even cover the fixed part, so the size must be checked before any of it
    // is read.
    EXPECT_FALSE(refused.ReadFlat(block.data(), 20));

    ShaderPropertySheet copy(kMemMaterial, a);
    EXPECT_EQ(copy.GetFullHash(), a.GetFullHash());
    copy.Clear(true);
    EXPECT_EQ(copy.GetPropertyCount(), 0);
    // Clearing a sheet that is already empty has to work as well, with either argument.
    copy.Clear(false);
    EXPECT_EQ(copy.FindPropertyOffset(ID("_H1"), ShaderPropertyKind::Float), -1);
}

TEST(ShaderPropertySheet, DeferredAdditionsJoinTheirKindsWhenCommitted)
{
    ShaderPropertySheet sheet(kMemShader);
    // One float, one vector and one buffer are in place beforehand, so the commit has to insert
    // into ranges that are already occupied and not just append.
    sheet.SetFloat(ID("_D0"), 0, 1.0f);
    sheet.SetVector(ID("_D1"), Vector4f(1, 1, 1, 1), 0);
    sheet.SetBuffer(ID("_D2"), 3, 0);
    struct Pending
    {
        const char* name;
        ShaderPropertyKind kind;
        float value;
    };
    const Pending pending[] = {
        {"_P0", ShaderPropertyKind::Vector, 2.0f},
        {"_P1", ShaderPropertyKind::Float, 3.0f},
        {"_P2", ShaderPropertyKind::Vector, 4.0f},
    };
    for (const Pending& p : pending)
    {
        int32_t index = 0;
        // A pending property has a value offset but no index yet, hence the -1. The offset is the
        // current end of the value buffer, which is where the caller has to put the value.
        const int32_t offset = sheet.AddPropertyDeferred(ID(p.name), p.kind, 1, 0, &index);
        EXPECT_EQ(index, -1);
        EXPECT_EQ(static_cast<size_t>(offset), sheet.GetValueBytes());
        EXPECT_EQ(sheet.AddPropertyDeferred(ID(p.name), p.kind, 1, 0, &index), offset) << "found pending";
        // The caller grows the value buffer and writes the value there.
        const int32_t floats = ShaderPropertySheet::GetElementSize(p.kind) / 4;
        // Must happen before the next property is added: the next offset is again the end of the
        // buffer, and without this growth two properties would share the same bytes.
        float* written = reinterpret_cast<float*>(sheet.AppendValueBytes(static_cast<size_t>(floats) * 4));
        for (int32_t i = 0; i < floats; ++i)
            written[i] = p.value;
    }
    // The answer is a position in the pending list, where _P1 came second. The kind has to match
    // too, so the same name asked for as a vector gives -1.
    EXPECT_EQ(sheet.FindPendingProperty(ID("_P1"), ShaderPropertyKind::Float), 1);
    EXPECT_EQ(sheet.FindPendingProperty(ID("_P1"), ShaderPropertyKind::Vector), -1);
    // Moves the pending entries into the ranges of their kinds and empties the pending list. From
    // here on they are found through the ordinary lookups.
    sheet.CommitPendingProperties();
    EXPECT_EQ(sheet.FindPendingProperty(ID("_P1"), ShaderPropertyKind::Float), -1);
    const int32_t p0 = sheet.FindPropertyIndex(ID("_P0"), ShaderPropertyKind::Vector);
    const int32_t p1 = sheet.FindPropertyIndex(ID("_P1"), ShaderPropertyKind::Float);
    const int32_t p2 = sheet.FindPropertyIndex(ID("_P2"), ShaderPropertyKind::Vector);
    ASSERT_GE(p0, 0);
    ASSERT_GE(p1, 0);
    ASSERT_GE(p2, 0);
    // The float _P1 was added between the two vectors, yet they end up next to each other: the
    // commit sorts by kind and keeps the order of addition within one.
    EXPECT_EQ(p2, p0 + 1) << "pending order within the kind";
    EXPECT_EQ(sheet.GetVector(p0).x, 2.0f);
    EXPECT_EQ(sheet.GetFloat(p1), 3.0f);
    EXPECT_EQ(sheet.GetVector(p2).w, 4.0f);
    // The properties that were there before must still be found under their names, with their
    // values intact, although the insertions moved indices.
    EXPECT_GE(sheet.FindPropertyIndex(ID("_D2"), ShaderPropertyKind::Buffer), 0);
    EXPECT_EQ(sheet.GetFloat(sheet.FindPropertyIndex(ID("_D0"), ShaderPropertyKind::Float)), 1.0f);
}

TEST(ShaderPropertySheet, DeviceLookupsReportTheSheetSourceAndIndexWhenFound)
{
    ShaderPropertySheet sheet(kMemShader);
    // This label comes back in the result of a lookup, so the caller can tell which sheet supplied
    // the value.
    sheet.SetLookupSource(ShaderPropertySource::Global);
    sheet.SetVector(ID("_Look"), Vector4f(9, 8, 7, 6), 0);
    ShaderTextureName texture(ID("_LookTex"));
    ShaderTextureFacts facts;
    facts.textureID = TextureID(31);
    facts.dimension = kTexDim2D;
    sheet.SetTexture(texture, &facts);
    sheet.SetBuffer(ID("_LookBuffer"), 17, 0);
    ShaderPropertyFound found;
    ASSERT_TRUE(sheet.FindValues(ShaderValueKind::Vector, ID("_Look"), found));
    EXPECT_EQ(found.source, ShaderPropertySource::Global);
    EXPECT_EQ(found.count, 1);
    // The result points at the stored floats, so element 1 is the y of the vector.
    EXPECT_EQ(static_cast<const float*>(found.data)[1], 8.0f);
    EXPECT_FALSE(sheet.FindValues(ShaderValueKind::Float, ID("_Look"), found)) << "other kinds do not match";
    GfxTextureBinding binding;
    // The 3 passed in is returned unchanged as the binding's name index.
    ASSERT_TRUE(sheet.FindTexture(ID("_LookTex"), 3, -1, kTexDim2D, ShaderStage::Fragment, binding, found));
    EXPECT_EQ(binding.texture.m_ID, 31u);
    EXPECT_EQ(binding.nameIndex, 3);
    int32_t value = 0;
    // The id given to SetBuffer is what a random write lookup returns.
    ASSERT_TRUE(sheet.FindRandomWrite(ID("_LookBuffer"), value, found));
    EXPECT_EQ(value, 17);
}

// A property holding no texture binds its default texture by name, through the texture layer's lookup;
// a texture set on it, or no lookup, wins.
TEST(ShaderPropertySheet, ATextureWithoutATextureBindsItsNamedDefault)
{
    // Installed for the whole process, not for this sheet, so the test has to remove it again
    // before it ends. It knows one name and answers others with an empty id.
    SetNamedDefaultTextureLookup([](int32_t name) { return name == ID("white") ? TextureID(55) : TextureID(); });
    ShaderPropertySheet sheet(kMemShader);
    ShaderTextureName white(ID("_MainTex"));
    // The third argument is the name of the default texture; -1, as used for the second property,
    // means there is none.
    sheet.GetOrAddTexture(white, kTexDim2D, ID("white"));
    ShaderTextureName plain(ID("_Plain"));
    sheet.GetOrAddTexture(plain, kTexDim2D, -1);
    struct Case
    {
        const char* name;
        uint32_t expected;
    };
    for (const Case& c : {Case{"_MainTex", 55u}, Case{"_Plain", 0u}})
    {
        GfxTextureBinding binding;
        ShaderPropertyFound found;
        // The lookup succeeds even when no texture results: _Plain is found and binds id 0. True
        // means that the property exists, not that it has a texture.
        ASSERT_TRUE(sheet.FindTexture(ID(c.name), 0, -1, kTexDim2D, ShaderStage::Fragment, binding, found)) << c.name;
        EXPECT_EQ(binding.texture.m_ID, c.expected) << c.name;
    }
    ShaderTextureFacts facts;
    facts.textureID = TextureID(9);
    facts.dimension = kTexDim2D;
    sheet.SetTexture(white, &facts);
    GfxTextureBinding binding;
    ShaderPropertyFound found;
    ASSERT_TRUE(sheet.FindTexture(ID("_MainTex"), 0, -1, kTexDim2D, ShaderStage::Fragment, binding, found));
    EXPECT_EQ(binding.texture.m_ID, 9u) << "a texture set wins";
    // Removed before the texture is cleared. The property is then without a texture again, and
    // with no lookup to resolve its default name it binds 0 instead of 55.
    SetNamedDefaultTextureLookup(nullptr);
    sheet.SetTexture(white, nullptr);
    ASSERT_TRUE(sheet.FindTexture(ID("_MainTex"), 0, -1, kTexDim2D, ShaderStage::Fragment, binding, found));
    EXPECT_EQ(binding.texture.m_ID, 0u) << "no lookup installed";
}

TEST(ShaderPassContext, GlobalTexturesFromTheDeviceLandInTheSharedPropertiesWhenInstalled)
{
    // The context is shared by the process and may have been set up before this test. It is
    // destroyed at the end just when it was absent here.
    const bool existed = GetShaderPassContext() != nullptr;
    CreateShaderPassContext();
    ASSERT_NE(GetShaderPassContext(), nullptr);
    // Goes through the device's hook and not through the sheet, which proves that creating the
    // context installed the hook. Destroying the context has to take it out again.
    SetGfxGlobalTexture(ID("_InputAttachment0"), TextureID(12), kTexDim2D);
    const ShaderTextureProperty* record = GetShaderPassContext()->properties.GetTextureProperty(ID("_InputAttachment0"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->textureID, 12u);
    // The copy is a context of its own, so the texture must have been copied into its properties
    // to be found there.
    ShaderPassContext copy;
    copy.CopyFrom(*GetShaderPassContext());
    EXPECT_NE(copy.properties.GetTextureProperty(ID("_InputAttachment0")), nullptr);
    if (!existed)
    {
        DestroyShaderPassContext();
        EXPECT_EQ(GetGfxGlobalTextureHook(), nullptr);
    }
}

TEST(ShaderPropertySheet, CopiedTextureBringsItsCompanionsWhenCopiedIntoAnotherSheet)
{
    ShaderPropertySheet source(kMemShader);
    ShaderTextureName name(ID("_CopyTex"));
    ShaderTextureBindingRecord record;
    record.textureID = TextureID(5);
    record.dimension = kTexDim2D;
    record.texelSize = Vector4f(0.5f, 0.25f, 2, 4);
    source.SetTextureFromRecord(name, &record);
    source.SetTextureScaleOffset(name, Vector4f(2, 3, 0.5f, 0.25f));
    ShaderPropertySheet target(kMemShader);
    // Gives the target a vector that the source lacks, so the companions take different places in
    // the two sheets. Copying the source's companion indices as they are would point at the wrong
    // vectors.
    target.SetVector(ID("_Other"), Vector4f(1, 2, 3, 4), kShaderPropertyColor);
    target.CopyTextureFrom(source, name.name);
    const ShaderTextureProperty* copied = target.GetTextureProperty(name.name);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->textureID, 5u);
    EXPECT_EQ(target.GetTextureScaleOffset(copied->scaleOffsetIndex).y, 3.0f);
    // The record keeps its companion index relative to the vector range. The start of the range
    // has to be added to get a property index.
    const int32_t texel = target.GetKindStart(ShaderPropertyKind::Vector) + copied->texelSizeIndex;
    EXPECT_EQ(target.GetName(texel), ID("_CopyTex_TexelSize"));
    EXPECT_EQ(target.GetVector(texel).w, 4.0f);
    EXPECT_NE(target.GetDescriptor(texel) & ShaderPropertySheet::kCompanionFlag, 0u);
    // A record with id 0 binds nothing and writes the defaults.
    ShaderTextureBindingRecord empty;
    // Reuses a property that already has id 5, so the id of 0 shows that the earlier texture was
    // really replaced.
    source.SetTextureFromRecord(name, &empty);
    EXPECT_EQ(source.GetTextureProperty(name.name)->textureID, 0u);
}

TEST(ShaderPropertySheet, VectorComponentStartsFromTheBaseAndConvertsAllButAlphaWhenLinear)
{
    ScopedActiveColorSpace space(1);
    ShaderPropertySheet sheet(kMemShader);
    // The property does not exist yet, so the other three components come from the base vector:
    // the given colour is (0.5, 1, 0.5, 0.5). Stored linear, x becomes about 0.214, y stays 1 and
    // w keeps 0.5.
    sheet.SetVectorComponent(ID("_Part"), 1, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropertyColor, 1.0f);
    const int32_t index = sheet.FindPropertyIndex(ID("_Part"), ShaderPropertyKind::Vector);
    Vector4f raw;
    std::memcpy(&raw, sheet.GetValueData(index), 16);
    EXPECT_NEAR(raw.x, 0.21404114f, 1e-5f);
    EXPECT_EQ(raw.y, 1.0f);
    EXPECT_EQ(raw.w, 0.5f);
    // The property is a colour by now, even though no flag is passed. Component 3 is still stored
    // as given; a conversion would have made it about 0.214.
    sheet.SetVectorComponent(ID("_Part"), 3, Vector4f(), 0, 0.5f);
    std::memcpy(&raw, sheet.GetValueData(index), 16);
    EXPECT_EQ(raw.w, 0.5f) << "alpha is never converted";
    Matrix4x4f matrices[3];
    // Marks an element of the last matrix, so a wrong stride between array elements would show in
    // the check below.
    matrices[2].m_Data[5] = 9.0f;
    sheet.SetArrayProperty(ID("_Mats"), ShaderPropertyKind::Matrix, matrices, 3);
    const dynamic_array<Matrix4x4f> read = sheet.GetMatrixArray(ID("_Mats"));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].m_Data[5], 9.0f);
    EXPECT_TRUE(sheet.GetMatrixArray(ID("_NoMats")).empty());
}

namespace ShaderPropertySheetTestsLocal
{
// The reference answer for the index table: it walks the kind's range and returns the first match,
// which also settles what a lookup must return when a name occurs twice.
int32_t LinearFind(const ShaderPropertySheet& sheet, int32_t name, ShaderPropertyKind kind)
{
    for (int32_t i = sheet.GetKindStart(kind); i < sheet.GetKindEnd(kind); ++i)
        if (sheet.GetName(i) == name)
            return i;
    return -1;
}

// Every name under every kind is found where a walk over the kind's range finds it (the first of
// duplicates), or not at all; the first mismatch is reported.
void ExpectFindsMatchTheRanges(const ShaderPropertySheet& sheet, const std::vector<int32_t>& names, const char* step)
{
    for (int32_t name : names)
        for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
        {
            const ShaderPropertyKind kind = static_cast<ShaderPropertyKind>(k);
            const int32_t expected = LinearFind(sheet, name, kind);
            const int32_t found = sheet.FindPropertyIndex(name, kind);
            if (found != expected)
            {
                ADD_FAILURE() << step << ": " << FastPropertyName::GetName(name) << " of kind " << k << " found at "
                              << found << ", its range holds it at " << expected;
                // Stops at the first mismatch. One broken table would otherwise report a failure
                // for nearly every pair of name and kind.
                return;
            }
        }
}
} // namespace ShaderPropertySheetTestsLocal

// Large sheets find through their index table: it must follow every change of the ranges.
TEST(ShaderPropertySheet, ManyPropertiesAreFoundInTheirRangesThroughAddsCopiesFlatReadsAndClears)
{
    std::vector<int32_t> names;
    for (int32_t i = 0; i < 160; ++i)
        names.push_back(ID(("_Indexed" + std::to_string(i)).c_str()));
    std::vector<uint8_t> block; // outlives the sheet that reads it in place
    ShaderPropertySheet sheet(kMemShader);
    ShaderPropertySheet copy(kMemShader);
    ShaderPropertySheet flat(kMemShader);
    struct Step
    {
        const char* name;
        // The lambdas spell out their reference return type. Without it they would return a sheet
        // by value, and the reference handed on here would refer to a temporary.
        std::function<const ShaderPropertySheet&()> run;
    };
    // The steps build on each other: each starts from the sheets as the previous ones left them,
    // so their order is part of the test.
    const Step steps[] = {
        {"floats, vectors and matrices added in turn",
         [&]() -> const ShaderPropertySheet&
         {
             for (int32_t i = 0; i < 60; ++i)
             {
                 // Floats and vectors alternate, so each new float shifts the vectors already
                 // present. Every third name is used for a matrix too, which makes the kind a
                 // necessary part of the lookup.
                 sheet.SetFloat(names[i], 0, static_cast<float>(i));
                 sheet.SetVector(names[60 + i], Vector4f(static_cast<float>(i), 0, 0, 0), 0);
                 if (i % 3 == 0)
                     sheet.SetMatrix(names[i], Matrix4x4f(), 0);
             }
             return sheet;
         }},
        {"deferred floats and vectors committed",
         [&]() -> const ShaderPropertySheet&
         {
             for (int32_t i = 120; i < 140; ++i)
             {
                 const ShaderPropertyKind kind = i % 2 == 0 ? ShaderPropertyKind::Float : ShaderPropertyKind::Vector;
                 sheet.AddPropertyDeferred(names[i], kind, 1, 0, nullptr);
                 // Each deferred property needs its value bytes appended before the next one is
                 // added, because the offset handed out is the current end of the buffer.
                 sheet.AppendValueBytes(static_cast<size_t>(ShaderPropertySheet::GetElementSize(kind)));
             }
             sheet.CommitPendingProperties();
             return sheet;
         }},
        {"a float added again without a lookup",
         [&]() -> const ShaderPropertySheet&
         {
             // The flag skips the search for an existing property, so names[0] now occurs twice
             // among the floats. Lookups must go on returning the first, whose value is 0 and not
             // 99.
             sheet.SetFloat(names[0], kShaderPropertyAlwaysAdd, 99.0f);
             return sheet;
         }},
        {"textures with their companion vectors",
         [&]() -> const ShaderPropertySheet&
         {
             for (int32_t i = 140; i < 145; ++i)
             {
                 ShaderTextureName texture(names[i]);
                 // Each texture also adds companion vectors under names that are not in the list,
                 // so the ranges grow by more than the textures themselves.
                 sheet.GetOrAddTexture(texture);
             }
             return sheet;
         }},
        {"a copy", [&]() -> const ShaderPropertySheet& { copy.CopyFrom(sheet); return copy; }},
        {"a copy grown further",
         [&]() -> const ShaderPropertySheet&
         {
             // Growing the copy must keep its own index table up to date, without relying on that
             // of the sheet it was copied from.
             for (int32_t i = 145; i < 160; ++i)
                 copy.SetVector(names[i], Vector4f(1, 2, 3, 4), 0);
             return copy;
         }},
        {"a sheet read from the flat form",
         [&]() -> const ShaderPropertySheet&
         {
             // Sized before writing, because WriteFlat gets a bare pointer. The block must not be
             // resized again while the flat sheet refers to it.
             block.resize(copy.GetFlatSize());
             copy.WriteFlat(block.data());
             EXPECT_TRUE(flat.ReadFlat(block.data(), block.size()));
             return flat;
         }},
        {"a copy of the flat-read sheet", [&]() -> const ShaderPropertySheet& { sheet.CopyFrom(flat); return sheet; }},
        {"cleared and refilled below the table's size",
         [&]() -> const ShaderPropertySheet&
         {
             // The table must not survive the clear: names from the earlier steps would still be
             // found in it although their properties are gone. Eight floats leave the sheet small
             // again.
             sheet.Clear(true);
             for (int32_t i = 0; i < 8; ++i)
                 sheet.SetFloat(names[150 + i], 0, 1.0f);
             return sheet;
         }},
        {"refilled past it",
         [&]() -> const ShaderPropertySheet&
         {
             // Together with the eight floats of the previous step this makes 48, so the table has
             // to be built again from the refilled ranges.
             for (int32_t i = 0; i < 40; ++i)
                 sheet.SetFloat(names[i], 0, 2.0f);
             return sheet;
         }},
    };
    // The steps run here, one at a time, and the lookups are checked after each, so a failure
    // names the change that broke the table.
    for (const Step& step : steps)
        ExpectFindsMatchTheRanges(step.run(), names, step.name);
    // The value reached through a find is the one written under that name.
    EXPECT_EQ(sheet.GetFloat(sheet.FindPropertyIndex(names[39], ShaderPropertyKind::Float)), 2.0f);
    EXPECT_EQ(copy.GetFloat(copy.FindPropertyIndex(names[0], ShaderPropertyKind::Float)), 0.0f) << "the first of two";
    // Vectors were stored under names[60 + i] with x = i, so names[100] belongs to i = 40.
    EXPECT_EQ(copy.GetVector(copy.FindPropertyIndex(names[100], ShaderPropertyKind::Vector)).x, 40.0f);
    EXPECT_EQ(copy.FindPropertyIndex(ID("_IndexedNever"), ShaderPropertyKind::Float), -1);
}
