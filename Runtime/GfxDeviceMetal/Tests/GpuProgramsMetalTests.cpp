/*
 * Builds shader blobs in several layouts, makes Metal programs from them and checks the header,
 * entry point, source and compile options that result. The fixture watches library creation and
 * stores each source and fast-math flag, so a test can tell a new compile from a cached function
 * by the length of those lists. Making a program already compiles it for the no-remap key, and
 * later GetFunction calls add to the same lists. The remaining tests cover reported failures, the
 * conversion of constant values and creation through the registered factory.
 */
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"
#include "Runtime/Logging/ConsolePrint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kVertexType = 23;
constexpr int32_t kFragmentType = 24;
constexpr const char* kVertexSource = "vertex float4 vert(uint id [[vertex_id]]) { return float4(0.0); }\n";

// The leading word is the offset of the source: its own 4 bytes, the entry name and the closing
// zero. For "frag" that is 4 + 4 + 1 = 9.
std::vector<uint8_t> LegacyBlob(const std::string& entry, const std::string& source)
{
    std::vector<uint8_t> blob;
    Word(blob, 4 + static_cast<uint32_t>(entry.size()) + 1);
    blob.insert(blob.end(), entry.begin(), entry.end());
    blob.push_back(0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}
} // namespace

class MetalProgramTest : public MetalProgramFixture
{
protected:
    void SetUp() override
    {
        MetalProgramFixture::SetUp();
        MTLSetLibraryObserver(
            [this](const MTLLibrary& library)
            {
                m_Sources.push_back(library.source());
                m_FastMath.push_back(library.options().fastMathEnabled);
            });
    }
    // The observer captures this, so it has to go before the fixture does. The failure is reset
    // here as well because a test that stops at an ASSERT never reaches its own reset.
    void TearDown() override
    {
        MTLSetLibraryObserver({});
        MTLSetLibraryFailure("", "");
        MetalProgramFixture::TearDown();
    }

    // One element per library created, in creation order; m_FastMath runs parallel to it.
    std::vector<std::string> m_Sources;
    std::vector<bool> m_FastMath;
};

TEST_F(MetalProgramTest, BlobsGiveTheirHeaderSourceAndEntryByLayout)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
        int32_t type;
        int32_t programType; // -1: left uninitialised
        uint32_t version, bufferIndex;
        const char* entry;
    };
    const std::string fragment = "fragment half4 frag() { return half4(1.0h); }\n";
    // With no source text the source offset points just past the last byte. The expectations are
    // the same as for an empty blob: nothing compiled, type left at -1, header at version 2.
    std::vector<uint8_t> offsetAtEnd = HeaderBlob(2, "vert", "");
    // Both header blobs carry 9 in the word at byte 32. Version 2 returns it as the tessellation
    // buffer index, version 1 returns 0, and a legacy blob reports version 0.
    const Case cases[] = {
        {"version 1 ignores the word at byte 32", HeaderBlob(1, "vert", kVertexSource, 0, 0, 9), kVertexType, 1, 1, 0,
         "vert"},
        {"version 2 reads it", HeaderBlob(2, "vert", kVertexSource, 0, 0, 9), kVertexType, 1, 2, 9, "vert"},
        {"legacy", LegacyBlob("frag", fragment), kFragmentType, 2, 0, 0, "frag"},
        {"source offset equal to the size", offsetAtEnd, kVertexType, -1, 2, 0, ""},
        {"empty", {}, kVertexType, -1, 2, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, so the list is emptied to let each case count its
        // own compiles from zero.
        m_Sources.clear();
        GpuProgramMetal* program = Make(c.type, c.blob);
        EXPECT_EQ(program->m_ProgramType, c.programType);
        EXPECT_EQ(program->GetHeader().version, c.version);
        EXPECT_EQ(program->GetHeader().tessellationBufferIndex, c.bufferIndex);
        EXPECT_EQ(program->GetEntryName(), c.entry);
        EXPECT_TRUE(program->IsSupported());
        // A blob without usable source still gives a program that calls itself supported, but it
        // compiles nothing and ignores SetName.
        if (c.programType == -1)
        {
            EXPECT_TRUE(m_Sources.empty());
            program->SetName("never set");
            EXPECT_TRUE(program->GetLabel().empty());
            continue;
        }
        ASSERT_EQ(m_Sources.size(), 1u);
        EXPECT_EQ(m_Sources[0], program->GetSource()); // the no-remap key compiles the source alone
        EXPECT_NE(program->GetFunction(kMetalNoRemapKey), nullptr);
        EXPECT_EQ(m_Sources.size(), 1u); // cached
    }
}

TEST_F(MetalProgramTest, FastMathIsOffWhenTheMarkerAppearsAnywhere)
{
    const std::string marked = std::string("// QUARN_DISABLE_FASTMATH\n") + kVertexSource;
    // The two programs are made in this order because the checks below go by index: 0 is the
    // unmarked source, 1 the marked one.
    Make(kVertexType, HeaderBlob(2, "vert", kVertexSource));
    Make(kVertexType, HeaderBlob(2, "vert", marked));
    ASSERT_EQ(m_FastMath.size(), 2u);
    EXPECT_TRUE(m_FastMath[0]);
    EXPECT_FALSE(m_FastMath[1]);
}

TEST_F(MetalProgramTest, RemapKeysOtherThanTheNoRemapKeyPrependTheTwoDefineLines)
{
    const std::string fragment = "fragment half4 frag() { return half4(1.0h); }\n";
    GpuProgramMetal* program = Make(kFragmentType, HeaderBlob(2, "frag", fragment));
    // Each hex digit is one table entry, lowest digit first. The low 32 bits fill XLT_REMAP_I and
    // the high 32 bits XLT_REMAP_O, so this key maps every index to itself.
    const uint64_t inOrder = 0x7654321076543210ull;
    ASSERT_NE(program->GetFunction(inOrder), nullptr);
    // One library comes from Make with the no-remap key, the other from the request above.
    ASSERT_EQ(m_Sources.size(), 2u);
    EXPECT_EQ(m_Sources[0], fragment);
    EXPECT_EQ(m_Sources[1],
              "#define XLT_REMAP_I {0,1,2,3,4,5,6,7}\n#define XLT_REMAP_O {0,1,2,3,4,5,6,7}\n" + fragment);
    // The lowest digit 1 and the next digit F give 1 and 15. The returned text has no line break
    // at its end; the compiled source above shows one between the defines and the shader.
    EXPECT_EQ(MakeRemapDefines(0x00000000000000F1ull),
              "#define XLT_REMAP_I {1,15,0,0,0,0,0,0}\n#define XLT_REMAP_O {0,0,0,0,0,0,0,0}");
}

TEST_F(MetalProgramTest, TessellatedVertexFunctionsTakeTheirPatchSettings)
{
    // The patch attribute supplies the patch type and the 3 control points, and the second
    // function is the kernel that GetPatchKernel finds.
    const std::string source = "[[patch(triangle, 3)]] vertex float4 vert(uint id [[patch_id]]) { return 0; }\n"
                               "kernel void patchKernel(uint id [[thread_position_in_grid]]) {}\n";
    struct Case
    {
        uint32_t maxFactor, patches;
        uint32_t expectedFactor, expectedPatches;
    };
    // Zeros are replaced by the defaults 64 and 10. A factor of 7 comes back as 8, while 16 and 5
    // are kept.
    const Case cases[] = {{0, 0, 64, 10}, {7, 0, 8, 10}, {16, 5, 16, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxFactor);
        GpuProgramMetal* program = Make(kVertexType, HeaderBlob(2, "vert", source, c.maxFactor, c.patches));
        EXPECT_EQ(program->GetPatchType(), 1u);
        EXPECT_EQ(program->GetPatchControlPointCount(), 3);
        EXPECT_EQ(program->GetHeader().maxTessellationFactor, c.expectedFactor);
        EXPECT_EQ(program->GetHeader().patchesPerThreadgroup, c.expectedPatches);
        ASSERT_NE(program->GetPatchKernel(), nullptr);
        EXPECT_EQ(program->GetTessellationFactorStepFunction(), 1u);
        // Naming the program must also reach the kernel, which carries a label of its own.
        program->SetName("Terrain");
        EXPECT_EQ(program->GetPatchKernel()->label, "Terrain");
    }
    // Without a patch attribute the zero factor stays 0, so the default of 64 belongs to
    // tessellated programs only.
    GpuProgramMetal* plain = Make(kVertexType, HeaderBlob(2, "vert", kVertexSource));
    EXPECT_EQ(plain->GetPatchType(), 0u);
    EXPECT_EQ(plain->GetPatchKernel(), nullptr);
    EXPECT_EQ(plain->GetHeader().maxTessellationFactor, 0u);
}

TEST_F(MetalProgramTest, AMissingEntryPointOrAFailingLibraryIsReportedAndMarksTheProgram)
{
    GpuProgramMetal* missing = Make(kVertexType, HeaderBlob(2, "absent", kVertexSource));
    EXPECT_FALSE(missing->IsSupported());
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0], "Metal: Failed to get shader entry point 'absent'\n");

    Printed().clear();
    // Set before Make, since the program compiles its source while it is being made.
    MTLSetLibraryFailure("Compilation failed", "line 1: unknown type");
    GpuProgramMetal* failing = Make(kVertexType, HeaderBlob(2, "vert", "// first\n\n" + std::string(kVertexSource)));
    EXPECT_FALSE(failing->IsSupported());
    // One message for the error plus the two source lines that have text; the lower bound leaves
    // open what the blank line between them prints.
    ASSERT_GE(Printed().size(), 3u);
    EXPECT_EQ(Printed()[0], "Compilation failed\nline 1: unknown type\n\n");
    EXPECT_NE(Printed()[1].find("// first"), std::string::npos); // then the source, line by line
    EXPECT_NE(Printed().back().find("vertex float4 vert"), std::string::npos);
    // Failures are not cached: the next request compiles again.
    MTLSetLibraryFailure("", "");
    EXPECT_NE(failing->GetFunction(kMetalNoRemapKey), nullptr);
}

TEST(MetalConstantValues, ConvertByTheParametersBaseType)
{
    struct Case
    {
        const char* name;
        MetalConstantType type;
        std::vector<float> values;
        std::vector<uint8_t> bytes;
    };
    // Bytes are in little-endian order. A bool tests against zero without truncating first, so 0.5
    // gives 1. As shorts, -1.9 becomes -1 (FF FF) and 70000 is clamped to 32767 (FF 7F) instead of
    // wrapping.
    const Case cases[] = {
        {"bools are one byte, 1 unless zero", MetalConstantType::Bool, {0.0f, -2.0f, 0.5f}, {0, 1, 1}},
        {"halves round to nearest", MetalConstantType::Half, {1.0f}, {0x00, 0x3C}},
        {"shorts truncate towards zero", MetalConstantType::Short, {-1.9f, 70000.0f}, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"ints truncate towards zero", MetalConstantType::Int, {2.9f}, {2, 0, 0, 0}},
        {"floats stay", MetalConstantType::Float, {1.0f}, {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        ConvertConstantValues(c.type, c.values.data(), c.values.size(), bytes);
        EXPECT_EQ(bytes, c.bytes);
    }
    // The second argument is the column count and the third the element count. Three columns are
    // padded to four, so 2 elements take 8 values; passing true counts four values for each
    // column, 4 * 4 * 2 = 32.
    EXPECT_EQ(ConstantValueCount(false, 3, 2), 8u); // three-column vectors take four values each
    EXPECT_EQ(ConstantValueCount(false, 1, 3), 3u);
    EXPECT_EQ(ConstantValueCount(false, 2, 3), 6u);
    EXPECT_EQ(ConstantValueCount(true, 4, 2), 32u);
}

TEST_F(MetalProgramTest, TheFactoryMakesMetalProgramsWithTheRecordsChannels)
{
    // The creator table outlives the test, so the entry is removed right after the one creation
    // that needs it and ahead of the first ASSERT, which could leave the function early.
    RegisterGpuProgramCreator(GpuProgramFamily::Metal, &CreateGpuProgramMetal);
    const std::vector<uint8_t> blob = HeaderBlob(2, "vert", kVertexSource);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(blob.begin(), blob.end());
    GpuProgramCreationRecord record;
    record.channelMask = 0x5;
    record.attributeIndices[0] = 3;
    record.shaderName = "Sprites/Default";
    GpuProgram* program = CreateGpuProgram(kGfxRendererMetal, GetGraphicsCaps(), kVertexType, data, record);
    RegisterGpuProgramCreator(GpuProgramFamily::Metal, nullptr);
    ASSERT_NE(program, nullptr);
    // The cast relies on the creator registered above being the one that made the program.
    auto* metal = static_cast<GpuProgramMetal*>(program);
    EXPECT_EQ(metal->m_ChannelMask, 0x5u);
    EXPECT_EQ(metal->m_AttributeIndices[0], 3);
    EXPECT_EQ(metal->GetLabel(), "Sprites/Default");
    device->DestroyGpuProgram(program);
}
