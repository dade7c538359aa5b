// Shader program blobs: the platform choice, chunk decompression, entry lookup and the entry parser.
#include "Runtime/Shaders/ShaderProgramBlob.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/Tests/ShaderBlobTestWriter.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/ICompressor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Entries built with this stamp must carry a local keyword count right after the global keywords.
// The stamp boundary test shows that the section starts at exactly this value.
constexpr uint32_t kStampNewest = 201806140u;

// ParseShaderProgramBlobEntry hands back a raw pointer that the caller owns. The deleter releases
// it through QUARN_DELETE with the kMemShader label, where a plain unique_ptr would call delete
// instead.
struct SubProgramDeleter
{
    void operator()(SerializedSubProgram* p) const { QUARN_DELETE(p, kMemShader); }
};
using SubProgramPtr = std::unique_ptr<SerializedSubProgram, SubProgramDeleter>;

// Parsing adds the keyword names it meets to these maps, so a test can look them up afterwards.
// Indices from both maps are used in the same keyword set of a sub-program, so the two ranges must
// not overlap.
struct KeywordMaps
{
    ShaderKeywordMap global{0, kShaderGlobalKeywordCount};
    ShaderLocalKeywordMap local;
};

// Wraps the parser's result in an owning pointer, which is null when the entry is refused. Pass
// codeOffset to learn where the program code starts inside the entry.
SubProgramPtr Parse(const std::vector<uint8_t>& entry, KeywordMaps& maps, size_t* codeOffset = nullptr)
{
    return SubProgramPtr(ParseShaderProgramBlobEntry(entry.data(), entry.size(), maps.global, maps.local, codeOffset));
}

std::vector<uint8_t> Lz4(const std::vector<uint8_t>& data)
{
    ICompressor* compressor = CreateCompressor(CompressionType::Lz4, kMemTempAlloc);
    // The compressor needs room for its worst case, which can be larger than the input, so the
    // buffer starts at that bound and is trimmed once the real size is known.
    std::vector<uint8_t> out(compressor->GetMaxCompressedSize(data.size()));
    // Goes in as the capacity of the buffer and comes back as the number of bytes written. The
    // resize below depends on that, because the vector's size becomes the stored compressed
    // length.
    size_t size = out.size();
    EXPECT_TRUE(compressor->Compress(data.data(), data.size(), out.data(), &size, 1));
    QUARN_DELETE(compressor, kMemTempAlloc);
    out.resize(size);
    return out;
}

// One chunk per (platform, contents), laid out one after another.
ShaderPlatformBlobs MakePlatformBlobs(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks)
{
    ShaderPlatformBlobs blobs;
    for (const auto& [platform, contents] : chunks)
    {
        const std::vector<uint8_t> packed = Lz4(contents);
        blobs.platforms.push_back(platform);
        // Read before this chunk's bytes are appended, so it is the chunk's own start. With packed
        // chunks of 40 and 25 bytes the offsets are 0 and 40; taken after the append they would
        // point at the chunk's end.
        blobs.offsets.push_back(static_cast<uint32_t>(blobs.compressedBlob.size()));
        blobs.compressedLengths.push_back(static_cast<uint32_t>(packed.size()));
        blobs.decompressedLengths.push_back(static_cast<uint32_t>(contents.size()));
        for (uint8_t b : packed)
            blobs.compressedBlob.push_back(b);
    }
    return blobs;
}

// Copies into a std::vector so that the result can be compared with the expected bytes in one
// EXPECT_EQ.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& a)
{
    return std::vector<uint8_t>(a.begin(), a.end());
}
} // namespace

// The mapping is not one to one: codes 2 and 18 both give 4, and several codes, -1 among them,
// give 21. A platform therefore cannot be turned back into a renderer code.
TEST(ShaderProgramBlob, RendererCodesMapToTheirCompilerPlatforms)
{
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 21}, {2, 4}, {4, 21}, {8, 5}, {11, 9}, {12, 21}, {13, 11}, {14, 12},
        {16, 14}, {17, 15}, {18, 4}, {19, 21}, {21, 18}, {22, 19}, {23, 20}, {24, 21}, {-1, 21},
    };
    for (const auto& [renderer, platform] : cases)
        EXPECT_EQ(GetShaderCompilerPlatform(renderer), platform) << "renderer " << renderer;
}

TEST(ShaderProgramBlob, ChoosesTheDevicesPlatformAndFallsBackToTheFirstWithAnError)
{
    dynamic_array<uint32_t> platforms{kMemTempAlloc};
    // 9 is listed twice, at positions 1 and 3, to pin that the first match wins: GLES3 has to get
    // position 1. The null renderer gets position 0 without a log entry.
    for (uint32_t p : {14u, 9u, 5u, 9u})
        platforms.push_back(p);
    struct Case
    {
        int32_t renderer;
        uint32_t position;
    };
    const Case cases[] = {{kGfxRendererOpenGLES2, 2}, {kGfxRendererOpenGLES3, 1}, {kGfxRendererMetal, 0},
                          {kGfxRendererNull, 0}};
    for (const Case& c : cases)
    {
        // Created anew for each case, so an entry logged by one renderer cannot make the check of
        // the next one fail.
        LogCapture log;
        EXPECT_EQ(ChooseShaderPlatformPosition(platforms, c.renderer), c.position) << "renderer " << c.renderer;
        EXPECT_TRUE(log.GetEntries().empty());
    }

    // Metal wants platform 14 and the list holds just the GLES3 one. The caller still gets the
    // usable position 0, and the fallback is reported by a single log entry.
    dynamic_array<uint32_t> onlyGles3{kMemTempAlloc};
    onlyGles3.push_back(kShaderCompPlatformGLES3Plus);
    LogCapture log;
    EXPECT_EQ(ChooseShaderPlatformPosition(onlyGles3, kGfxRendererMetal), 0u);
    EXPECT_TRUE(log.HasEntryContaining("Desired shader compiler platform 14 is not available in shader blob"));
    EXPECT_EQ(log.GetEntries().size(), 1u);
}

TEST(ShaderProgramBlob, DecompressesOnlyTheChosenChunk)
{
    const std::vector<uint8_t> gles3 = MakeShaderBlob({MakeMinimalShaderBlobEntry(kStampNewest, 7, "gles3 code")});
    // Not a valid program blob, which is fine here because decompression does not interpret the
    // contents. It comes first in the layout, so finding the GLES3 chunk needs a non-zero offset.
    const std::vector<uint8_t> metal(300, 0xAB);
    const ShaderPlatformBlobs blobs = MakePlatformBlobs({{kShaderCompPlatformMetal, metal}, {kShaderCompPlatformGLES3Plus, gles3}});

    dynamic_array<uint8_t> blob{kMemShader};
    ASSERT_TRUE(DecompressShaderPlatformBlob(blobs, kGfxRendererOpenGLES3, blob));
    EXPECT_EQ(Bytes(blob), gles3);
    // Uses the same output array again, with contents of another length, so the earlier bytes must
    // be replaced and not appended to.
    ASSERT_TRUE(DecompressShaderPlatformBlob(blobs, kGfxRendererMetal, blob));
    EXPECT_EQ(Bytes(blob), metal);

    // A device whose platform is missing gets position 0 after the error.
    const ShaderPlatformBlobs onlyGles3 = MakePlatformBlobs({{kShaderCompPlatformGLES3Plus, gles3}});
    LogCapture log;
    ASSERT_TRUE(DecompressShaderPlatformBlob(onlyGles3, kGfxRendererMetal, blob));
    EXPECT_EQ(Bytes(blob), gles3);
    EXPECT_TRUE(log.HasEntryContaining("platform 14"));
}

// Two kinds of failure are kept apart. Descriptions that cannot be used return false silently and
// leave the output alone; a chunk that fails to decompress to its stored length, or states too
// large a length, logs once and empties the output.
TEST(ShaderProgramBlob, UnusableChunksLeaveTheBlobAsItWasAndLengthMismatchesAreRefused)
{
    const std::vector<uint8_t> contents = MakeShaderBlob({MakeMinimalShaderBlobEntry(kStampNewest, 7, "code")});
    const std::vector<uint8_t> previous = {1, 2, 3, 4};
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each one damages a freshly built, valid set of blobs in a single respect.
        void (*spoil)(ShaderPlatformBlobs&);
        bool keepsPrevious; // else refused with an error and emptied
    };
    // Offset 1 with an unchanged length ends one byte past the data. In the corrupt case the first
    // byte announces at least 15 literals, yet two bytes remain; the stored length is cut to 3 as
    // well, so the range check passes and the decompressor is what fails.
    const Case cases[] = {
        {"no platforms", [](ShaderPlatformBlobs& b) { b.platforms.clear(); }, true},
        {"short offsets array", [](ShaderPlatformBlobs& b) { b.offsets.clear(); }, true},
        {"zero compressed length", [](ShaderPlatformBlobs& b) { b.compressedLengths[0] = 0; }, true},
        {"zero decompressed length", [](ShaderPlatformBlobs& b) { b.decompressedLengths[0] = 0; }, true},
        {"chunk past the bytes", [](ShaderPlatformBlobs& b) { b.offsets[0] = 1; }, true},
        {"stored length too long", [](ShaderPlatformBlobs& b) { b.decompressedLengths[0] += 4; }, false},
        {"stored length too short", [](ShaderPlatformBlobs& b) { b.decompressedLengths[0] -= 4; }, false},
        {"length over the limit", [](ShaderPlatformBlobs& b) { b.decompressedLengths[0] = 0x7FFFFFFFu; }, false},
        {"corrupt block", [](ShaderPlatformBlobs& b) { b.compressedBlob[0] = 0xFF; b.compressedBlob.resize(3); b.compressedLengths[0] = 3; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderPlatformBlobs blobs = MakePlatformBlobs({{kShaderCompPlatformGLES3Plus, contents}});
        c.spoil(blobs);
        dynamic_array<uint8_t> blob{kMemShader};
        // The array starts with four known bytes, otherwise "left as it was" and "emptied" would
        // look the same.
        blob.assign(previous.begin(), previous.end());
        LogCapture log;
        EXPECT_FALSE(DecompressShaderPlatformBlob(blobs, kGfxRendererOpenGLES3, blob));
        if (c.keepsPrevious)
        {
            EXPECT_EQ(Bytes(blob), previous);
            EXPECT_TRUE(log.GetEntries().empty());
        }
        else
        {
            EXPECT_TRUE(blob.empty());
            EXPECT_EQ(log.GetEntries().size(), 1u);
        }
    }
}

TEST(ShaderProgramBlob, EntryLookupAndTypePeek)
{
    const std::vector<uint8_t> first = MakeMinimalShaderBlobEntry(kStampNewest, 7, "first");
    // Carries the lowest stamp that is accepted and a type different from the first entry's, so
    // mixing up the two entries would show in the type peek as well as in the bytes.
    const std::vector<uint8_t> second = MakeMinimalShaderBlobEntry(201609010u, 9, "second");
    const std::vector<uint8_t> blob = MakeShaderBlob({first, second});

    const uint8_t* entry = nullptr;
    size_t length = 0;
    ASSERT_TRUE(GetShaderProgramBlobEntry(blob.data(), blob.size(), 1, entry, length));
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + length), second);
    EXPECT_EQ(GetGpuProgramTypeFromBlob(entry, length), 9);
    ASSERT_TRUE(GetShaderProgramBlobEntry(blob.data(), blob.size(), 0, entry, length));
    EXPECT_EQ(GetGpuProgramTypeFromBlob(entry, length), 7);

    // The blob holds entries 0 and 1, so index 2 is one past the end. Entry and length still hold
    // the values of the previous successful call, which shows that a failed lookup resets both.
    EXPECT_FALSE(GetShaderProgramBlobEntry(blob.data(), blob.size(), 2, entry, length));
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(GetShaderProgramBlobEntry(nullptr, 0, 0, entry, length));
    // An entry reaching past the end, and a count larger than the table.
    EXPECT_FALSE(GetShaderProgramBlobEntry(blob.data(), blob.size() - 1, 1, entry, length));
    std::vector<uint8_t> overCounted = blob;
    // Overwrites the low byte of the count, turning 2 into 200. Index 150 then passes a check
    // against the count, and the lookup has to notice that the table itself does not reach that
    // far.
    overCounted[0] = 200;
    EXPECT_FALSE(GetShaderProgramBlobEntry(overCounted.data(), overCounted.size(), 150, entry, length));

    // One below the lowest accepted stamp: the peek answers 0 although the type word says 7.
    const std::vector<uint8_t> old = MakeMinimalShaderBlobEntry(201609009u, 7, "old");
    EXPECT_EQ(GetGpuProgramTypeFromBlob(old.data(), old.size()), 0);
    // The type is the second 32-bit word, bytes 4 to 7, so an entry needs eight bytes before it
    // can be read. Seven give 0.
    EXPECT_EQ(GetGpuProgramTypeFromBlob(first.data(), 7), 0);
}

TEST(ShaderProgramBlob, StampBoundariesDecideValidityAndLocalKeywords)
{
    struct Case
    {
        uint32_t stamp;
        bool valid;
        bool hasLocalKeywords;
    };
    // Each boundary is tested from both sides: 201609010 is the first accepted stamp and 201806140
    // the first with local keywords.
    const Case cases[] = {{201609009u, false, false}, {201609010u, true, false}, {201806139u, true, false},
                          {201806140u, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stamp);
        ShaderBlobEntryWriter w;
        // The header is the stamp, the program type (3, checked below) and four more words.
        w.Word(c.stamp).Word(3).Word(0).Word(0).Word(0).Word(0);
        w.Word(1).String("GLOBAL_A");
        // The section must be written just for the stamp that has it. An older entry has no such
        // count, and the parser would take these words for the start of the program code.
        if (c.hasLocalKeywords)
            w.Word(1).String("LOCAL_B");
        // After the code come four zeros: the source channel mask, then the counts of channels,
        // constant buffers and bindings.
        w.String("void main(){}").Word(0).Word(0).Word(0).Word(0);
        KeywordMaps maps;
        SubProgramPtr p = Parse(w.Bytes(), maps);
        ASSERT_EQ(p != nullptr, c.valid);
        if (!c.valid)
            continue;
        const int32_t global = maps.global.Find("GLOBAL_A");
        // Stops the test here on failure, since the index is used on the next line and -1 would
        // not be a valid keyword.
        ASSERT_GE(global, 0);
        EXPECT_TRUE(p->keywords.IsEnabled(global));
        EXPECT_EQ(maps.local.Find("LOCAL_B") >= 0, c.hasLocalKeywords);
        if (c.hasLocalKeywords)
            EXPECT_TRUE(p->keywords.IsEnabled(maps.local.Find("LOCAL_B")));
        EXPECT_EQ(p->keywords.Count(), c.hasLocalKeywords ? 2 : 1);
        EXPECT_EQ(std::string(p->programCode.begin(), p->programCode.end()), "void main(){}");
        EXPECT_EQ(p->gpuProgramType, 3);
    }
}

// Every section of a newest-format entry, with the cases the parser's rules single out.
std::vector<uint8_t> MakeFullEntry()
{
    ShaderBlobEntryWriter w;
    w.Word(kStampNewest).Word(5).Word(11).Word(12).Word(13).Word(14);
    w.Word(0);                      // no global keywords
    w.Word(0);                      // no local keywords
    w.String("#ifdef VERTEX\n#endif");
    w.Word(0x100);                  // source channel mask
    // The count is followed by (source, target) pairs: (0, 0), (1, 0) and (2, -1). One channel
    // remains, source 1 to target 0, while the source map gains the bits 1, 2 and 4 of all three
    // sources.
    w.Word(3).Word(0).Word(0).Word(1).Word(0).Word(2).Word(-1u); // second pair replaces the first; target -1 only sets a bit
    w.Word(2);                      // constant buffers
    // Record 0: its parameters and its struct's members belong to the sub-program itself.
    w.String("$Globals").Word(64).Word(2);
    w.Parameter("_Color", 0, 1, 4, false, 0, 0);
    w.Parameter("_Matrix", 0, 4, 4, true, 0, 16);
    // One struct follows the parameters: name, index 0, array size 2, struct size 32 and one
    // member. Because it belongs to $Globals, the member ends up as the plain vector parameter
    // "Dropped.member".
    w.Word(1).String("Dropped").Word(0).Word(2).Word(32).Word(1);
    w.Parameter("member", 0, 1, 2, false, 0, 80);
    // Record 1: a buffer of its own with a struct whose members are found by their dotted names.
    w.String("PerDraw").Word(128).Word(2);
    w.Parameter("_Tint", 0, 1, 3, false, 0, 0);
    // The dotted name alone does not make this a member. Its struct has not been read yet at this
    // point, so it stays an ordinary vector of the buffer.
    w.Parameter("Inst.early", 0, 1, 1, false, 0, 4);
    w.Word(1).String("Inst").Word(3).Word(8).Word(64).Word(2);
    w.Parameter("pos", 0, 1, 4, false, 0, 0);
    w.Parameter("xf", 0, 4, 4, true, 0, 16);
    // Bindings: one of each kind, and kind 7, which is skipped.
    w.Word(6);
    // Each binding is a name, a kind, an index and an extra word; at this stamp a texture has one
    // more. Here (3 << 1) | 1 = 7 packs dimension 3 with the multisampled bit.
    w.String("_MainTex").Word(0).Word(2).Word(5).Word((3u << 1) | 1u);
    w.String("PerDraw").Word(1).Word(1).Word(0);
    w.String("_Buf").Word(2).Word(4).Word(0);
    // The unknown kind sits in the middle on purpose: its words must still be consumed, or the two
    // bindings after it would be read out of step.
    w.String("_Later").Word(7).Word(0).Word(0);
    w.String("_Uav").Word(3).Word(6).Word(9);
    w.String("sampler_MainTex").Word(4).Word(2).Word(77);
    return w.Bytes();
}

TEST(ShaderProgramBlob, ParsesEverySectionOfAnEntry)
{
    KeywordMaps maps;
    const std::vector<uint8_t> entry = MakeFullEntry();
    size_t codeOffset = 0;
    SubProgramPtr p = Parse(entry, maps, &codeOffset);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gpuProgramType, 5);
    // Neither this value nor the tier below is among the header words written above, so they do
    // not come from the entry's header.
    EXPECT_EQ(p->blobIndex, 0xFFFFFFFFu);
    EXPECT_EQ(p->shaderHardwareTier, 3);
    // The offset and the code's size together must pick out the same text inside the original
    // entry.
    EXPECT_EQ(std::string(entry.begin() + codeOffset, entry.begin() + codeOffset + p->programCode.size()),
              "#ifdef VERTEX\n#endif");

    ASSERT_EQ(p->channels.size(), 1u);
    EXPECT_EQ(p->channels[0].source, 1);
    EXPECT_EQ(p->channels[0].target, 0);
    EXPECT_EQ(p->sourceMap, 0x100u | 0x1u | 0x2u | 0x4u);

    // Two vectors come from the $Globals record: its own _Color and the struct member, which keeps
    // the struct's name as a prefix and its own index 80.
    ASSERT_EQ(p->vectorParams.size(), 2u);
    EXPECT_EQ(p->vectorParams[0].name, "_Color");
    EXPECT_EQ(p->vectorParams[0].dim, 4);
    EXPECT_EQ(p->vectorParams[1].name, "Dropped.member");
    EXPECT_EQ(p->vectorParams[1].index, 80);
    ASSERT_EQ(p->matrixParams.size(), 1u);
    EXPECT_EQ(p->matrixParams[0].name, "_Matrix");
    EXPECT_EQ(p->matrixParams[0].rowCount, 4);
    EXPECT_EQ(p->matrixParams[0].nameIndex, -1);

    // Two records were written but one buffer is stored, because $Globals was merged into the
    // sub-program.
    ASSERT_EQ(p->constantBuffers.size(), 1u);
    const SerializedConstantBuffer& cb = p->constantBuffers[0];
    EXPECT_EQ(cb.name, "PerDraw");
    EXPECT_EQ(cb.size, 128);
    ASSERT_EQ(cb.vectorParams.size(), 2u);
    EXPECT_EQ(cb.vectorParams[0].name, "_Tint");
    EXPECT_EQ(cb.vectorParams[1].name, "Inst.early"); // read before its struct was appended
    ASSERT_EQ(cb.structParams.size(), 1u);
    const SerializedStructParameter& s = cb.structParams[0];
    EXPECT_EQ(s.name, "Inst");
    EXPECT_EQ(s.index, 3);
    EXPECT_EQ(s.arraySize, 8);
    EXPECT_EQ(s.structSize, 64);
    // Inside a struct the members carry their bare names, unlike the prefixed member that came
    // from $Globals.
    ASSERT_EQ(s.vectorMembers.size(), 1u);
    EXPECT_EQ(s.vectorMembers[0].name, "pos");
    ASSERT_EQ(s.matrixMembers.size(), 1u);
    EXPECT_EQ(s.matrixMembers[0].name, "xf");

    // Six bindings were written and five lists receive one each, so the skipped kind has not
    // leaked into any of them.
    ASSERT_EQ(p->textureParams.size(), 1u);
    EXPECT_EQ(p->textureParams[0].name, "_MainTex");
    EXPECT_EQ(p->textureParams[0].index, 2);
    ASSERT_EQ(p->constantBufferBindings.size(), 1u);
    EXPECT_EQ(p->constantBufferBindings[0].index, 1);
    ASSERT_EQ(p->bufferParams.size(), 1u);
    EXPECT_EQ(p->bufferParams[0].name, "_Buf");
    ASSERT_EQ(p->uavParams.size(), 1u);
    EXPECT_EQ(p->uavParams[0].originalIndex, 9);
    ASSERT_EQ(p->samplers.size(), 1u);
    EXPECT_EQ(p->samplers[0].sampler, 77u);
    EXPECT_EQ(p->samplers[0].bindPoint, 2);
}

TEST(ShaderProgramBlob, TextureBindingsFollowTheirStampBand)
{
    struct Case
    {
        uint32_t stamp;
        int32_t samplerIndex;
        bool multiSampled;
        int32_t dim;
    };
    // Extra value 0x105, texture word (dimension 3 << 1) | multisampled.
    const Case cases[] = {
        {201708219u, 0, false, 0x05},
        {201708220u, 0, true, 0x05},
        {201802149u, 0, true, 0x05},
        {201802150u, 0x105, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stamp);
        ShaderBlobEntryWriter w;
        // The seventh word is the global keyword count. No local count follows, since all four
        // stamps are below the one that introduced it.
        w.Word(c.stamp).Word(1).Word(0).Word(0).Word(0).Word(0).Word(0);
        w.String("").Word(0).Word(0).Word(0);
        w.Word(1).String("_Tex").Word(0).Word(4).Word(0x105);
        // The texture word exists from 201708220 on. Writing it for the older stamp would leave an
        // unread word after the binding.
        if (c.stamp > 201708219u)
            w.Word((3u << 1) | 1u);
        KeywordMaps maps;
        SubProgramPtr p = Parse(w.Bytes(), maps);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->textureParams.size(), 1u);
        EXPECT_EQ(p->textureParams[0].index, 4);
        EXPECT_EQ(p->textureParams[0].samplerIndex, c.samplerIndex);
        EXPECT_EQ(p->textureParams[0].multiSampled, c.multiSampled);
        EXPECT_EQ(p->textureParams[0].dim, c.dim);
    }
}

TEST(ShaderProgramBlob, AnEntryCutAnywhereYieldsNothing)
{
    const std::vector<uint8_t> entry = MakeFullEntry();
    KeywordMaps maps;
    // Shows that the whole entry parses, so the failures below are due to the cut. Reusing the
    // maps is harmless because this entry has no keywords.
    ASSERT_NE(Parse(entry, maps), nullptr);
    for (size_t length = 0; length < entry.size(); ++length)
    {
        // Copied to a vector of exactly the cut length, so no bytes of the full entry follow it
        // that an overrun could quietly pick up.
        const std::vector<uint8_t> cut(entry.begin(), entry.begin() + length);
        EXPECT_EQ(Parse(cut, maps), nullptr) << "cut at " << length;
    }
    // Counts far beyond the entry are refused before anything is reserved for them.
    ShaderBlobEntryWriter huge;
    huge.Word(kStampNewest).Word(1).Word(0).Word(0).Word(0).Word(0).Word(0xFFFFFFFFu);
    EXPECT_EQ(Parse(huge.Bytes(), maps), nullptr);
}
