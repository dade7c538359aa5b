// Compute shaders and compute buffers: the stored form through the transfer backends; the variant
// chosen for a device, the kernels' records and limits, binding, global values and dispatch checks
// over a recording device; compute-buffer upload checks and counters; and kernels of a data-builder
// asset dispatched on the OpenGL ES device over Mesa's llvmpipe at ES 3.2, read back through the
// device.
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Graphics/Tests/RenderTextureGLESDeviceTest.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"
#include "Tools/PlayerDataBuilder/ComputeShaderAsset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ComputeShaderTests
{
// The shader records hold property ids in place of strings, so the tests compare ids made from the
// same names.
int32_t ID(const char* name)
{
    return FastPropertyName(name).index;
}

// Counts the entries holding the text anywhere. A count lets a test require exactly one message,
// which HasEntryContaining cannot tell from several.
size_t CountEntries(const LogCapture& capture, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    return count;
}

// The generated name and the sampler bind point repeat the name and the bind point. The counter
// words keep their defaults, and the dimension matters for textures only.
ComputeShaderResource Resource(const char* name, int32_t bindPoint, int32_t dimension = -1)
{
    ComputeShaderResource resource;
    resource.name = ID(name);
    resource.generatedName = resource.name;
    resource.bindPoint = bindPoint;
    resource.samplerBindPoint = bindPoint;
    resource.texDimension = dimension;
    return resource;
}

// Type 0 is used for float values and type 1 for integers. Param("_Count", 0, 1, 1, 1) is thus one
// integer at byte 0, and Param("_Offset", 16, 1, 4) a float vector at byte 16.
ComputeShaderParam Param(const char* name, int32_t offset, int32_t rows, int32_t columns, int32_t type = 0,
                         int32_t arraySize = 0)
{
    ComputeShaderParam param;
    param.name = ID(name);
    param.type = type;
    param.offset = offset;
    param.arraySize = arraySize;
    param.rowCount = rows;
    param.colCount = columns;
    return param;
}

// Makes kernels that can be told apart: number k is named "Kernel" plus k and its code is the
// single byte 'a' + k, so kernel 1 holds 'b'. Each has a thread group of 8 by 1 by 1.
ComputeShaderVariant Variant(int32_t renderer, int32_t level, int32_t kernels = 1)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    variant.targetLevel = level;
    for (int32_t k = 0; k < kernels; ++k)
    {
        ComputeShaderKernel kernel;
        kernel.name = ID(("Kernel" + std::to_string(k)).c_str());
        kernel.code.push_back(static_cast<uint8_t>('a' + k));
        kernel.threadGroupSize[0] = 8;
        kernel.threadGroupSize[1] = kernel.threadGroupSize[2] = 1;
        variant.kernels.push_back(std::move(kernel));
    }
    return variant;
}

// --- stored form ---

class ComputeShaderStoredForm : public GraphicsObjectTest
{
};

TEST_F(ComputeShaderStoredForm, WritingThenReadingKeepsEveryRecordAndReadsTheDeviceWordsUnset)
{
    ComputeShader& source = MakeLoose<ComputeShader>();
    source.SetName("Stored");
    ComputeShaderVariant variant = Variant(11, 3);
    ComputeShaderKernel& kernel = variant.kernels[0];
    kernel.cbs.push_back(Resource("Params", 2));
    kernel.textures.push_back(Resource("_MainTex", 1, 2));
    kernel.builtinSamplers.push_back({0x1234u, 1});
    ComputeShaderResource withWords = Resource("Input", 3);
    // Values other than the default, so that reading -1 back shows the words were left out of the
    // stream and not merely stored unset.
    withWords.counterBinding = 7;
    withWords.counterOffset = 8;
    kernel.inBuffers.push_back(withWords);
    kernel.outBuffers.push_back(Resource("Output", 4));
    // A new array drops the 'a' that Variant put in, leaving exactly the five bytes compared
    // below.
    kernel.code = dynamic_array<uint8_t>(kMemTempAlloc);
    for (uint8_t byte : {1, 2, 3, 4, 5})
        kernel.code.push_back(byte);
    kernel.threadGroupSize[0] = 16;
    kernel.threadGroupSize[1] = 4;
    kernel.threadGroupSize[2] = 2;
    ComputeShaderCB constants;
    constants.name = ID("Params");
    constants.byteSize = 32;
    constants.params.push_back(Param("offset", 16, 1, 4, 0, 0));
    constants.params.push_back(Param("count", 0, 1, 1, 1, 0));
    variant.constantBuffers.buffers.push_back(constants);
    variant.resourcesResolved = true;
    source.GetVariants().push_back(variant);
    // A second variant with two kernels shows that the lists nest properly and that the first
    // variant's data does not run into the next.
    source.GetVariants().push_back(Variant(16, 0, 2));

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    ComputeShader& copy = MakeLoose<ComputeShader>();
    // Equal sizes mean that the read ended exactly where the write did, so no field was skipped or
    // read twice.
    EXPECT_EQ(ReadObject(copy, bytes), bytes.size());
    EXPECT_STREQ(copy.GetName(), "Stored");
    ASSERT_EQ(copy.GetVariants().size(), 2u);
    const ComputeShaderVariant& read = copy.GetVariants()[0];
    EXPECT_EQ(read.targetRenderer, 11);
    EXPECT_EQ(read.targetLevel, 3);
    EXPECT_TRUE(read.resourcesResolved);
    ASSERT_EQ(read.kernels.size(), 1u);
    const ComputeShaderKernel& k = read.kernels[0];
    EXPECT_EQ(k.name, ID("Kernel0"));
    ASSERT_EQ(k.cbs.size(), 1u);
    EXPECT_EQ(k.cbs[0].bindPoint, 2);
    ASSERT_EQ(k.textures.size(), 1u);
    EXPECT_EQ(k.textures[0].name, ID("_MainTex"));
    EXPECT_EQ(k.textures[0].texDimension, 2);
    ASSERT_EQ(k.builtinSamplers.size(), 1u);
    EXPECT_EQ(k.builtinSamplers[0].sampler, 0x1234u);
    ASSERT_EQ(k.inBuffers.size(), 1u);
    EXPECT_EQ(k.inBuffers[0].bindPoint, 3);
    EXPECT_EQ(k.inBuffers[0].counterBinding, -1) << "the device words are not stored";
    EXPECT_EQ(k.inBuffers[0].counterOffset, -1);
    ASSERT_EQ(k.outBuffers.size(), 1u);
    EXPECT_EQ(k.outBuffers[0].name, ID("Output"));
    EXPECT_EQ(std::vector<uint8_t>(k.code.begin(), k.code.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(k.threadGroupSize[0], 16u);
    EXPECT_EQ(k.threadGroupSize[1], 4u);
    EXPECT_EQ(k.threadGroupSize[2], 2u);
    ASSERT_EQ(read.constantBuffers.buffers.size(), 1u);
    const ComputeShaderCB& cb = read.constantBuffers.buffers[0];
    EXPECT_EQ(cb.name, ID("Params"));
    EXPECT_EQ(cb.byteSize, 32);
    ASSERT_EQ(cb.params.size(), 2u);
    // The parameters keep the order they were added in, not the order of their offsets: "offset"
    // at byte 16 comes before "count" at byte 0.
    EXPECT_EQ(cb.params[0].name, ID("offset"));
    EXPECT_EQ(cb.params[0].offset, 16);
    EXPECT_EQ(cb.params[0].colCount, 4);
    EXPECT_EQ(cb.params[1].type, 1);
    EXPECT_EQ(copy.GetVariants()[1].kernels.size(), 2u);
    EXPECT_EQ(copy.GetVariants()[1].kernels[1].code[0], 'b');
}

TEST_F(ComputeShaderStoredForm, AThreadGroupSizeIsStoredAsThreeValuesAndAnUnsetNameReadsBackUnset)
{
    ComputeShader& source = MakeLoose<ComputeShader>();
    ComputeShaderVariant variant = Variant(11, 3);
    // Everything that can be unset in the kernel is unset: no name, no code and a group size of
    // zeros. The group size must still be written as a list of three.
    variant.kernels[0].name = FastPropertyName::kNoProperty;
    variant.kernels[0].code.clear();
    variant.kernels[0].threadGroupSize[0] = 0;
    variant.kernels[0].threadGroupSize[1] = 0;
    variant.kernels[0].threadGroupSize[2] = 0;
    ComputeShaderResource unnamed = Resource("Unnamed", 0);
    // Only the name is cleared; generatedName keeps the id that Resource gave it.
    unnamed.name = FastPropertyName::kNoProperty;
    variant.kernels[0].inBuffers.push_back(unnamed);
    source.GetVariants().push_back(variant);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // The stream ends with the group size (count, x, y, z), the empty constant-buffer list and the
    // resolved byte with its padding.
    ASSERT_GE(bytes.size(), 24u);
    uint32_t count = 0;
    // Counted back from the end: 4 bytes for the count, 12 for the three values, 4 for the empty
    // list's count and 4 for the flag with its padding make 24.
    std::memcpy(&count, bytes.data() + bytes.size() - 24, sizeof(count));
    EXPECT_EQ(count, 3u);
    // Built with an explicit length because the stream contains zero bytes, at which a C string
    // would end.
    const std::string stored(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // An unset name is stored as this text, and reading must turn it back into kNoProperty instead
    // of registering it as a name.
    EXPECT_NE(stored.find("<noninit>"), std::string::npos);

    ComputeShader& copy = MakeLoose<ComputeShader>();
    ReadObject(copy, bytes);
    ASSERT_EQ(copy.GetVariants().size(), 1u);
    EXPECT_EQ(copy.GetVariants()[0].kernels[0].name, FastPropertyName::kNoProperty);
    EXPECT_EQ(copy.GetVariants()[0].kernels[0].inBuffers[0].name, FastPropertyName::kNoProperty);
}

TEST_F(ComputeShaderStoredForm, AConvertingReadOfAVariantWithoutTheResolvedFlagLeavesItFalse)
{
    ComputeShader& source = MakeLoose<ComputeShader>();
    ComputeShaderVariant variant = Variant(11, 3);
    variant.resourcesResolved = true;
    source.GetVariants().push_back(variant);
    TypeTree tree;
    GenerateObjectTree(source, tree);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);

    ComputeShader& same = MakeLoose<ComputeShader>();
    // The flag takes one byte and is followed by three of padding, which the converting read does
    // not consume.
    EXPECT_EQ(SafeReadObject(same, tree, bytes), bytes.size() - 3) << "the reader stops after the flag's byte";
    ASSERT_EQ(same.GetVariants().size(), 1u);
    EXPECT_TRUE(same.GetVariants()[0].resourcesResolved);
    EXPECT_EQ(same.GetVariants()[0].kernels[0].threadGroupSize[0], 8u);

    // Renaming the field in the tree makes the same bytes describe a variant without the flag. The
    // converting read matches fields by name, so it finds none and keeps the default.
    ASSERT_TRUE(RenameStoredField(tree, 4, "resourcesResolved", "resourcesResolvedOld"));
    ComputeShader& older = MakeLoose<ComputeShader>();
    SafeReadObject(older, tree, bytes);
    ASSERT_EQ(older.GetVariants().size(), 1u);
    EXPECT_FALSE(older.GetVariants()[0].resourcesResolved);
    // The name still arrives, so the unknown field cost only itself.
    EXPECT_EQ(older.GetVariants()[0].kernels[0].name, ID("Kernel0"));
}

// --- kernels, variants and dispatch over a recording device ---

// A recording device of a renderer kind and level.
class KindDevice : public RecordingGfxDevice
{
public:
    // The level is fixed for the device's life; the renderer kind goes into the base class.
    KindDevice(int32_t renderer, int32_t level) : m_Level(level) { SetRenderer(renderer); }
    int32_t GetDeviceLevel() const override { return m_Level; }
    size_t CountLog(const char* start) const
    {
        // rfind from position 0 can match only at the start of the line, so this is a prefix test.
        // A space at the end of the prefix, as in "DispatchCompute ", keeps out calls whose names
        // merely begin the same way.
        return static_cast<size_t>(std::count_if(computeLog.begin(), computeLog.end(), [&](const std::string& line)
                                                 { return line.rfind(start, 0) == 0; }));
    }

private:
    int32_t m_Level;
};

class ComputeShaderKernels : public GraphicsObjectTest
{
protected:
    // Saves the global device and the compute capability, which the tests change. The list of
    // messages already reported is cleared, as a message that an earlier test caused would
    // otherwise not be logged again.
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        m_HadCompute = GetGraphicsCaps().m_HasComputeShaders;
        GetGraphicsCaps().m_HasComputeShaders = true;
        ClearReportedOnceEntries();
    }
    void TearDown() override
    {
        // The base teardown runs while the recording device is still the current one. The previous
        // device and capability come back afterwards.
        GraphicsObjectTest::TearDown();
        SetGfxDevice(m_Previous);
        GetGraphicsCaps().m_HasComputeShaders = m_HadCompute;
    }
    // Makes a device and installs it as the current one. A second call replaces it, and a
    // reference returned by the first is then no longer valid.
    KindDevice& Use(int32_t renderer, int32_t level)
    {
        m_Device = std::make_unique<KindDevice>(renderer, level);
        SetGfxDevice(m_Device.get());
        return *m_Device;
    }
    // Waking the shader chooses its variant and creates its programs and buffers on the current
    // device, so Use has to be called first.
    ComputeShader& Load(std::vector<ComputeShaderVariant> variants)
    {
        ComputeShader& shader = MakeLoose<ComputeShader>();
        shader.SetName("Test");
        for (ComputeShaderVariant& variant : variants)
            shader.GetVariants().push_back(std::move(variant));
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        return shader;
    }

    // Owned by the fixture, while m_Previous is only remembered so that it can be put back.
    std::unique_ptr<KindDevice> m_Device;
    GfxDevice* m_Previous = nullptr;
    bool m_HadCompute = false;
    LogCapture m_Log;
};

TEST_F(ComputeShaderKernels, TheVariantOfTheDevicesRendererAndLevelIsChosenOrALowerOneOfItsFamilyOrANewEmptyOne)
{
    struct Case
    {
        int32_t renderer;
        int32_t level;
        std::vector<std::pair<int32_t, int32_t>> stored;
        int32_t chosenLevel;
        size_t variantsAfter; // one more when an empty variant was appended
    };
    // Traced by row: level 3 is matched exactly; without it, level 2 is taken rather than 1; a
    // sole level 4 is too high, so an empty variant of level 3 is appended; a variant of renderer
    // 17 does not serve renderer 11, so one is appended again, making three. For renderer 16 the
    // stored level is no limit, and 7 serves a device of level 0.
    const Case cases[] = {
        {11, 3, {{11, 2}, {11, 3}}, 3, 2},
        {11, 3, {{11, 1}, {11, 2}}, 2, 2},
        {11, 3, {{11, 4}}, 3, 2},
        {11, 3, {{11, 6}, {17, 3}}, 3, 3},
        {16, 0, {{16, 7}, {16, 2}}, 7, 2},
    };
    for (const Case& c : cases)
    {
        Use(c.renderer, c.level);
        std::vector<ComputeShaderVariant> variants;
        for (const auto& [renderer, level] : c.stored)
            variants.push_back(Variant(renderer, level));
        ComputeShader& shader = Load(std::move(variants));
        const ComputeShaderVariant* active = shader.GetActiveVariant();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->targetRenderer, c.renderer) << c.chosenLevel;
        EXPECT_EQ(active->targetLevel, c.chosenLevel);
        EXPECT_EQ(shader.GetVariants().size(), c.variantsAfter) << c.chosenLevel;
        // A list longer than the stored one means that an empty variant was appended, which has no
        // kernels to find.
        const bool empty = shader.GetVariants().size() > c.stored.size();
        EXPECT_EQ(shader.GetKernelCount(), empty ? 0 : 1);
        // Cleared so that the message checked below can come only from this FindKernel call.
        m_Log.Clear();
        EXPECT_EQ(shader.FindKernel(ID("Kernel0")), empty ? -1 : 0);
        EXPECT_EQ(m_Log.HasEntryContaining("Kernel 'Kernel0' not found"), empty);
    }
}

TEST_F(ComputeShaderKernels, KernelsGetTheirBufferBindPointsFallbacksAndTheirLimitsWithOneMessageEach)
{
    KindDevice& device = Use(ComputeShader::kRendererMetal, 0);
    ComputeShaderVariant variant = Variant(ComputeShader::kRendererMetal, 0, 2);
    ComputeShaderCB first;
    first.name = ID("First");
    first.byteSize = 16;
    // The name "shared" stands in both buffers with different shapes, four columns here and one in
    // the second, so the kind recorded below tells which buffer won.
    first.params.push_back(Param("shared", 0, 1, 4));
    ComputeShaderCB second;
    second.name = ID("Second");
    second.byteSize = 32;
    second.params.push_back(Param("shared", 0, 1, 1));
    second.params.push_back(Param("world", 0, 4, 4, 0, 2));
    variant.constantBuffers.buffers.push_back(first);
    variant.constantBuffers.buffers.push_back(second);
    variant.kernels[0].cbs.push_back(Resource("Second", 5));
    // No constant buffer of the variant has this name.
    variant.kernels[0].cbs.push_back(Resource("Unmatched", 6));
    // Six textures more than the 64 a kernel can have, placed on the second kernel so that the
    // first stays within its limits.
    for (int32_t t = 0; t < 70; ++t)
        variant.kernels[1].textures.push_back(Resource(("_Tex" + std::to_string(t)).c_str(), t));
    ComputeShader& shader = Load({variant});

    ASSERT_EQ(shader.GetKernelCount(), 2);
    const ComputeShaderKernelState& k0 = shader.GetKernelState(0);
    // The bind points are indexed by the variant's buffer list, not by the kernel's. "First" is
    // buffer 0 and the kernel does not use it; "Second" is buffer 1 and is bound at 5.
    EXPECT_EQ(k0.cbBindPoints[0], -1);
    EXPECT_EQ(k0.cbBindPoints[1], 5);
    // Of the 16 slots only the one for "Second" is filled, which leaves 15 at -1.
    EXPECT_EQ(std::count(std::begin(k0.cbBindPoints), std::end(k0.cbBindPoints), -1), 15) << "Unmatched has no slot";
    const auto& params = shader.GetFallbackParams();
    ASSERT_EQ(params.count(ID("shared")), 1u);
    EXPECT_EQ(params.at(ID("shared")).kind, ComputeShader::FallbackKind::Vector) << "the first buffer's entry";
    EXPECT_EQ(params.at(ID("shared")).constantBuffer, 0);
    EXPECT_EQ(params.at(ID("world")).kind, ComputeShader::FallbackKind::Matrix);
    EXPECT_EQ(params.at(ID("world")).arrayCount, 2);
    // All buffers share one block of bytes, one after the other: 16 for "First" and 32 for
    // "Second".
    EXPECT_EQ(shader.GetConstantData().size(), 48u);
    // Bits 0 and 1: both buffers wait for their first upload.
    EXPECT_EQ(shader.GetDirtyMask(), 3u);
    // Both buffers are created in a single call that lists their sizes.
    EXPECT_EQ(device.CountLog("CreateComputeConstantBuffers 1:16 2:32"), 1u);

    // The textures above the limit are dropped and the kernel is still built, as the two programs
    // counted below show.
    EXPECT_EQ(shader.GetKernelState(1).textureCount, 64u);
    EXPECT_EQ(shader.GetFallbackResources(1).size(), 64u);
    EXPECT_EQ(CountEntries(m_Log, "There are more textures (70) than the maximum supported (64) in ComputeShader "
                                  "'Test' kernel 'Kernel1'."),
              1u);
    EXPECT_EQ(device.CountLog("CreateComputeProgram"), 2u);
    EXPECT_EQ(device.CountLog("CreateComputeProgram 1 Test.Kernel0"), 1u);

    // Waking the same shader again must release the two programs and the two buffers of the first
    // load, or the device would keep them with no owner.
    shader.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(device.CountLog("DestroyComputeProgram"), 2u) << "a reload releases before it rebuilds";
    EXPECT_EQ(device.CountLog("DestroyComputeConstantBuffers 2 1 2"), 1u);
}

class ComputeShaderDispatch : public ComputeShaderKernels
{
protected:
    // One kernel binding "Values" (bind point 0) with an int, a vector and a float; a second buffer
    // "Other" that no kernel binds; the texture "_Input", the buffer "Data", the random-write
    // targets "Result" and "Append_counterBuf".
    ComputeShader& Make(bool withTexture)
    {
        Use(ComputeShader::kRendererMetal, 0);
        ComputeShaderVariant variant = Variant(ComputeShader::kRendererMetal, 0, 1);
        ComputeShaderCB values;
        values.name = ID("Values");
        // Values takes bytes 0 to 47 of the shared constant data and Other begins at 48, which is
        // where the tests look for _Unbound.
        values.byteSize = 48;
        values.params.push_back(Param("_Count", 0, 1, 1, 1));
        values.params.push_back(Param("_Offset", 16, 1, 4));
        values.params.push_back(Param("_Scale", 32, 1, 1));
        ComputeShaderCB other;
        other.name = ID("Other");
        other.byteSize = 16;
        other.params.push_back(Param("_Unbound", 0, 1, 1));
        variant.constantBuffers.buffers.push_back(values);
        variant.constantBuffers.buffers.push_back(other);
        ComputeShaderKernel& kernel = variant.kernels[0];
        kernel.cbs.push_back(Resource("Values", 0));
        if (withTexture)
            kernel.textures.push_back(Resource("_Input", 0, 2));
        kernel.inBuffers.push_back(Resource("Data", 1));
        kernel.outBuffers.push_back(Resource("Result", 2));
        kernel.outBuffers.push_back(Resource("Append_counterBuf", 3));
        ComputeShader& shader = Load({variant});
        // Data and Result are set here so that a dispatch can succeed. Append_counterBuf stays
        // unset on purpose, and so does _Input when there is a texture.
        shader.SetBufferParam(0, ID("Data"), MakeComputeBufferID(41), false);
        shader.SetBufferParam(0, ID("Result"), MakeComputeBufferID(42), false);
        return shader;
    }
    // Copies the bytes out, because the constant data is a plain byte array and may not be read
    // through a float pointer.
    static float FloatAt(const ComputeShader& shader, size_t offset)
    {
        float value = 0.0f;
        std::memcpy(&value, shader.GetConstantData().data() + offset, sizeof(value));
        return value;
    }
    static int32_t IntAt(const ComputeShader& shader, size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, shader.GetConstantData().data() + offset, sizeof(value));
        return value;
    }
    // Given to each dispatch in place of the shared context, so the global values are exactly
    // those the test sets.
    ShaderPassContext m_Globals;
};

TEST_F(ComputeShaderDispatch, GroupCountsAreCheckedAfterTheKernelWasBound)
{
    struct Case
    {
        int32_t x, y, z;
        bool dispatched;
        const char* message;
    };
    // The limit of 65535 is itself allowed and 65536 is the first count refused. Zero and negative
    // counts share one message, and x and z are both tried.
    const Case cases[] = {
        {1, 1, 1, true, nullptr},
        {0, 1, 1, false, "Thread group size must be above zero"},
        {1, 1, -3, false, "Thread group size must be above zero"},
        {65535, 1, 1, true, nullptr},
        {65536, 1, 1, false,
         "Thread group count is above the maximum allowed limit. Maximum allowed thread group count is 65535."},
    };
    ComputeShader& shader = Make(false);
    for (const Case& c : cases)
    {
        m_Log.Clear();
        // Drops the calls of loading and of the case before, so that the counts below belong to
        // one dispatch.
        m_Device->computeLog.clear();
        EXPECT_EQ(DispatchComputeShader(shader, 0, c.x, c.y, c.z, &m_Globals), c.dispatched) << c.x << " " << c.z;
        EXPECT_EQ(m_Device->CountLog("DispatchCompute "), c.dispatched ? 1u : 0u);
        EXPECT_EQ(m_Device->CountLog("SetComputeResources"), 1u) << "bound before the counts are checked";
        if (c.message != nullptr)
            EXPECT_EQ(CountEntries(m_Log, c.message), 1u);
        else
            EXPECT_TRUE(m_Log.GetEntries().empty());
    }
    m_Log.Clear();
    // The shader has one kernel, so index 3 is past the end; -1 below is refused by the setter as
    // well.
    EXPECT_FALSE(DispatchComputeShader(shader, 3, 1, 1, 1, &m_Globals));
    EXPECT_TRUE(m_Log.HasEntryContaining("Kernel index (3) out of range"));
    EXPECT_FALSE(shader.SetBufferParam(-1, ID("Data"), nullptr, false));
}

TEST_F(ComputeShaderDispatch, ADispatchOnAGivenDeviceBindsAndDispatchesThereAndNotOnTheMainThreadDevice)
{
    ComputeShader& shader = Make(false);
    // A second device that is never made the current one. The shader was loaded on m_Device, so
    // only the dispatch itself can put calls in this log.
    KindDevice given(ComputeShader::kRendererMetal, 0);
    m_Device->computeLog.clear();
    ASSERT_TRUE(DispatchComputeShader(given, shader, 0, 2, 1, 1, &m_Globals));
    // The four steps of one dispatch: each must appear once on the given device and not at all on
    // the current one.
    for (const char* call : {"SetComputeProgram", "UploadComputeConstants", "SetComputeResources", "DispatchCompute "})
    {
        EXPECT_EQ(given.CountLog(call), 1u) << call;
        EXPECT_EQ(m_Device->CountLog(call), 0u) << call;
    }
    // A group count of zero is refused on this path too, so the count of dispatches stays at one.
    EXPECT_FALSE(DispatchComputeShader(given, shader, 0, 0, 1, 1, &m_Globals));
    EXPECT_EQ(given.CountLog("DispatchCompute "), 1u);
}

TEST_F(ComputeShaderDispatch, AnUnsetTextureFailsOnceLoudlyThenSilentlyAndAnUnsetCounterBufferDoesNotBlock)
{
    ComputeShader& shader = Make(true);
    // Two failing dispatches in a row: both return false, but the message is reported once, so a
    // dispatch repeated each frame does not flood the log.
    EXPECT_FALSE(DispatchComputeShader(shader, 0, 1, 1, 1, &m_Globals));
    EXPECT_FALSE(DispatchComputeShader(shader, 0, 1, 1, 1, &m_Globals));
    EXPECT_EQ(CountEntries(m_Log, "Compute shader (Test): Property (_Input) at kernel index (0) is not set"), 1u);
    EXPECT_EQ(m_Device->CountLog("DispatchCompute "), 0u);

    // The dimension 2 is the one Make gave the _Input record. The texture is set only among the
    // globals, not on the shader.
    m_Globals.properties.SetTextureWithDimension(ID("_Input"), TextureID(9), 2, 0);
    m_Log.Clear();
    EXPECT_TRUE(DispatchComputeShader(shader, 0, 1, 1, 1, &m_Globals)) << "the global texture fills the slot";
    EXPECT_EQ(shader.GetKernelState(0).textureIDs[0], 9u);
    EXPECT_FALSE(m_Log.HasEntryContaining("Append_counterBuf"));
}

TEST_F(ComputeShaderDispatch, ValuesAreWrittenWithinTheirSizeUploadedOnlyWhenChangedAndGlobalsFillTheRest)
{
    ComputeShader& shader = Make(false);
    // Twice the size of the parameter. _Offset takes bytes 16 to 31, so its fourth float is at 28,
    // and byte 32 belongs to _Scale, which must stay 0.
    const float eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(shader.SetValueParam(ID("_Offset"), sizeof(eight), eight, false));
    EXPECT_FLOAT_EQ(FloatAt(shader, 28), 4.0f);
    EXPECT_FLOAT_EQ(FloatAt(shader, 32), 0.0f) << "32 bytes on one vector write 16";

    // One global for each parameter. _Offset was already set on the shader, so its global must
    // lose; _Unbound lies in a buffer the kernel does not bind, so its global must have no effect.
    m_Globals.properties.SetFloat(ID("_Count"), 0, 7.9f);
    m_Globals.properties.SetFloat(ID("_Scale"), 0, 0.5f);
    m_Globals.properties.SetFloat(ID("_Unbound"), 0, 3.0f);
    m_Globals.properties.SetVector(ID("_Offset"), Vector4f(9, 9, 9, 9), 0);
    ASSERT_TRUE(DispatchComputeShader(shader, 0, 1, 1, 1, &m_Globals));
    EXPECT_EQ(IntAt(shader, 0), 7) << "a float global for an integer parameter is truncated";
    EXPECT_FLOAT_EQ(FloatAt(shader, 32), 0.5f);
    EXPECT_FLOAT_EQ(FloatAt(shader, 16), 1.0f) << "the user's value wins over the global";
    EXPECT_FLOAT_EQ(FloatAt(shader, 48), 0.0f) << "a buffer the kernel does not bind is not filled";
    // Bit 0 stands for Values, uploaded and cleared; bit 1 stands for Other, still waiting because
    // no kernel has bound it.
    EXPECT_EQ(shader.GetDirtyMask(), 2u) << "the dispatch cleared the bound buffer's bit";

    // The same values again: nothing is marked for upload; a changed global is.
    m_Device->computeLog.clear();
    ASSERT_TRUE(DispatchComputeShader(shader, 0, 1, 1, 1, &m_Globals));
    // Mask 2 means that only Other is still marked: the globals were compared with the stored
    // bytes and changed nothing in Values.
    EXPECT_EQ(m_Device->CountLog("UploadComputeConstants mask 2 "), 1u);
    // The first 16 bytes of the array equal what the vector already holds, so bit 0 is not set
    // again.
    EXPECT_TRUE(shader.SetValueParam(ID("_Offset"), 16, eight, false));
    EXPECT_EQ(shader.GetDirtyMask(), 2u) << "the same value twice is one upload";
    // From 0.5 to 0.25 changes bytes of Values, so its bit joins the waiting one: 1 + 2 = 3.
    m_Globals.properties.SetFloat(ID("_Scale"), 0, 0.25f);
    m_Device->computeLog.clear();
    ASSERT_TRUE(DispatchComputeShader(shader, 0, 1, 1, 1, &m_Globals));
    EXPECT_EQ(m_Device->CountLog("UploadComputeConstants mask 3 "), 1u);
    EXPECT_FLOAT_EQ(FloatAt(shader, 32), 0.25f);
}

// --- compute buffers ---

TEST_F(ComputeShaderKernels, UploadChecksRefuseOffsetsStridesAndRangesInTheirOrder)
{
    Use(ComputeShader::kRendererMetal, 0);
    struct Case
    {
        uint64_t count, stride;
        int64_t start, elements, elementSize;
        size_t bytes;
        const char* message;
    };
    // Start and length count elements. Start 3 of 4 bytes is offset 12, no multiple of 16. Ten
    // elements of 16 bytes fill 40 * 4 = 160 exactly, and start 9 of 4 bytes ends at 40, just
    // inside. Sizes 8 and 12 do not divide each other. 41 bytes break both the range and the
    // stride rule and get the range message, so that check comes first.
    const Case cases[] = {
        {10, 16, 3, 1, 4, 0,
         "SetData() : Compute Buffer offset (12 bytes) is not integer multiple of Compute Buffer stride (16 bytes)."},
        {40, 4, 0, 10, 16, 160, ""},
        {10, 12, 0, 1, 8, 0,
         "SetData() : One of C# data stride (8 bytes) and Compute Buffer stride (12 bytes) should be multiple of other."},
        {10, 4, 9, 1, 4, 4, ""},
        {10, 4, 0, 41, 1, 0,
         "SetData() : Accessing 41 bytes at offset 0 for Compute Buffer of size 40 bytes is not possible."},
        {10, 4, 0, 3, 2, 0, "SetData() : Data size (6 bytes) is not integer multiple of Compute Buffer stride (4 bytes)."},
        {10, 0, 0, 1, 4, 0, "SetData() : Compute Buffer stride is 0"},
        {10, 4, 0, 0, 4, 0, ""},
    };
    for (const Case& c : cases)
    {
        ComputeBuffer buffer(c.count, c.stride, kComputeBufferStructured, 0);
        core::string error;
        // The result is the number of bytes to upload. It is 0 for a refused request and also for
        // a request of no elements.
        EXPECT_EQ(CheckComputeBufferSetData(buffer, c.start, c.elements, c.elementSize, "SetData()", error), c.bytes);
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(ComputeShaderKernels, CountersAreCopiedOnlyFromCounterBuffersAndAnUnalignedOffsetWarns)
{
    KindDevice& device = Use(ComputeShader::kRendererMetal, 0);
    // Only this buffer has a counter. The plain one takes the same calls below, to show that they
    // stop before the device.
    ComputeBuffer counted(4, 4, kComputeBufferAppend, 0);
    ComputeBuffer plain(4, 4, kComputeBufferStructured, 0);
    ComputeBuffer target(4, 4, kComputeBufferRaw, 0);
    ASSERT_TRUE(counted.HasDeviceBuffer());
    EXPECT_EQ(ComputeBuffer::TargetFlagsOf(kComputeBufferAppend), 0x50u);
    EXPECT_EQ(ComputeBuffer::TargetFlagsOf(kComputeBufferRaw), 0x20u);
    EXPECT_EQ(ComputeBuffer::TargetFlagsOf(kComputeBufferIndirectArguments), 0x100u);
    // Both setters are called, but one device call is recorded: the buffer without a counter
    // ignores its value.
    counted.SetCounterValue(5);
    plain.SetCounterValue(5);
    EXPECT_EQ(device.CountLog("SetComputeBufferCounterValue"), 1u);
    // Offset 6 leaves a remainder of 2 when divided by 4, which warns.
    ComputeBuffer::CopyCount(&counted, &target, 6);
    EXPECT_EQ(CountEntries(m_Log, "dstOffsetBytes must be a multiple of 4"), 1u);
    EXPECT_EQ(device.CountLog("CopyComputeBufferCount"), 1u) << "the warning does not stop the copy";
    // The offset is checked before the counter, so this call warns as well and then copies
    // nothing.
    ComputeBuffer::CopyCount(&plain, &target, 6);
    EXPECT_EQ(CountEntries(m_Log, "dstOffsetBytes must be a multiple of 4"), 2u);
    EXPECT_EQ(device.CountLog("CopyComputeBufferCount"), 1u) << "a buffer without counter copies nothing";
    EXPECT_NE(counted.GetBufferID(), plain.GetBufferID());

    // Turned off for the last buffer only; TearDown restores the saved value. Such a buffer can
    // still be constructed but has no handle.
    GetGraphicsCaps().m_HasComputeShaders = false;
    ComputeBuffer without(4, 4, kComputeBufferStructured, 0);
    EXPECT_FALSE(without.HasDeviceBuffer());
    EXPECT_EQ(without.GetBufferHandle(), nullptr);
}

// --- on the OpenGL ES device ---

constexpr const char* kIndexKernel = "#version 310 es\n"
                                     "layout(local_size_x = 64) in;\n"
                                     "layout(std430, binding = 0) buffer Indices { uint values[]; };\n"
                                     "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x; }\n";
// Each invocation adds the uniform vector to its own element, so a wrong or missing constant
// upload shows in all the sums.
constexpr const char* kAddKernel = "#version 310 es\n"
                                   "layout(local_size_x = 64) in;\n"
                                   "layout(std140, binding = 0) uniform Params { vec4 _Add; };\n"
                                   "layout(std430, binding = 0) buffer Sums { vec4 sums[]; };\n"
                                   "void main() { sums[gl_GlobalInvocationID.x] += _Add; }\n";

// Its one storage buffer at binding 2 (bindings 0 and 1 unused), named nowhere but in the program.
constexpr const char* kFarBindingKernel =
    "#version 310 es\n"
    "layout(local_size_x = 64) in;\n"
    "layout(std430, binding = 2) buffer ProgramNamedDoubles { uint doubles[]; };\n"
    "void main() { doubles[gl_GlobalInvocationID.x] = 2u * gl_GlobalInvocationID.x; }\n";

// Runs real kernels: the test's GLSL is built into an asset, read back from its stored bytes and
// dispatched, and the results are read from the device's buffers.
class ComputeShaderGLES : public RenderTextureGLESDeviceTest
{
protected:
    void SetUp() override
    {
        // Set before the base setup, so that the choice is in place when the base prepares the
        // device.
        m_SelectedAPI = 6;
        RenderTextureGLESDeviceTest::SetUp();
        // Without a device nothing more is set up.
        if (m_Device == nullptr)
            return;
        ASSERT_TRUE(GetGraphicsCaps().m_HasComputeShaders);
        // The player's resolver, which registers the names only the programs declare.
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    }
    void TearDown() override
    {
        // The resolver is a global pointer and is taken back before the base teardown, so later
        // tests do not run with it.
        SetGfxPropertyNameResolver(nullptr);
        RenderTextureGLESDeviceTest::TearDown();
    }
    // The data builder's asset of the kernels, read as a file stores it and woken.
    ComputeShader& Load(const std::vector<ComputeKernelSource>& kernels)
    {
        // Only the second object, read from the bytes, is woken. The tests therefore see what
        // survives storing and nothing kept by the builder's object.
        ComputeShader& built = MakeLoose<ComputeShader>();
        built.SetName("Built");
        AddGlslComputeVariant(built, kernels);
        const ByteBuffer bytes = WriteComputeShaderData(built);
        ComputeShader& shader = MakeLoose<ComputeShader>();
        ReadObject(shader, bytes);
        shader.AwakeFromLoad(AwakeFromLoadMode::Default);
        return shader;
    }
    // Reads count elements of T from the start of the buffer. The buffer must hold at least count
    // * sizeof(T) bytes.
    template <class T> std::vector<T> Read(const ComputeBuffer& buffer, size_t count)
    {
        std::vector<T> values(count);
        m_Device->GetComputeBufferData(buffer.GetBufferHandle(), values.data(), count * sizeof(T), 0);
        return values;
    }
};

TEST_F(ComputeShaderGLES, AKernelOfTheBuiltAssetWritesItsIndicesDispatchedDirectlyAndIndirectly)
{
    ComputeShader& shader = Load({{"CSMain", kIndexKernel}});
    ASSERT_EQ(shader.GetKernelCount(), 1);
    EXPECT_EQ(shader.GetActiveVariant()->targetLevel, 3) << "the ES 3.1 variant serves the ES 3.2 device";
    const int32_t kernel = shader.FindKernel(ID("CSMain"));
    ASSERT_EQ(kernel, 0);
    // Sixteen groups of 64 invocations write 1024 indices of 4 bytes, which is the 4096 bytes
    // cleared below.
    ComputeBuffer indices(1024, 4, kComputeBufferStructured, 0);
    const std::vector<uint32_t> zeros(1024, 0);
    indices.SetData(zeros.data(), 4096, 0);
    EXPECT_TRUE(shader.SetBufferParam(kernel, ID("Indices"), indices.GetBufferHandle(), false));
    ASSERT_TRUE(DispatchComputeShader(shader, kernel, 16, 1, 1));
    std::vector<uint32_t> expected(1024);
    for (uint32_t i = 0; i < 1024; ++i)
        expected[i] = i;
    EXPECT_EQ(Read<uint32_t>(indices, 1024), expected);

    // Cleared again, as otherwise the values of the direct dispatch would still be there and the
    // indirect one could do nothing and pass.
    indices.SetData(zeros.data(), 4096, 0);
    // Holds the x, y and z group counts as three 32-bit values, read by the device from offset 0.
    ComputeBuffer arguments(3, 4, kComputeBufferIndirectArguments, 0);
    const uint32_t groups[3] = {16, 1, 1};
    arguments.SetData(groups, sizeof(groups), 0);
    ASSERT_TRUE(DispatchComputeShaderIndirect(shader, kernel, arguments.GetBufferHandle(), 0));
    EXPECT_EQ(Read<uint32_t>(indices, 1024), expected);
}

TEST_F(ComputeShaderGLES, AVectorSetOnTheShaderReachesTheKernelThroughItsConstantBuffer)
{
    ComputeShader& shader = Load({{"Add", kAddKernel}});
    const int32_t kernel = shader.FindKernel(ID("Add"));
    ASSERT_EQ(kernel, 0);
    // One vec4 of 16 bytes for each of the 1024 invocations, which is 4096 floats.
    ComputeBuffer sums(1024, 16, kComputeBufferStructured, 0);
    std::vector<float> start(4096);
    // Distinct starting values reveal an element that is skipped, added twice or written to the
    // wrong place.
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = static_cast<float>(i);
    sums.SetData(start.data(), start.size() * sizeof(float), 0);
    const float add[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // The value is set by the member's name, not by that of its block Params; the asset's
    // constant-buffer records lead it to the right bytes.
    shader.SetValueParam(ID("_Add"), sizeof(add), add, false);
    shader.SetBufferParam(kernel, ID("Sums"), sums.GetBufferHandle(), false);
    ASSERT_TRUE(DispatchComputeShader(shader, kernel, 16, 1, 1));
    const std::vector<float> read = Read<float>(sums, 4096);
    // The component follows from the index: float 5 is the second component of element 1, so 5 + 2
    // = 7 is expected.
    for (size_t i = 0; i < read.size(); ++i)
        ASSERT_FLOAT_EQ(read[i], start[i] + add[i % 4]) << i;
}
TEST_F(ComputeShaderGLES, ABufferNamedOnlyByTheProgramAtALaterBindingIsBoundByNameAndDispatched)
{
    // Captures from before the load, so that messages from building the kernel are seen along with
    // those of the dispatch.
    LogCapture log;
    ComputeShader& shader = Load({{"Doubles", kFarBindingKernel}});
    const int32_t kernel = shader.FindKernel(ID("Doubles"));
    ASSERT_EQ(kernel, 0);
    // The builder's record for the kernel: it must hold the real binding number, 2, and not the
    // buffer's position in the list, which is 0.
    const ComputeShaderKernel& record = shader.GetActiveVariant()->kernels[0];
    ASSERT_EQ(record.inBuffers.size(), 1u) << "the unused bindings below it are no buffers of the kernel";
    EXPECT_EQ(record.inBuffers[0].bindPoint, 2);
    EXPECT_STREQ(FastPropertyName::GetName(record.inBuffers[0].name), "ProgramNamedDoubles");

    // Two groups of 64 invocations fill the 128 elements, and element 100 must read 200.
    ComputeBuffer doubles(128, 4, kComputeBufferStructured, 0);
    const std::vector<uint32_t> zeros(128, 0);
    doubles.SetData(zeros.data(), zeros.size() * 4, 0);
    EXPECT_TRUE(shader.SetBufferParam(kernel, ID("ProgramNamedDoubles"), doubles.GetBufferHandle(), false));
    ASSERT_TRUE(DispatchComputeShader(shader, kernel, 2, 1, 1));
    std::vector<uint32_t> expected(128);
    for (uint32_t i = 0; i < 128; ++i)
        expected[i] = 2 * i;
    EXPECT_EQ(Read<uint32_t>(doubles, 128), expected);
    // A buffer slot the dispatch found empty would be reported with these words, so their absence
    // shows that nothing was expected at bindings 0 and 1.
    EXPECT_FALSE(log.HasEntryContaining("is not set"));
}
} // namespace ComputeShaderTests
