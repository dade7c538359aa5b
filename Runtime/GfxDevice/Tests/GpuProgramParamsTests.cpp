/*
 * Tests how shader parameter descriptions become the byte buffer that a draw reads. Parameters are
 * added by name, the resolver turns names into IDs, Finalize sorts the values and computes sizes,
 * and PrepareValues looks the IDs up in property sheets and writes the sections one after another.
 * Finalize has to come after the last addition and before PrepareValues, since the buffer refers
 * to values by their sorted position. The fixture installs the built-in names and the resolver
 * around each test; expected buffers are spelled out word by word.
 */
#include "Runtime/GfxDevice/GpuProgramParams.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace GpuProgramParamsTests
{
constexpr int32_t kBuiltinTime = 0x40000000 + 75;                    // "_Time", a built-in vector
// The top two bits tell the built-in kinds apart: 01 for vectors, 10 for matrices, 11 for
// textures. Matrix and texture IDs are therefore negative as int32_t, like the -1 that stands for
// no ID, so the sign alone does not show that a name is unknown.
constexpr int32_t kBuiltinMatrixV = 0x80000000 + 1;                  // "quarn_MatrixV", a built-in matrix
constexpr int32_t kBuiltinWhite = static_cast<int32_t>(0xC0000000u); // "white", a built-in texture

// The property service's answers for the names the tests use; -1 for any other.
int32_t TestNameID(const char* name)
{
    struct Row
    {
        const char* name;
        int32_t id;
    };
    // Plain names have small positive IDs, and the tests use those numbers directly when they fill
    // sheets: 10 is "_MainTex" and 13 is "_Output".
    static const Row rows[] = {
        {"_Scale", 1},
        {"_Weights", 2},
        {"_Color", 3},
        {"_Matrix", 4},
        {"_Missing", 5},
        {"Globals", 6},
        {"_GlobalTint", 7},
        {"Instancing", 8},
        {"_Whole", 9},
        {"_MainTex", 10},
        {"_NoTex", 11},
        {"_GlobalTex", 12},
        {"_Output", 13},
        {"_NoOutput", 14},
        {"_BuiltinTex", 15},
        {"_PerDrawTex", 16},
        {"_LocalRW", 17},
        {"_GlobalRW", 18},
        {"_BuiltinRW", 19},
        {"_PerDrawRW", 20},
        {"_Time", kBuiltinTime},
        {"quarn_MatrixV", kBuiltinMatrixV},
        {"white", kBuiltinWhite},
        {"quarn_ObjectToWorld", 30},
        {"quarn_WorldToObject", 31},
        {"_Object2World", 32},
        {"quarn_MatrixVP", 33},
        {"glstate_matrix_projection", 34},
        {"_Values", 35},
    };
    for (const Row& row : rows)
    {
        if (std::strcmp(row.name, name) == 0)
            return row.id;
    }
    return -1;
}

class GpuProgramParamsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The resolver and the built-in names are shared by the process. TearDown undoes the two
        // steps in reverse, so no later test resolves names through this table.
        InitializeBuiltinShaderParamNames();
        SetGfxPropertyNameResolver(&TestNameID);
    }
    void TearDown() override
    {
        SetGfxPropertyNameResolver(nullptr);
        CleanupBuiltinShaderParamNames();
    }
};

// The prepared buffer as the test writes it out: 32-bit words.
class Words
{
public:
    // Returns the object itself so that a whole record can be written as one chain of calls.
    Words& Word(uint32_t word)
    {
        m_Words.push_back(word);
        return *this;
    }
    // The ordinal fills the low 16 bits and the element count the high 16: ordinal 1 with 4
    // elements gives 0x00040001.
    Words& Header(uint32_t ordinal, uint32_t count) { return Word(ordinal | count << 16); }
    Words& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            Float(value);
        return *this;
    }
    // Copies the bits of the float instead of converting its value, so 2.0f becomes 0x40000000 and
    // not 2.
    Words& Float(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return Word(word);
    }
    Words& Zeros(int count)
    {
        for (int i = 0; i < count; ++i)
            Word(0);
        return *this;
    }
    // Pointers take two words, low half first. Widening to 64 bits before the shift keeps that
    // layout where pointers have only 32 bits.
    Words& Pointer(const void* pointer)
    {
        const uint64_t value = reinterpret_cast<uintptr_t>(pointer);
        return Word(static_cast<uint32_t>(value)).Word(static_cast<uint32_t>(value >> 32));
    }
    const std::vector<uint32_t>& Get() const { return m_Words; }

private:
    std::vector<uint32_t> m_Words;
};

// The buffer must consist of whole words. Copying the bytes avoids reading them through a pointer
// of another type.
std::vector<uint32_t> AsWords(const dynamic_array<uint8_t>& bytes)
{
    EXPECT_EQ(bytes.size() % 4, 0u);
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// The list serves to collect the IDs a program needs from outside. Built-in names are left out, an
// unknown name still adds its -1, and constant buffers and structs add their own names.
TEST_F(GpuProgramParamsTest, NameListsGetPlainIdsAndNoneButNotBuiltinIds)
{
    GpuProgramParams params;
    dynamic_array<int32_t> names;
    const int32_t buffer = params.AddConstantBuffer("Globals", 64, 0, false, &names);
    // The returned indices of the buffer and the struct are passed on as the parents of later
    // parameters.
    const int32_t instances = params.AddStructParam("_Values", buffer, 0, 16, 4, &names);
    params.AddValueParam("_Scale", 0, 0, 0, 1, -1, -1, &names);
    params.AddValueParam("_Time", 1, 0, 0, 4, -1, -1, &names);
    params.AddValueParam("_Unknown", 2, 0, 0, 4, buffer, -1, &names);
    params.AddMatrixParam("quarn_MatrixV", 3, 0, 0, 4, 4, -1, -1, kGpuParamMatrix, &names);
    params.AddMatrixParam("_Matrix", 0, 0, 0, 4, 4, buffer, instances, kGpuParamMatrix, &names);
    params.AddTextureParam("_MainTex", 0, -1, 2, 0, &names);
    params.AddTextureParam("white", 1, -1, 2, 0, &names);
    params.AddBufferParam("_Weights", 0, 0, &names);
    params.AddRandomWriteParam("_Output", 0, &names, 0, 0);
    params.AddTextureParam("_NoTex", 2, -1, 2, 0, nullptr); // no list: nothing to append to
    // In order of the calls: Globals 6, _Values 35, _Scale 1, _Unknown -1, _Matrix 4, _MainTex 10,
    // _Weights 2, _Output 13. The built-in _Time, quarn_MatrixV and white leave no gap.
    const std::vector<int32_t> expected = {6, 35, 1, -1, 4, 10, 2, 13};
    EXPECT_EQ(std::vector<int32_t>(names.begin(), names.end()), expected);
    // A texture is stored even when its name goes to no list: white and _NoTex count here beside
    // _MainTex.
    EXPECT_EQ(params.GetTextureParams().size(), 3u);
    EXPECT_EQ(params.GetConstantBuffers()[0].structs[0].members.size(), 1u);
}

// Matrices with certain names are noted in fixed slots. Those in slots 0 and 1 are stored only
// there; the others also remain ordinary values, so they are still looked up in the sheets.
TEST_F(GpuProgramParamsTest, PerObjectMatricesFillTheirSlotsAndOnlyTheFirstTwoStayOutOfTheValues)
{
    struct Case
    {
        const char* name;
        int32_t slot;
        bool alsoValue;
    };
    // Two names share slot 0. The slot -1 marks a matrix that fills none.
    const Case cases[] = {
        {"quarn_ObjectToWorld", 0, false},
        {"_Object2World", 0, false},
        {"quarn_WorldToObject", 1, false},
        {"quarn_MatrixV", 2, true},
        {"glstate_matrix_projection", 4, true},
        {"quarn_MatrixVP", 5, true},
        {"_Matrix", -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GpuProgramParams params;
        dynamic_array<int32_t> names;
        const int32_t buffer = params.AddConstantBuffer("Globals", 256, 3, false, nullptr);
        params.AddMatrixParam(c.name, 64, 0, 0, 4, 3, buffer, -1, kGpuParamMatrix | kGpuParamVectorizedMatrix, &names);
        EXPECT_EQ(params.GetConstantBuffers()[0].valueList.values.size(), c.alsoValue ? 1u : 0u);
        // The built-in quarn_MatrixV has a negative ID and so adds no name, while the other names
        // in the cases are plain and add one.
        EXPECT_EQ(names.size(), TestNameID(c.name) >= 0 ? 1u : 0u);
        for (int32_t slot = 0; slot < GpuProgramParams::kBuiltinMatrixSlotCount; ++slot)
        {
            const GpuProgramParams::BuiltinMatrixSlot& filled = params.GetBuiltinMatrixSlot(slot);
            if (slot != c.slot)
            {
                // An index of -1 marks an empty slot; filling one must not disturb its neighbours.
                EXPECT_EQ(filled.index, -1) << "slot " << slot;
                continue;
            }
            EXPECT_EQ(filled.index, 64);
            EXPECT_EQ(filled.rows, 4);
            EXPECT_EQ(filled.columns, 3);
            EXPECT_EQ(filled.constantBuffer, buffer);
            EXPECT_EQ(filled.flags, kGpuParamMatrix | kGpuParamVectorizedMatrix);
        }
    }
    // A plain value of such a name is only a value.
    GpuProgramParams params;
    // The name alone is not enough: added as a plain value rather than a matrix, it leaves slot 0
    // empty.
    params.AddValueParam("quarn_ObjectToWorld", 0, 0, 0, 4, -1, -1, nullptr);
    EXPECT_EQ(params.GetBuiltinMatrixSlot(0).index, -1);
    EXPECT_EQ(params.GetDefaultValues().values.size(), 1u);
}

// Values end up as scalars, then vectors, then matrices, with smaller shapes first and flagged
// matrices behind plain ones of the same shape. The size of a section must match what
// PrepareValues can write at most.
TEST_F(GpuProgramParamsTest, FinalizeSortsValueListsByShapeAndSizesTheirSections)
{
    struct Value
    {
        const char* name;
        int32_t rows;
        int32_t columns;
        int32_t arraySize;
        uint8_t flags;
    };
    struct Case
    {
        const char* what;
        std::vector<Value> values;
        bool boundWhole;
        std::vector<std::string> order;
        int32_t scalars, vectors, matrices, size;
    };
    // A value takes a 4-byte header plus its data: 4 bytes per scalar, 16 per vector and 64 per
    // matrix element, whatever its real width. The section end adds 4 more. So f, v2 and v4 need 8
    // + 20 + 20 + 4 = 52 bytes, and m3[2] alone needs 4 + 2 * 64 = 132.
    const Case cases[] = {
        {"empty", {}, false, {}, 0, 0, 0, 4},
        {"single values",
         {{"v4", 1, 4, 0, 0}, {"f", 1, 1, 0, 0}, {"v2", 1, 2, 0, 0}},
         false,
         {"f", "v2", "v4"},
         1,
         2,
         0,
         4 + 8 + 20 + 20},
        {"arrays",
         {{"v3[2]", 1, 3, 2, 0}, {"f[3]", 1, 1, 3, 0}, {"f", 1, 1, 0, 0}},
         false,
         {"f[3]", "f", "v3[2]"},
         2,
         1,
         0,
         4 + (4 + 12) + 8 + (4 + 32)},
        {"flagged matrices after plain values of their shape",
         {{"m4", 4, 4, 0, 1}, {"u4", 4, 4, 0, 0}, {"m3[2]", 3, 3, 2, 1}, {"f", 1, 1, 0, 0}},
         false,
         {"f", "m3[2]", "u4", "m4"},
         1,
         0,
         3,
         4 + 8 + (4 + 128) + 68 + 68},
        {"a buffer bound whole counts 4", {{"f", 1, 1, 0, 0}, {"m4", 4, 4, 0, 1}}, true, {"f", "m4"}, 1, 0, 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GpuProgramParams params;
        // A buffer bound whole still counts and sorts its values, but they are never written one
        // by one, so its section is only the 4-byte end.
        const int32_t buffer = params.AddConstantBuffer("Globals", 0, 0, c.boundWhole, nullptr);
        // The same values in the default list and the buffer; names as indices into the case.
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            const Value& v = c.values[i];
            // The index i is stored with the value and survives the sort, which lets the loop
            // after Finalize map each entry back to its name in the case.
            params.AddMatrixParam("", static_cast<int32_t>(i), v.arraySize, 0, v.rows, v.columns, -1, -1, v.flags,
                                  nullptr);
            params.AddMatrixParam("", static_cast<int32_t>(i), v.arraySize, 0, v.rows, v.columns, buffer, -1, v.flags,
                                  nullptr);
        }
        params.Finalize();
        const GpuProgramParams::ValueList& list =
            c.boundWhole ? params.GetConstantBuffers()[0].valueList : params.GetDefaultValues();
        std::vector<std::string> order;
        for (const GpuProgramParams::ValueParameter& value : list.values)
            order.push_back(c.values[value.index].name);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(list.scalarCount, c.scalars);
        EXPECT_EQ(list.vectorCount, c.vectors);
        EXPECT_EQ(list.matrixCount, c.matrices);
        EXPECT_EQ(list.preparedSize, c.size);
        // The total covers the default list and the buffer, which hold the same values but can
        // differ in size when the buffer is bound whole.
        EXPECT_EQ(params.GetValuesSize(),
                  params.GetDefaultValues().preparedSize + params.GetConstantBuffers()[0].valueList.preparedSize);
    }
}

// Builds parameters that are found, missing, partly filled or supplied whole, and compares the
// complete buffer, so a change to any section's layout or order shows up here.
TEST_F(GpuProgramParamsTest, PrepareValuesWritesEverySectionByteForByte)
{
    GpuProgramParams params;
    params.AddValueParam("_Scale", 0, 0, 0, 1, -1, -1, nullptr);
    params.AddMatrixParam("_Matrix", 1, 0, 0, 4, 4, -1, -1, kGpuParamMatrix, nullptr);
    params.AddValueParam("_Color", 2, 0, 0, 4, -1, -1, nullptr);
    params.AddValueParam("_Weights", 3, 4, 0, 1, -1, -1, nullptr);
    params.AddValueParam("_Missing", 4, 0, 0, 1, -1, -1, nullptr);
    const int32_t globals = params.AddConstantBuffer("Globals", 16, 0, false, nullptr);
    params.AddValueParam("_GlobalTint", 0, 0, 0, 4, globals, -1, nullptr);
    // This buffer is flagged as bound whole. Its _Scale is therefore not written as a value,
    // although the local sheet has one under that ID.
    const int32_t instancing = params.AddConstantBuffer("Instancing", 1024, 1, true, nullptr);
    params.AddValueParam("_Scale", 0, 0, 0, 1, instancing, -1, nullptr);
    params.AddConstantBuffer("_Whole", 64, 2, false, nullptr);
    params.AddTextureParam("_MainTex", 0, 1, 2, 0, nullptr);
    params.AddTextureParam("_NoTex", 1, -1, 2, 0, nullptr);
    params.AddTextureParam("_GlobalTex", 2, -1, 3, 0, nullptr);
    // _NoOutput is in neither sheet and takes ordinal 0, so the target that is found must be
    // written with its own ordinal 1 and not with a running count.
    params.AddRandomWriteParam("_NoOutput", 0, nullptr, 0, 0);
    params.AddRandomWriteParam("_Output", 1, nullptr, 0, 0);
    const int first = 1, second = 2;
    // Only the addresses are stored, so the two integers must outlive the prepared buffer's use.
    params.AddExtraPointer(&first);
    params.AddExtraPointer(&second);
    params.Finalize();

    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint64_t wholeBuffer = 0;
    ShaderPropertyTestSheet local;
    local.SetFloats(1, {2.0f});
    local.SetFloats(2, {0.5f, 0.25f}); // two of the array's four
    local.SetValues(ShaderValueKind::Matrix, 4, matrix, 1);
    local.SetTexture(10, 7);
    local.SetConstantBuffer(9, &wholeBuffer, 0xABCD);
    local.SetRandomWrite(13, 5);
    ShaderPropertyTestSheet global(ShaderPropertySource::Global);
    global.SetFloats(1, {99.0f}); // the local sheet's value wins
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    global.SetValues(ShaderValueKind::Vector, 3, color, 1);
    const float tint[4] = {1, 0, 1, 0};
    global.SetValues(ShaderValueKind::Vector, 7, tint, 1);
    global.SetTexture(12, 9);
    global.SetConstantBuffer(8, &wholeBuffer, 1); // a flagged buffer supplied whole still overrides

    dynamic_array<uint8_t> out;
    // Starts as true to show that PrepareValues writes the flag even when no per-draw value is
    // found.
    bool perDraw = true;
    params.PrepareValues(&local, &global, out, ShaderStage::Fragment, nullptr, perDraw);
    EXPECT_FALSE(perDraw);

    // The sections follow each other without padding: default values, one section per constant
    // buffer, textures, random-write targets, extra pointers, overrides. A value section ends with
    // the word 0xFFFF. No header can equal it, because a count of at least 1 makes every header
    // 0x10000 or more.
    Words expected;
    // Default values, sorted: _Scale, _Weights, _Missing (scalars), _Color, _Matrix.
    expected.Header(0, 1).Float(2.0f);
    // The header carries the declared array size of 4, not the two elements the sheet holds; the
    // rest is filled with zeroes so that the reader can rely on the count.
    expected.Header(1, 4).Floats({0.5f, 0.25f}).Zeros(2);
    // Ordinal 2 belongs to _Missing, which was found nowhere. It writes nothing, and the ordinals
    // after it do not move up.
    expected.Header(3, 1).Floats({0.1f, 0.2f, 0.3f, 0.4f});
    expected.Header(4, 1);
    for (float value : matrix)
        expected.Float(value);
    expected.Word(0xFFFF);
    // Constant buffers: Globals's values, Instancing supplied whole, _Whole supplied whole.
    expected.Header(0, 1).Floats({1, 0, 1, 0}).Word(0xFFFF);
    expected.Word(0xFFFF);
    expected.Word(0xFFFF);
    // Textures: count, then {texture, index, sampler, dimension} of each found.
    expected.Word(2).Word(7).Word(0).Word(1).Word(2);
    // _NoTex was not found, so the count is 2 and the shader index jumps from 0 to 2. A sampler of
    // -1 is written as given.
    expected.Word(9).Word(2).Word(static_cast<uint32_t>(-1)).Word(3);
    // Random-write targets found: (ordinal, value), then -1.
    expected.Word(1).Word(5).Word(0xFFFFFFFFu);
    // Extra pointers.
    expected.Word(2).Pointer(&first).Pointer(&second);
    // Overrides: {buffer ordinal, value, buffer}.
    expected.Word(2).Word(1).Word(1).Pointer(&wholeBuffer).Word(2).Word(0xABCD).Pointer(&wholeBuffer);
    // The overrides come last: Instancing has ordinal 1 and is supplied by the global sheet,
    // _Whole has ordinal 2 and comes from the local one. Both are listed although only the first
    // is flagged.
    EXPECT_EQ(AsWords(out), expected.Get());

    // The one-sheet form is the local sheet alone, without patching; the global sheet is not asked.
    dynamic_array<uint8_t> filled;
    dynamic_array<uint8_t> prepared;
    // The earlier PrepareValues call already searched the global sheet, so the counter has to
    // start again from zero.
    global.finds = 0;
    FillParamValuesFromPropertySheet(params, local, filled, ShaderStage::Fragment);
    params.PrepareValues(&local, nullptr, prepared, ShaderStage::Fragment, nullptr, perDraw);
    EXPECT_EQ(global.finds, 0);
    // The sizes must agree first, or the comparison below could read past the shorter buffer.
    ASSERT_EQ(filled.size(), prepared.size());
    EXPECT_EQ(std::memcmp(filled.data(), prepared.data(), filled.size()), 0);
}

// A missing sheet must behave like an empty one, and the buffer must keep its full set of sections
// so that a reader can walk it without special cases.
TEST_F(GpuProgramParamsTest, PropertiesFoundNowhereWriteOnlyTheSectionEnds)
{
    GpuProgramParams params;
    params.AddValueParam("_Scale", 0, 0, 0, 1, -1, -1, nullptr);
    params.AddConstantBuffer("Globals", 16, 0, false, nullptr);
    params.AddValueParam("_GlobalTint", 0, 0, 0, 4, 0, -1, nullptr);
    params.AddTextureParam("_MainTex", 0, -1, 2, 0, nullptr);
    params.AddRandomWriteParam("_Output", 0, nullptr, 0, 0);
    params.Finalize();
    ShaderPropertyTestSheet empty;
    for (const ShaderPropertyLookup* sheet :
         {static_cast<const ShaderPropertyLookup*>(&empty), static_cast<const ShaderPropertyLookup*>(nullptr)})
    {
        dynamic_array<uint8_t> out;
        bool perDraw = false;
        params.PrepareValues(sheet, sheet, out, ShaderStage::Vertex, nullptr, perDraw);
        // In order: end of the default values, end of Globals, no textures, end of the
        // random-write targets, no extra pointers, no overrides.
        const std::vector<uint32_t> expected = {0xFFFF, 0xFFFF, 0, 0xFFFFFFFFu, 0, 0};
        EXPECT_EQ(AsWords(out), expected);
    }
}

// With a patch context, PrepareValues also records where it wrote values that may change before
// the buffer is used. Local values need no record, global and built-in ones get one, and per-draw
// ones raise a flag.
TEST_F(GpuProgramParamsTest, RecordingNotesGlobalAndBuiltinValuesAndFlagsPerDrawOnes)
{
    GpuProgramParams params;
    const char* textures[] = {"_MainTex", "_GlobalTex", "_BuiltinTex", "_PerDrawTex"};
    const char* targets[] = {"_LocalRW", "_GlobalRW", "_BuiltinRW", "_PerDrawRW"};
    for (int32_t i = 0; i < 4; ++i)
    {
        params.AddTextureParam(textures[i], i, -1, 2, 0, nullptr);
        params.AddRandomWriteParam(targets[i], i, nullptr, 0, 0);
    }
    params.Finalize();
    const ShaderPropertySource sources[] = {ShaderPropertySource::Local, ShaderPropertySource::Global,
                                            ShaderPropertySource::Builtin, ShaderPropertySource::PerDraw};
    ShaderPropertyTestSheet sheet;
    for (int32_t i = 0; i < 4; ++i)
    {
        sheet.SetTexture(TestNameID(textures[i]), 100 + i);
        // Each Report describes the property set just before it, so the order of these calls
        // matters. Texture i is reported with index 3 + i and target i with 7 + i, numbers that
        // return in the records.
        sheet.Report(sources[i], 3 + i);
        sheet.SetRandomWrite(TestNameID(targets[i]), 200 + i);
        sheet.Report(sources[i], 7 + i);
    }

    GpuProgramPatchContext patch;
    // Recorded positions are offsets in the output plus this base. A nonzero base shows that it is
    // really added.
    patch.base = 1000;
    dynamic_array<uint8_t> out;
    bool perDraw = false;
    params.PrepareValues(&sheet, nullptr, out, ShaderStage::Vertex, &patch, perDraw);
    EXPECT_TRUE(perDraw);
    EXPECT_TRUE(patch.perDrawValues);

    // Layout: the two value-section ends (0, 4 is the texture count), bindings at 8, 24, 40, 56, then
    // the random-write pairs from 72 with their values at 76, 84, 92, 100.
    auto sourceOf = [&](int32_t nameID)
    {
        // Asks the sheet for the same texture again to learn which data pointer the record should
        // hold.
        GfxTextureBinding binding;
        ShaderPropertyFound found;
        sheet.FindTexture(nameID, 0, 0, 0, ShaderStage::Vertex, binding, found);
        return found.data;
    };
    ASSERT_EQ(patch.values.size(), 2u);
    // The second binding starts at 8 + 16 = 24, as each binding is four words long and the texture
    // value is its first word.
    EXPECT_EQ(patch.values[0].position, 1000u + 24);
    EXPECT_EQ(patch.values[0].key, TestNameID("_GlobalTex"));
    EXPECT_EQ(patch.values[0].index, 4);
    EXPECT_EQ(patch.values[0].source, sourceOf(TestNameID("_GlobalTex")));
    EXPECT_EQ(patch.values[0].sizes, 0x00010001u);
    EXPECT_EQ(patch.values[1].position, 1000u + 40);
    // A built-in texture is keyed by 0xC0000000 combined with its reported index, here 3 + 2 = 5,
    // while the global texture above keeps its name ID.
    EXPECT_EQ(static_cast<uint32_t>(patch.values[1].key), 0xC0000000u | 5);
    EXPECT_EQ(patch.values[1].index, 5);
    EXPECT_EQ(patch.values[1].source, sourceOf(TestNameID("_BuiltinTex")));

    // Unlike the textures, the per-draw target gets a record too, so only the local one is absent.
    ASSERT_EQ(patch.randomWrites.size(), 3u);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(targets[i + 1]);
        const GpuProgramPatchRecord& record = patch.randomWrites[i];
        // A pair is 8 bytes with the value in its second half. Target 1 therefore has its value at
        // 72 + 8 + 4 = 84, and the next ones follow at 92 and 100.
        EXPECT_EQ(record.position, 1000u + 84 + 8 * i);
        EXPECT_EQ(record.key, TestNameID(targets[i + 1]));
        EXPECT_EQ(record.index, 8 + i);
        EXPECT_EQ(record.source, nullptr);
        EXPECT_EQ(record.sizes, 0x00010001u);
        uint32_t value = 0;
        // Subtracting the base turns the position back into an offset in the output, where the
        // value written for that target must stand.
        std::memcpy(&value, out.data() + (record.position - patch.base), 4);
        EXPECT_EQ(value, 201u + i);
    }
    uint32_t texture = 0;
    std::memcpy(&texture, out.data() + (patch.values[1].position - patch.base), 4);
    EXPECT_EQ(texture, 102u);
}

TEST_F(GpuProgramParamsTest, AddsNothingForAConstantBufferOrStructItLacks)
{
    GpuProgramParams params;
    params.AddConstantBuffer("Globals", 16, 0, false, nullptr);
    LogCapture log;
    dynamic_array<int32_t> names;
    // Only buffer 0 exists and it has no structs. The calls name a missing buffer, a missing
    // struct and again a missing buffer, and each must log one entry.
    params.AddValueParam("_Scale", 0, 0, 0, 1, 1, -1, &names);
    params.AddValueParam("_Scale", 0, 0, 0, 1, 0, 0, &names);
    EXPECT_EQ(params.AddStructParam("_Values", 3, 0, 16, 1, &names), -1);
    EXPECT_EQ(log.GetEntries().size(), 3u);
    EXPECT_TRUE(log.HasEntryContaining("no constant buffer 1"));
    EXPECT_TRUE(log.HasEntryContaining("no struct 0 in constant buffer 0"));
    // A rejected parameter must leave no trace: its name is not listed, and it does not fall back
    // to the default values.
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(params.GetDefaultValues().values.empty());
    EXPECT_TRUE(params.GetConstantBuffers()[0].valueList.values.empty());
}

TEST_F(GpuProgramParamsTest, CreationRecordReceivesParametersTheDeviceDestroys)
{
    GfxDeviceNull device;
    GpuProgramCreationRecord record;
    GpuProgramParams* params = CreateGpuProgramParameters(record);
    ASSERT_NE(params, nullptr);
    // The record keeps the same pointer that the call returns. There is one object, and it is
    // destroyed through the device rather than deleted by the test.
    EXPECT_EQ(record.params, params);
    EXPECT_TRUE(params->GetDefaultValues().values.empty());
    device.DestroyGpuProgramParams(record.params);
}
} // namespace GpuProgramParamsTests
