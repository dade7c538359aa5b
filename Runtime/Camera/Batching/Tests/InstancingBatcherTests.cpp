// The instancing batcher on the recording device: the capability flags, what Prepare learns from a
// pass's parameters (its limit, layout and property list, its two warnings), which renderer sheets
// may travel per instance, buffer sizing, and how runs of instances are split into batches and draws.
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/BatchRendererGroup.h"

#include "Runtime/Camera/Batching/Tests/BatchRenderingTestSupport.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace InstancingBatcherTestsLocal
{
// Compared as text with the file name stored in each captured warning. It has to match the string
// the batcher logs, not the folder the batcher's header is included from.
constexpr const char* kBatcherFile = "./Runtime/GfxDevice/InstancingBatcher.cpp";

int32_t PropertyID(const char* name)
{
    return FastPropertyName::ToID(name);
}

// A buffer key packs the size in its upper 32 bits and the name's property ID in the lower 32, so
// a 224-byte buffer's key gives 224 here.
uint32_t KeySize(uint64_t key)
{
    return static_cast<uint32_t>(key >> 32);
}

// The device's capabilities for a test, restored after it with the flags they gave.
class ScopedInstancingCaps
{
public:
    // The copy is taken before the body changes anything. The instancing flags are derived from
    // the capability record, so UpdateInstancingCaps has to follow each edit of it, here and in
    // the destructor. A test makes this object before it calls Prepare, because the batcher's
    // limits come from the flags in force at that time.
    ScopedInstancingCaps(int32_t renderer, int32_t maxConstantBuffer, int32_t maxInstances = 0)
        : m_Saved(GetGraphicsCaps())
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.m_ShaderCaps |= kShaderCapsInstancing;
        caps.m_RendererType = renderer;
        caps.m_MaxConstantBufferSize = maxConstantBuffer;
        caps.m_MaxInstancesPerBatch = maxInstances;
        UpdateInstancingCaps();
    }
    ~ScopedInstancingCaps()
    {
        GetGraphicsCaps() = m_Saved;
        UpdateInstancingCaps();
    }

private:
    GraphicsCaps m_Saved;
};

// One stage's parameters: instancing buffers of struct arrays, other buffers and plain values.
struct TestParams
{
    // Held by pointer, so a TestParams can be returned by value from the builders below while the
    // parameters stay at one address.
    std::unique_ptr<GpuProgramParams> params = std::make_unique<GpuProgramParams>();
    // A "QuarnInstancing..." buffer holding one struct array; members are (name, type, rows, columns, offset).
    struct Member
    {
        const char* name;
        int32_t type;
        int32_t rows;
        int32_t columns;
        int32_t offset;
    };
    // The indices returned for the buffer and the array tie the members to them. Size and element
    // count are given separately, so the caller keeps them in step: two elements of 112 bytes make
    // a size of 224. Member offsets count from the start of one element.
    void AddInstancingBuffer(const char* name, int32_t size, const char* arrayName, int32_t stride, int32_t elements,
                             const std::vector<Member>& members)
    {
        const int32_t buffer = params->AddConstantBuffer(name, size, 0, true, nullptr);
        const int32_t array = params->AddStructParam(arrayName, buffer, 0, stride, elements, nullptr);
        for (const Member& m : members)
        {
            // Two or more rows make a matrix, one row a value of the given columns: the 4 x 4
            // object-to-world member takes the first branch, the 1 x 4 _Tint the second.
            if (m.rows >= 2)
                params->AddMatrixParam(m.name, m.offset, 0, m.type, m.rows, m.columns, buffer, array, 0, nullptr);
            else
                params->AddValueParam(m.name, m.offset, 0, m.type, m.columns, buffer, array, nullptr);
        }
    }
    void Prepare(InstancingBatcher& batcher) const
    {
        // One stage has parameters and the other entries are null, so Prepare also runs over
        // stages without a program. The pointer is lent; this struct goes on owning the
        // parameters.
        const GpuProgramParams* stages[kShaderStageCount] = {params.get()};
        batcher.Prepare(stages);
    }
};

// A setup callback that fills a fixed buffer draw and counts its calls; false for the failing node.
struct SetupRecord
{
    int calls = 0;
    // The default is a key that none of the nodes made here uses, so setup succeeds unless a test
    // names a mesh key to fail.
    uint32_t failingMeshKey = 0xFFFFFFFFu;
};
// Global because the setup callback is a plain function; SetUp resets it, so counts do not leak
// from one test into the next.
SetupRecord s_Setup;
bool TestSetup(GfxDevice&, const RenderNode& node, uintptr_t, int32_t subMeshIndex, MeshDrawBuffers& out)
{
    // Counted before the failure check, so a failed setup counts as a call too.
    ++s_Setup.calls;
    if (node.meshWord == s_Setup.failingMeshKey)
        return false;
    out = MeshDrawBuffers();
    out.range.topology = GfxPrimitiveType::Triangles;
    out.range.indexCount = 6;
    // Ranges start 12 bytes apart, which lets a test tell from a draw which sub-mesh it was set up
    // for: sub-mesh 1 starts at byte 12.
    out.range.firstIndexByte = static_cast<uint32_t>(subMeshIndex) * 12;
    return true;
}

class InstancingBatcherTest : public BatchRenderingTest
{
protected:
    void SetUp() override
    {
        BatchRenderingTest::SetUp();
        s_Setup = SetupRecord();
        InitializeInstancedBuiltins();
        // Parameters name their properties as the engine's start-up has the device resolve them.
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    }
    void TearDown() override
    {
        SetGfxPropertyNameResolver(nullptr);
        BatchRenderingTest::TearDown();
    }
    // Nodes with the mesh keys; units for the instances, (node, sub-mesh) each.
    void MakeNodes(const std::vector<uint32_t>& meshKeys)
    {
        // Nodes are appended, so the position of a key in the list is the node index when the
        // queue was empty. They carry no mesh data: the draws get their buffers from TestSetup,
        // which looks at the mesh key alone.
        for (uint32_t key : meshKeys)
        {
            RenderNode node{};
            node.localToWorld = Matrix4x4f::Identity;
            node.meshWord = key;
            m_Queue.GetNodeArray().push_back(node);
        }
    }
    std::vector<InstanceUnit> Units(const std::vector<std::pair<uint32_t, int32_t>>& instances) const
    {
        std::vector<InstanceUnit> units;
        for (const auto& instance : instances)
            units.push_back(InstanceUnit::Header(instance.first, instance.second));
        return units;
    }
    void Render(InstancingBatcher& batcher, const std::vector<InstanceUnit>& units)
    {
        batcher.RenderInstances(m_Device, m_Queue, units.data(), static_cast<uint32_t>(units.size()), 0, &TestSetup);
    }
    std::vector<uint32_t> DrawnInstanceCounts() const
    {
        std::vector<uint32_t> counts;
        // Reads the first range of each draw, which is where an instanced draw has its count.
        for (const BatchRecordingDevice::Draw& draw : m_Device.draws)
            counts.push_back(draw.ranges[0].instanceCount);
        return counts;
    }
};

// A 112-byte struct of a float4x4 and three float4s: its last member at offset 96.
TestParams ColourfulBuffer(int32_t elements)
{
    TestParams test;
    // The matrix takes bytes 0 to 63 and the vectors 16 bytes each from 64, 80 and 96, so an
    // element ends at 112. The declared size of 224 is that of two elements.
    test.AddInstancingBuffer("QuarnInstancing_Props", 224, "PropsArray", 112, elements,
                             {{"quarn_ObjectToWorldArray", 0, 4, 4, 0},
                              {"_Tint", 0, 1, 4, 64},
                              {"_Glow", 0, 1, 4, 80},
                              {"_Edge", 0, 1, 4, 96}});
    return test;
}

// The colourful buffer of two elements and a second buffer, which turns draw-time sizing off: the
// batch holds two instances.
TestParams TwoInstanceBuffers()
{
    TestParams test = ColourfulBuffer(2);
    // Ten elements of 16 bytes make the 160. Once declared sizes count, the smaller of the two
    // element counts, 2 and 10, is the limit.
    test.AddInstancingBuffer("QuarnInstancing_More", 160, "MoreArray", 16, 10, {{"_More", 0, 1, 4, 0}});
    return test;
}
} // namespace InstancingBatcherTestsLocal
using namespace InstancingBatcherTestsLocal;

TEST(InstancingCaps, FlagsFollowTheRendererAndTheConstantBufferSize)
{
    using namespace InstancingCaps;
    struct Case
    {
        const char* name;
        int32_t renderer;
        int32_t maxConstantBuffer;
        uint32_t flags;
        uint32_t bufferSize;
        uint32_t maxInstances;
    };
    // The instance limit of 500 shows in the OpenGL ES row, the one with uniform block limits; the
    // other rows report kUnlimited although they are given the same 500. A constant-buffer size of
    // 0 takes away both the constant-buffer and the uniform-block flag, even on OpenGL ES. The
    // size 1 << 20, or 1,048,576, comes back as 65,536. The null device keeps its size but gets no
    // constant-buffer flag.
    const Case cases[] = {
        {"OpenGL ES 3", kGfxRendererOpenGLES3, 65536, kSupported | kConstantBuffers | kUniformBlockLimits, 65536, 500},
        {"Metal", kGfxRendererMetal, 65536, kSupported | kConstantBuffers | kExactBufferSizes, 65536,
         InstancingBatcher::kUnlimited},
        {"Direct3D 11, a larger size clamped", kGfxRendererD3D11, 1 << 20, kSupported | kConstantBuffers, 65536,
         InstancingBatcher::kUnlimited},
        {"no constant buffers", kGfxRendererOpenGLES3, 0, kSupported, 0, InstancingBatcher::kUnlimited},
        {"the null device", kGfxRendererNull, 65536, kSupported, 65536, InstancingBatcher::kUnlimited},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedInstancingCaps caps(c.renderer, c.maxConstantBuffer, 500);
        EXPECT_EQ(GetInstancingCapsFlags(), c.flags);
        EXPECT_EQ(GetInstancingMaxConstantBufferSize(), c.bufferSize);
        EXPECT_EQ(GetInstancingMaxInstancesPerBatch(), c.maxInstances);
        EXPECT_TRUE(IsInstancingEnabled());
        EXPECT_EQ(IsUniformBlockInstancing(), (c.flags & kUniformBlockLimits) != 0);
    }
    // Done by hand because ScopedInstancingCaps turns the instancing bit on. Without that bit no
    // flag is left, whatever the renderer and sizes are. The checks are EXPECTs, so the saved
    // record is put back even when one of them fails.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().m_ShaderCaps &= ~static_cast<uint32_t>(kShaderCapsInstancing);
    UpdateInstancingCaps();
    EXPECT_EQ(GetInstancingCapsFlags(), 0u);
    EXPECT_FALSE(IsInstancingEnabled());
    GetGraphicsCaps() = saved;
    UpdateInstancingCaps();
}

TEST(InstancingKeywords, EachModeSetsOnlyItsKeyword)
{
    // One set goes through the three modes in turn, so each call also has to clear what the one
    // before it set: Procedural must switch the instancing keyword off, and None must switch off
    // the procedural one.
    ShaderKeywordSet keywords;
    SetInstancingKeywords(keywords, InstancingKeywordMode::Instancing);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordInstancingOn));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordProceduralInstancingOn));
    SetInstancingKeywords(keywords, InstancingKeywordMode::Procedural);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordInstancingOn));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordProceduralInstancingOn));
    SetInstancingKeywords(keywords, InstancingKeywordMode::None);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordInstancingOn));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordProceduralInstancingOn));
}

TEST_F(InstancingBatcherTest, PrepareLimitsTheBatchByTheBuffersAndListsThePassesProperties)
{
    struct Case
    {
        const char* name;
        int32_t renderer;
        bool twoBuffers; // a second buffer declared with 10 elements
        bool usesConstantBuffers;
        uint32_t maxInstances;
    };
    // In the first row, 65,440 / 112 is 584.3, cut to 584; without taking off the last member's
    // offset of 96, the division would give 585. The other two rows fall back to the declared
    // counts: the smaller of 2 and 10, and the single buffer's 2.
    const Case cases[] = {
        // (65,536 - 96) / 112 = 584 when the buffers are sized at draw time.
        {"one buffer of two elements, sized at draw time", kGfxRendererD3D11, false, true, 584},
        {"a second buffer of ten elements: the declared sizes", kGfxRendererD3D11, true, false, 2},
        {"no constant-buffer instancing on the device: the declared size", kGfxRendererNull, false, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedInstancingCaps caps(c.renderer, 65536);
        TestParams test = ColourfulBuffer(2);
        if (c.twoBuffers)
            test.AddInstancingBuffer("QuarnInstancing_More", 160, "MoreArray", 16, 10, {{"_More", 0, 1, 4, 0}});
        // Buffer and array are -1: a plain value outside any buffer. It has no effect on the limit
        // but does appear in the property list.
        test.params->AddValueParam("_Plain", 0, 0, 0, 4, -1, -1, nullptr);
        InstancingBatcher batcher;
        test.Prepare(batcher);
        EXPECT_EQ(batcher.UsesConstantBuffers(), c.usesConstantBuffers);
        EXPECT_EQ(batcher.GetMaxInstances(), c.maxInstances);
        EXPECT_EQ(batcher.GetBuiltinMask(), 1u << InstancedBuiltin::kObjectToWorld);
        ASSERT_EQ(batcher.GetBufferKeys().size(), c.twoBuffers ? 2u : 1u);
        // The key holds the declared 224 bytes even where the buffer is sized at draw time; it
        // names the pass's own buffer, not a batch's.
        EXPECT_EQ(batcher.GetBufferKeys()[0], (uint64_t(224) << 32) | uint32_t(PropertyID("QuarnInstancing_Props")));
        // GetLastMembers has an index into the layout per buffer. _Edge at 96 ends last in an
        // element, so it decides how many bytes the last instance needs.
        EXPECT_EQ(batcher.GetLayout()[batcher.GetLastMembers()[0]].offset, 96) << "the member ending last";
        // Per-instance shapes for the struct members that are no built-ins, 3 for the rest.
        const auto& list = batcher.GetPropertyList();
        // Returns -1 for a name that is not listed, which no listed kind in this test equals.
        auto kindOf = [&](const char* name) {
            for (const auto& entry : list)
                if (entry.first == PropertyID(name))
                    return static_cast<int>(entry.second);
            return -1;
        };
        EXPECT_EQ(kindOf("_Tint"), 1);
        EXPECT_EQ(kindOf("_Plain"), 3);
        EXPECT_EQ(kindOf("quarn_ObjectToWorldArray"), -1) << "built-ins are not listed";
        // The order is that of the property IDs, not that of the declarations.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; }));
    }
}

TEST_F(InstancingBatcherTest, APassWithoutInstancingBuffersIsUnlimitedWithNoProperties)
{
    TestParams test;
    test.params->AddValueParam("_Plain", 0, 0, 0, 4, -1, -1, nullptr);
    // An ordinary constant buffer: neither its member nor the loose value is per instance. With no
    // instancing buffer in the pass nothing limits the batch, and even _Plain, which the test
    // above finds listed, is left out.
    const int32_t other = test.params->AddConstantBuffer("OtherBlock", 64, 1, false, nullptr);
    test.params->AddValueParam("_InBlock", 0, 0, 0, 4, other, -1, nullptr);
    InstancingBatcher batcher;
    test.Prepare(batcher);
    EXPECT_EQ(batcher.GetMaxInstances(), InstancingBatcher::kUnlimited);
    EXPECT_TRUE(batcher.GetPropertyList().empty());
    EXPECT_TRUE(batcher.GetLayout().empty());
}

TEST_F(InstancingBatcherTest, BuffersOfNonStructArraysOrStructsWithoutElementsAreIgnoredWithAWarning)
{
    TestParams test;
    const int32_t bad = test.params->AddConstantBuffer("QuarnInstancing_Bad", 64, 0, true, nullptr);
    // An array of four plain values placed straight in the instancing buffer, with -1 for the
    // struct array: this gives the first warning. The second buffer has a struct array, but of 0
    // elements, and gives the other one.
    test.params->AddValueParam("_Loose", 0, 4, 0, 4, bad, -1, nullptr);
    test.AddInstancingBuffer("QuarnInstancing_Props", 64, "PropsArray", 16, 0, {{"_Tint", 0, 1, 4, 0}});
    InstancingBatcher batcher;
    // Made before Prepare, so that it catches the warnings; their order is that of the buffers.
    LogCapture log;
    test.Prepare(batcher);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, core::string("Instancing: CB 'QuarnInstancing_Bad' has non-struct arrays. Ignoring."));
    EXPECT_EQ(entries[1].message,
              core::string("Instancing: Ignore non-array property 'PropsArray' declared in CB 'QuarnInstancing_Props'."));
    for (const CapturedLogEntry& entry : entries)
    {
        EXPECT_EQ(entry.file, core::string(kBatcherFile));
        EXPECT_EQ(entry.type, LogType::Warning);
    }
    EXPECT_EQ(batcher.GetMaxInstances(), InstancingBatcher::kUnlimited) << "no usable instancing buffer";
}

TEST_F(InstancingBatcherTest, OnlySheetsOfSingleValuesOfTheirListedKindTravelPerInstance)
{
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    TestParams test = ColourfulBuffer(2);
    test.params->AddValueParam("_Plain", 0, 0, 0, 4, -1, -1, nullptr);
    InstancingBatcher batcher;
    test.Prepare(batcher);
    struct Case
    {
        const char* name;
        void (*fill)(ShaderPropertySheet& sheet);
        bool compatible;
    };
    // A sheet may travel per instance when each value is either unknown to the pass or a single
    // value of the listed kind. _Unused passes because the pass does not read it. _Tint fails as a
    // float, because the pass has it as a vector, and fails as an array even of vectors. _Plain
    // fails because one draw has one value for it. The texture fails although this pass has no
    // _MainTex, so textures are refused without regard to the list.
    const Case cases[] = {
        {"empty", [](ShaderPropertySheet&) {}, true},
        {"a per-instance vector", [](ShaderPropertySheet& s) { s.SetVector(PropertyID("_Tint"), Vector4f(1.0f), 0); }, true},
        {"a property the pass does not use", [](ShaderPropertySheet& s) { s.SetFloat(PropertyID("_Unused"), 0, 1.0f); }, true},
        {"a per-instance vector given as a float", [](ShaderPropertySheet& s) { s.SetFloat(PropertyID("_Tint"), 0, 1.0f); },
         false},
        {"a value that is not per instance", [](ShaderPropertySheet& s) { s.SetVector(PropertyID("_Plain"), Vector4f(1.0f), 0); },
         false},
        {"an array",
         [](ShaderPropertySheet& s) {
             const Vector4f two[2] = {Vector4f(1.0f), Vector4f(2.0f)};
             s.SetArrayProperty(PropertyID("_Tint"), ShaderPropertyKind::Vector, two, 2);
         },
         false},
        {"a texture", [](ShaderPropertySheet& s) { s.SetTextureWithDimension(PropertyID("_MainTex"), TextureID(), 2, 0); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderPropertySheet sheet(kMemTempAlloc);
        c.fill(sheet);
        EXPECT_EQ(batcher.IsCompatiblePropertySheet(sheet), c.compatible);
    }
}

TEST_F(InstancingBatcherTest, TheInstanceUnitsMakeRoomForTheBuiltinsTheLayoutHas)
{
    struct Case
    {
        const char* name;
        std::vector<TestParams::Member> members;
        uint32_t stride, sh, occlusion, lightmap;
    };
    // The header takes unit 0, and each built-in present takes the next free units: SH seven,
    // occlusion one, lightmaps two. With all of them, SH starts at 1, occlusion at 8 and lightmaps
    // at 9, and the stride is 11. Since the header is at 0, an offset of 0 means that the part is
    // absent; occlusion alone moves up to 1.
    const Case cases[] = {
        {"headers only", {{"_Tint", 0, 1, 4, 0}}, 1, 0, 0, 0},
        {"SH", {{"quarn_SHCArray", 0, 1, 4, 0}}, 8, 1, 0, 0},
        {"SH, occlusion and lightmaps",
         {{"quarn_SHArArray", 0, 1, 4, 0}, {"quarn_ProbesOcclusionArray", 0, 1, 4, 16}, {"quarn_DynamicLightmapSTArray", 0, 1, 4, 32}},
         11, 1, 8, 9},
        {"occlusion alone", {{"quarn_ProbesOcclusionArray", 0, 1, 4, 0}}, 2, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestParams test;
        test.AddInstancingBuffer("QuarnInstancing_Props", 96, "PropsArray", 48, 2, c.members);
        InstancingBatcher batcher;
        test.Prepare(batcher);
        uint32_t stride = 0, sh = 0, occlusion = 0, lightmap = 0;
        // Units for five instances go in, so the call has to divide by the stride it found to
        // return 5.
        EXPECT_EQ(batcher.GetInstanceDataLayout(c.stride * 5, stride, sh, occlusion, lightmap), 5u);
        EXPECT_EQ(stride, c.stride);
        EXPECT_EQ(sh, c.sh);
        EXPECT_EQ(occlusion, c.occlusion);
        EXPECT_EQ(lightmap, c.lightmap);
    }
}

TEST_F(InstancingBatcherTest, BuffersAreSizedInTwoKilobyteStepsForMultiplesOf32OnUniformBlocks)
{
    struct Case
    {
        const char* name;
        int32_t renderer;
        uint32_t instances;
        uint32_t keySize;
    };
    // 112-byte elements, the last member ending at 112: n instances take 112 n bytes.
    const Case cases[] = {
        {"OpenGL ES 3: 200 instances sized for 224", kGfxRendererOpenGLES3, 200, 26624}, // 25,088 rounded up
        {"Direct3D 11: 200 instances", kGfxRendererD3D11, 200, 22528},                   // 22,400 rounded up
        {"Metal: the exact size", kGfxRendererMetal, 200, 22400},
        {"OpenGL ES 3: one instance", kGfxRendererOpenGLES3, 1, 4096},                    // 32 x 112 = 3,584
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedInstancingCaps caps(c.renderer, 65536, 500);
        TestParams test = ColourfulBuffer(2);
        InstancingBatcher batcher;
        test.Prepare(batcher);
        batcher.PrepareConstantBuffers(m_Device, c.instances);
        ASSERT_EQ(batcher.GetBatchKeys().size(), 1u);
        EXPECT_EQ(KeySize(batcher.GetBatchKeys()[0]), c.keySize);
        // The rounding is in the key alone; the fill still writes 112 bytes for each real
        // instance.
        EXPECT_EQ(batcher.GetBatchSizes()[0], 112u * c.instances) << "the bytes the fill writes";
        ASSERT_EQ(m_Device.rebinds.size(), 1u) << "the batch's keys take the pass's bindings";
        EXPECT_EQ(m_Device.rebinds[0].first, std::vector<uint64_t>(batcher.GetBufferKeys().begin(), batcher.GetBufferKeys().end()));
        // The device serves all the cases, so without this the next one would find two rebinds
        // instead of one.
        m_Device.ClearRecords();
        // Nothing is drawn or uploaded here, so the test frees the batch's memory itself, under
        // the label it was allocated with.
        QUARN_FREE(kMemTempJobAlloc, const_cast<void*>(batcher.GetBatchBuffers()[0]));
    }
}

TEST_F(InstancingBatcherTest, AThousandInstancesDrawAsTwoBatchesOf584And416)
{
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    TestParams test = ColourfulBuffer(2);
    InstancingBatcher batcher;
    test.Prepare(batcher);
    ASSERT_EQ(batcher.GetMaxInstances(), 584u);
    // One node is enough: the thousand instances all name node 0 and sub-mesh 0, so the batch
    // limit alone splits them.
    MakeNodes({7});
    // The fills run on job workers: their fences reach the queue.
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Job", "Worker", 3);
    Render(batcher, Units(std::vector<std::pair<uint32_t, int32_t>>(1000, {0, 0})));
    EXPECT_EQ(DrawnInstanceCounts(), (std::vector<uint32_t>{584, 416}));
    ASSERT_EQ(m_Device.draws.size(), 2u);
    for (const BatchRecordingDevice::Draw& draw : m_Device.draws)
    {
        // The value is the run's first instance in its batch plus 0.5, and both runs start at
        // instance 0.
        EXPECT_EQ(draw.baseInstanceID, 0.5f) << "each run starts its own batch";
        EXPECT_EQ(draw.ranges[0].baseInstance, 0u);
    }
    ASSERT_EQ(m_Device.updates.size(), 2u) << "a fill and an upload per batch";
    // The fill covers the instances present: 65,408 bytes for the 584 and 46,592 for the 416.
    EXPECT_EQ(m_Device.updates[0].sizes[0], 584u * 112);
    EXPECT_EQ(m_Device.updates[1].sizes[0], 416u * 112);
    EXPECT_EQ(s_Setup.calls, 1) << "one mesh: the second run needs no setup";
    ASSERT_FALSE(m_Device.rebinds.empty());
    EXPECT_EQ(m_Device.rebinds.back().second, std::vector<uint64_t>(batcher.GetBufferKeys().begin(), batcher.GetBufferKeys().end()))
        << "the pass's own buffers are bound again after the runs";
    EXPECT_EQ(m_Queue.GetJobFenceCount(), 2u) << "the queue waits for both fills before its nodes go";
    // Comes before the job queue is destroyed, since the fences belong to jobs of that queue.
    m_Queue.Clear();
    EXPECT_EQ(m_Queue.GetJobFenceCount(), 0u);
    if (ownQueue)
        DestroyJobQueue();
}

TEST_F(InstancingBatcherTest, AlternatingSubMeshesDrawARunEachFromOneFill)
{
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    TestParams test = ColourfulBuffer(2);
    InstancingBatcher batcher;
    test.Prepare(batcher);
    MakeNodes({7});
    // A change of sub-mesh ends a run but not the batch. The three instances stay in one fill at
    // places 0, 1 and 2, and each draw reaches its own through its base instance. Setup runs three
    // times, because a run is compared with the one just before it: going back to sub-mesh 0 is a
    // change again.
    Render(batcher, Units({{0, 0}, {0, 1}, {0, 0}}));
    ASSERT_EQ(m_Device.draws.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Device.draws[i].ranges[0].instanceCount, 1u);
        EXPECT_EQ(m_Device.draws[i].ranges[0].baseInstance, i);
        EXPECT_EQ(m_Device.draws[i].baseInstanceID, float(i) + 0.5f);
        EXPECT_EQ(m_Device.draws[i].ranges[0].firstIndexByte, (i % 2) * 12u) << "its own sub-mesh's range";
    }
    EXPECT_EQ(m_Device.updates.size(), 1u) << "one batch, one fill";
    EXPECT_EQ(s_Setup.calls, 3);
}

TEST_F(InstancingBatcherTest, AFailedSetupSkipsRunsUntilTheNextThatNeedsSetup)
{
    // The declared two elements limit the batches (a second buffer turns draw-time sizing off).
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    TestParams test = TwoInstanceBuffers();
    InstancingBatcher batcher;
    test.Prepare(batcher);
    ASSERT_EQ(batcher.GetMaxInstances(), 2u);
    MakeNodes({1, 2});
    // Set before Render; the runs of node 0 then fail in TestSetup, while node 1, with key 2,
    // draws.
    s_Setup.failingMeshKey = 1;
    // Mesh 1 five times (runs of 2, 2 and 1, the later ones without setup), then mesh 2 twice.
    Render(batcher, Units({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}}));
    EXPECT_EQ(s_Setup.calls, 2) << "the first run of each mesh";
    ASSERT_EQ(m_Device.draws.size(), 2u) << "only mesh 2's runs draw";
    EXPECT_EQ(m_Device.draws[0].ranges[0].instanceCount, 1u);
    EXPECT_EQ(m_Device.draws[0].ranges[0].baseInstance, 1u) << "it shares the batch of mesh 1's last instance";
    EXPECT_EQ(m_Device.draws[1].ranges[0].instanceCount, 1u);
    EXPECT_EQ(m_Device.draws[1].ranges[0].baseInstance, 0u);
    // The fill does not depend on whether the draws succeed, so the two batches holding mesh 1
    // alone are filled as well.
    EXPECT_EQ(m_Device.updates.size(), 4u) << "every batch is still filled";
}

TEST_F(InstancingBatcherTest, TheFillJobPacksTheNodesMatricesAndTheMaterialsValues)
{
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    TestParams test = ColourfulBuffer(2);
    InstancingBatcher batcher;
    test.Prepare(batcher);
    SharedMaterialData* material = QUARN_NEW_ARGS(SharedMaterialData, kMemShader, kMemShader);
    material->properties.SetVector(PropertyID("_Tint"), Vector4f(0.5f, 0.25f, 0.125f, 1.0f), 0);
    batcher.SetMaterialData(material);
    // Gives up the test's own reference; the batcher keeps the material until
    // SetMaterialData(nullptr) below.
    material->Release();
    MakeNodes({7, 7});
    m_Queue.GetNode(1).localToWorld.SetTranslate(Vector3f(3.0f, 0.0f, 0.0f));
    Render(batcher, Units({{0, 0}, {1, 0}}));
    ASSERT_EQ(m_Device.updates.size(), 1u);
    batcher.SetMaterialData(nullptr);
    const std::vector<uint8_t>& bytes = m_Device.updates[0].bytes[0];
    ASSERT_EQ(bytes.size(), 224u);
    float translation = 0.0f;
    // Instance 1's element starts at byte 112, and float 12 of a column-major matrix is the x
    // translation, so the value is read from byte 160. Its tint lies at 112 + 64 = 176. Node 0 has
    // the identity matrix, so reading the wrong element would give 0 rather than 3.
    memcpy(&translation, bytes.data() + 112 + 12 * 4, 4);
    EXPECT_EQ(translation, 3.0f) << "instance 1's object-to-world matrix";
    float tint[4];
    memcpy(tint, bytes.data() + 112 + 64, 16);
    EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
}

TEST_F(InstancingBatcherTest, ExplicitArraysDrawInChunksOfTheBatchWithTheSheetsSharedValuesApplied)
{
    // The declared two elements limit the chunks (a second buffer turns draw-time sizing off).
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    TestParams test = TwoInstanceBuffers();
    test.params->AddValueParam("_Shared", 0, 0, 0, 4, -1, -1, nullptr);
    InstancingBatcher batcher;
    test.Prepare(batcher);
    ASSERT_EQ(batcher.GetMaxInstances(), 2u);
    Mesh& quad = MakeTestMesh(4, 0, {Quad()});
    MeshRenderingData* mesh = MeshRenderingData::Create(m_Device, quad, kMemRenderer);
    ASSERT_NE(mesh, nullptr);
    ShaderPropertySheet instances(kMemTempAlloc);
    Matrix4x4f matrices[5];
    // Matrix i moves by i along x, so the translation found in an uploaded buffer tells which
    // element was packed there.
    for (int i = 0; i < 5; ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0.0f, 0.0f));
    instances.SetArrayProperty(PropertyID("quarn_ObjectToWorldArray"), ShaderPropertyKind::Matrix, matrices, 5);
    instances.SetVector(PropertyID("_Shared"), Vector4f(0.5f), 0);
    struct Case
    {
        const char* name;
        std::vector<int32_t> indices; // empty: no list
        std::vector<uint32_t> chunks;
    };
    const Case cases[] = {
        {"the matrix array's five", {}, {2, 2, 1}},
        {"an index list of three", {4, 0, 2}, {2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device.ClearRecords();
        // A null list with a count of -1 means no index list: the count is then the matrix array's
        // length, 5, cut into 2, 2 and 1. With the list {4, 0, 2} the count is the list's, and its
        // entries pick the elements: 4 and 0 in the first chunk, 2 in the second.
        batcher.RenderMeshInstances(m_Device, &m_Queue, &instances, InstancedDrawInfo(), *mesh, 0, 0x1,
                                    c.indices.empty() ? nullptr : c.indices.data(),
                                    c.indices.empty() ? -1 : static_cast<int32_t>(c.indices.size()));
        EXPECT_EQ(DrawnInstanceCounts(), c.chunks);
        ASSERT_EQ(m_Device.updates.size(), c.chunks.size()) << "a fill and an upload per chunk";
        // The first instance's matrix: element 0, or the list's first index.
        float translation = 0.0f;
        memcpy(&translation, m_Device.updates[0].bytes[0].data() + 12 * 4, 4);
        EXPECT_EQ(translation, c.indices.empty() ? 0.0f : 4.0f);
        // Makes sure that a whole 64-byte matrix is there before its translation is read from byte
        // 48.
        ASSERT_GE(m_Device.updates[1].bytes[0].size(), 4u * 16);
        memcpy(&translation, m_Device.updates[1].bytes[0].data() + 12 * 4, 4);
        EXPECT_EQ(translation, 2.0f) << "the second chunk's first instance: element 2, or the list's third index";
    }
    mesh->Release();
}

// A batch renderer group's node in an instanced pass draws exactly its visible instances (4, 0, 2 of
// five) instanced, in chunks of the batch, each instance with its element of the instance sheet.
TEST_F(InstancingBatcherTest, ABatchGroupNodeDrawsItsVisibleInstancesInstanced)
{
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    TestParams test = TwoInstanceBuffers();
    InstancingBatcher batcher;
    test.Prepare(batcher);
    ASSERT_EQ(batcher.GetMaxInstances(), 2u);
    Mesh& quad = MakeTestMesh(4, 0, {Quad()});
    ShaderPropertySheet instances(kMemTempAlloc);
    Matrix4x4f matrices[5];
    for (int i = 0; i < 5; ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0.0f, 0.0f));
    instances.SetArrayProperty(PropertyID("quarn_ObjectToWorldArray"), ShaderPropertyKind::Matrix, matrices, 5);
    const int32_t visible[3] = {4, 0, 2};
    BatchRenderNodeData data;
    data.mesh = MeshRenderingData::Create(m_Device, quad, kMemRenderer);
    ASSERT_NE(data.mesh, nullptr);
    data.instanceProperties = &instances;
    // The node data borrows the index list, the sheet and itself through customData. These are
    // locals of the test, so the node leaves the queue at the end, before they go.
    data.visibleIndices = visible;
    data.visibleCount = 3;
    RenderNode node{};
    node.localToWorld = Matrix4x4f::Identity;
    node.customData = &data;
    m_Queue.GetNodeArray().push_back(node);
    RenderNodeRunContext context;
    context.device = &m_Device;
    context.instancing = &batcher;
    const RenderNodeRunEntry entry{0, 0, {0, 0}};
    DrawBatchRenderNodesInstanced(m_Queue, &entry, 1, 0x1, context);
    EXPECT_EQ(DrawnInstanceCounts(), (std::vector<uint32_t>{2, 1}));
    ASSERT_EQ(m_Device.updates.size(), 2u);
    // The visible list is cut in order: {4, 0} and {2}, so the chunks begin with elements 4 and 2.
    const float expectedFirst[2] = {4.0f, 2.0f};
    for (size_t chunk = 0; chunk < 2; ++chunk)
    {
        float translation = 0.0f;
        memcpy(&translation, m_Device.updates[chunk].bytes[0].data() + 12 * 4, 4);
        EXPECT_EQ(translation, expectedFirst[chunk]) << "chunk " << chunk << "'s first instance";
    }
    // A visible count of 0 draws nothing.
    m_Device.ClearRecords();
    // The node holds a pointer to this data, so the change reaches the second draw without a new
    // node.
    data.visibleCount = 0;
    DrawBatchRenderNodesInstanced(m_Queue, &entry, 1, 0x1, context);
    EXPECT_TRUE(m_Device.draws.empty());
    m_Queue.GetNodeArray().clear();
    data.mesh->Release();
}

TEST_F(InstancingBatcherTest, DefaultBuffersAreFilledOnlyWhereBuffersAreSizedAtDrawTime)
{
    TestParams test = ColourfulBuffer(2);
    {
        // The inner scope ends the null device's capabilities before the next ones are set. The
        // parameters are shared; the batcher is made and prepared anew under each set.
        ScopedInstancingCaps caps(kGfxRendererNull, 65536);
        InstancingBatcher batcher;
        test.Prepare(batcher);
        EXPECT_FALSE(batcher.FillDefaultConstantBuffers(m_Device));
        EXPECT_TRUE(m_Device.updates.empty());
    }
    ScopedInstancingCaps caps(kGfxRendererD3D11, 65536);
    InstancingBatcher batcher;
    test.Prepare(batcher);
    SharedMaterialData* material = QUARN_NEW_ARGS(SharedMaterialData, kMemShader, kMemShader);
    material->properties.SetVector(PropertyID("_Tint"), Vector4f(0.75f), 0);
    batcher.SetMaterialData(material);
    material->Release();
    EXPECT_TRUE(batcher.FillDefaultConstantBuffers(m_Device));
    ASSERT_EQ(m_Device.updates.size(), 1u);
    // No instances are given, so the size follows the limit: 584 x 112 = 65,408 bytes.
    EXPECT_EQ(m_Device.updates[0].sizes[0], 584u * 112) << "buffers for the largest batch";
    float tint[4];
    // Byte 64 is _Tint of element 0, right after the matrix.
    memcpy(tint, m_Device.updates[0].bytes[0].data() + 64, 16);
    EXPECT_EQ(std::vector<float>(tint, tint + 4), std::vector<float>(4, 0.75f)) << "instance 0 from the material";
}
