// Per-instance properties: the layout entries struct members make, contiguous built-in groups, both
// fills (render nodes and explicit arrays) with their sources, defaults and conversions, and the
// three warnings.
#include "Runtime/Camera/Batching/InstancingProps.h"

#include "Runtime/Logging/LogType.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace InstancingPropsTestsLocal
{
// The warning test compares this with the source path each captured log entry carries, character
// for character, so it has to change along with that path.
constexpr const char* kPropsFile = "./Runtime/GfxDevice/InstancingProps.cpp";

int32_t NameID(const char* name)
{
    return FastPropertyName::ToID(name);
}

// A fill's world: render nodes with unit headers, one buffer and the frame over it.
class InstancingFillTest : public testing::Test
{
protected:
    // gtest calls this before each test body, so the built-ins are set up ahead of the first Add
    // that names one.
    void SetUp() override { InitializeInstancedBuiltins(); }

    // Takes the buffer last so that most tests can omit it, while AddLayoutEntry wants it third.
    // The result is null when no entry was made. Otherwise it points into m_Layout, which stays
    // sorted, so read it before the next Add moves or shifts the entries.
    InstancedPropertyLayout* Add(int32_t nameID, int32_t dataType, int32_t rows, int32_t columns, int32_t stride,
                                 int32_t offset, uint32_t buffer = 0)
    {
        return InstancingProps::AddLayoutEntry(m_Layout, nameID, buffer, dataType, rows, columns, stride, offset);
    }
    // The buffer, filled with 0xCD so untouched memory shows, for count instances of `stride` bytes.
    void MakeBuffer(uint32_t count, uint32_t stride)
    {
        // Assigning rewrites every byte, so a second call in one test also wipes what the previous
        // fill wrote. The storage may move, which is why the buffer pointer is taken again below.
        m_Bytes.assign(static_cast<size_t>(count) * stride, 0xCD);
        m_Buffers[0] = m_Bytes.data();
        m_Frame.layout = m_Layout.data();
        m_Frame.layoutCount = static_cast<uint32_t>(m_Layout.size());
        m_Frame.buffers = m_Buffers;
        // Only the count is set here. firstInstance and groupMask keep whatever the test last gave
        // them.
        m_Frame.instanceCount = count;
        m_Frame.materialSheet = &m_Material;
    }
    // count mesh nodes (instance k at node k) with the units' stride and values after each header.
    void MakeNodes(uint32_t count, uint32_t stride = 1)
    {
        // Replaces all nodes, so a test must set customProperties, drawCallback or fade values
        // after this call, or they are lost.
        m_Nodes.assign(count, RenderNode{});
        m_Units.clear();
        for (uint32_t k = 0; k < count; ++k)
        {
            m_Nodes[k].localToWorld = Matrix4x4f::Identity;
            m_Nodes[k].instanceID = 100 + k;
            // Each instance owns `stride` consecutive units, the header first, so unit u of
            // instance k sits at index k * stride + u. With a stride of 8, unit 2 of instance 1 is
            // index 10 and holds (1, 2, 12, 1), which lets an expected value name both its
            // instance and its unit.
            m_Units.push_back(InstanceUnit::Header(k, 0));
            for (uint32_t u = 1; u < stride; ++u)
                m_Units.push_back(InstanceUnit::Value(Vector4f(float(k), float(u), float(k * 10 + u), 1.0f)));
        }
        // Taken only after the last push_back, since growth of the vector would leave an earlier
        // pointer dangling.
        m_Data.units = m_Units.data();
        m_Data.stride = stride;
        m_Data.nodes = m_Nodes.data();
    }
    void FillNodes()
    {
        // Takes the layout again, because an Add after MakeBuffer can move the array or change its
        // length.
        m_Frame.layout = m_Layout.data();
        m_Frame.layoutCount = static_cast<uint32_t>(m_Layout.size());
        InstancingProps::FillFromRenderNodes(m_Frame, m_Data);
    }
    // byteOffset counts from the start of the buffer, so a member of instance k is at k * stride +
    // offset. Copying the bytes out avoids reading floats through a byte pointer.
    std::vector<float> Floats(size_t byteOffset, size_t count) const
    {
        std::vector<float> values(count);
        memcpy(values.data(), m_Bytes.data() + byteOffset, count * sizeof(float));
        return values;
    }
    // Checks the half-open byte range [from, to) for the fill pattern of MakeBuffer.
    bool Untouched(size_t from, size_t to) const
    {
        for (size_t i = from; i < to; ++i)
            if (m_Bytes[i] != 0xCD)
                return false;
        return true;
    }

    dynamic_array<InstancedPropertyLayout> m_Layout{kMemTempAlloc};
    std::vector<uint8_t> m_Bytes;
    // One slot, so only entries of buffer 0 can be filled. The layout test also uses buffer 1, but
    // it never runs a fill.
    void* m_Buffers[1] = {};
    InstancingFillFrame m_Frame;
    ShaderPropertySheet m_Material{kMemTempAlloc};
    std::vector<RenderNode> m_Nodes;
    std::vector<InstanceUnit> m_Units;
    InstanceDataSet m_Data;
};
} // namespace InstancingPropsTestsLocal
using namespace InstancingPropsTestsLocal;

TEST_F(InstancingFillTest, StructMembersBecomeLayoutEntriesOfTheirTypeAndShapeSortedByPlace)
{
    struct Case
    {
        const char* name;
        int32_t dataType;
        int32_t rows;
        int32_t columns;
        // The stride of the enclosing struct. Zero means a plain array, where the expected stride
        // is the element's own size.
        int32_t structStride;
        bool added;
        uint8_t typeFlags;
        uint8_t components;
        uint16_t stride;
    };
    // Components are rows times columns, and a struct stride of zero gives components times
    // element size: half4x4 has 16 components of 2 bytes, hence 32, and float3x4 has 12 of 4
    // bytes, hence 48. The float4 keeps the 64 it was given.
    const Case cases[] = {
        {"float4", 0, 1, 4, 64, true, InstancedPropertyType::kFloat | InstancedPropertyType::kVector, 4, 64},
        {"int scalar", 1, 1, 1, 0, true, InstancedPropertyType::kInteger | InstancedPropertyType::kScalar, 1, 4},
        {"uint2", 5, 1, 2, 0, true, InstancedPropertyType::kInteger | InstancedPropertyType::kVector, 2, 8},
        {"half4x4", 3, 4, 4, 0, true, InstancedPropertyType::kHalf | InstancedPropertyType::kMatrix, 16, 32},
        {"float3x4", 0, 3, 4, 0, true, InstancedPropertyType::kFloat | InstancedPropertyType::kMatrix, 12, 48},
        {"data type 2 (bool)", 2, 1, 4, 0, false, 0, 0, 0},
        {"data type 4", 4, 1, 4, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case uses buffer 0 and offset 16, and a second member at one place is refused, so
        // the previous entry has to go first.
        m_Layout.clear();
        LogCapture log;
        const InstancedPropertyLayout* entry = Add(NameID("_Member"), c.dataType, c.rows, c.columns, c.structStride, 16);
        EXPECT_TRUE(log.GetEntries().empty()) << "no message either way";
        // An assertion rather than an expectation, because the checks below dereference the entry.
        ASSERT_EQ(entry != nullptr, c.added);
        ASSERT_EQ(m_Layout.size(), c.added ? 1u : 0u);
        if (!c.added)
            continue;
        EXPECT_EQ(entry->typeFlags, c.typeFlags);
        EXPECT_EQ(entry->components, c.components);
        EXPECT_EQ(entry->stride, c.stride);
        EXPECT_EQ(entry->offset, 16);
        EXPECT_EQ(entry->builtinIndex, InstancedBuiltin::kNone);
    }
    m_Layout.clear();
    // Added out of order on purpose. The sort is by buffer and then by offset: _A in buffer 0
    // comes first despite its offset of 32, then _C at 0 and _B at 16 in buffer 1.
    Add(NameID("_B"), 0, 1, 4, 64, 16, 1);
    Add(NameID("_A"), 0, 1, 4, 64, 32, 0);
    Add(NameID("_C"), 0, 1, 4, 64, 0, 1);
    EXPECT_EQ(Add(NameID("_D"), 0, 1, 1, 64, 16, 1), nullptr) << "two members at one place keep the first";
    ASSERT_EQ(m_Layout.size(), 3u);
    EXPECT_EQ(m_Layout[0].nameID, NameID("_A"));
    EXPECT_EQ(m_Layout[1].nameID, NameID("_C"));
    EXPECT_EQ(m_Layout[2].nameID, NameID("_B"));
    // A built-in's array name gives the entry its plain name and index.
    const InstancedPropertyLayout* sh = Add(NameID("quarn_SHArArray"), 0, 1, 4, 64, 48, 0);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(sh->nameID, NameID("quarn_SHAr"));
    // The same index appears as bit 4 of the group mask in the next test.
    EXPECT_EQ(sh->builtinIndex, 4);
}

TEST_F(InstancingFillTest, ThreeContiguousSHArraysFillAsOneTwelveFloatBlockFromTheUnits)
{
    // SHAr, SHAg, SHAb as float4s one after another in a 48-byte struct; the units' SH from unit 1.
    Add(NameID("quarn_SHArArray"), 0, 1, 4, 48, 0);
    Add(NameID("quarn_SHAgArray"), 0, 1, 4, 48, 16);
    Add(NameID("quarn_SHAbArray"), 0, 1, 4, 48, 32);
    // Looks at the finished layout, so it must follow the last Add and come before the fill that
    // uses the mask.
    InstancingProps::MarkContiguousGroups(m_Layout, m_Frame.groupMask);
    EXPECT_EQ(m_Frame.groupMask, 1u << 4);
    // A stride of 8 is the header plus seven values, which leaves room for the three SH units that
    // start at shOffset.
    MakeNodes(2, 8);
    m_Data.shOffset = 1;
    MakeBuffer(2, 48);
    FillNodes();
    for (uint32_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        std::vector<float> expected;
        // For instance 1 this builds (1, 1, 11, 1), (1, 2, 12, 1), (1, 3, 13, 1), so a fill that
        // reads the wrong instance or unit cannot match.
        for (uint32_t u = 1; u <= 3; ++u)
            expected.insert(expected.end(), {float(k), float(u), float(k * 10 + u), 1.0f});
        EXPECT_EQ(Floats(k * 48, 12), expected);
    }
    // A gap between two of them: no group (each member still from its own unit).
    m_Layout.clear();
    // Cleared by hand so that bit 4 from the first layout cannot carry over into the check below.
    m_Frame.groupMask = 0;
    Add(NameID("quarn_SHArArray"), 0, 1, 4, 64, 0);
    Add(NameID("quarn_SHAgArray"), 0, 1, 4, 64, 16);
    // SHAg ends at byte 32 and this one starts at 48, which leaves the 16-byte gap that breaks the
    // run.
    Add(NameID("quarn_SHAbArray"), 0, 1, 4, 64, 48);
    InstancingProps::MarkContiguousGroups(m_Layout, m_Frame.groupMask);
    EXPECT_EQ(m_Frame.groupMask, 0u);
}

TEST_F(InstancingFillTest, OrdinaryPropertiesComeFromTheNodesSheetThenTheMaterialThenZero)
{
    // A float3x4 that is no built-in, and a float4 no sheet has.
    Add(NameID("_Warp"), 0, 3, 4, 80, 0);
    Add(NameID("_Missing"), 0, 1, 4, 80, 48);
    MakeNodes(2);
    Matrix4x4f own;
    Matrix4x4f material;
    for (int i = 0; i < 16; ++i)
    {
        // The two matrices share no value, so the result shows which sheet it came from. A
        // float3x4 takes the first twelve of the sixteen floats in storage order.
        own.m_Data[i] = float(i);
        material.m_Data[i] = float(100 + i);
    }
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetMatrix(NameID("_Warp"), own, 0);
    m_Nodes[0].customProperties = &sheet;
    m_Material.SetMatrix(NameID("_Warp"), material, 0);
    MakeBuffer(2, 80);
    FillNodes();
    EXPECT_EQ(Floats(0, 12), std::vector<float>(own.m_Data, own.m_Data + 12)) << "node 0's own sheet";
    EXPECT_EQ(Floats(80, 12), std::vector<float>(material.m_Data, material.m_Data + 12)) << "node 1: the material's";
    // Zero rather than the 0xCD pattern: a supported property that no sheet has is still written.
    EXPECT_EQ(Floats(48, 4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(Floats(80 + 48, 4), std::vector<float>(4, 0.0f));
    // The sheet is a local and dies before the fixture's nodes do, so the pointer is dropped
    // first.
    m_Nodes[0].customProperties = nullptr;
}

TEST_F(InstancingFillTest, PropertiesNoHandlerCoversLogTheirWarningAndLeaveTheirMemory)
{
    struct Case
    {
        const char* name;
        const char* member;
        int32_t dataType;
        int32_t rows;
        int32_t columns;
        const char* message;
    };
    // Messages are compared whole. The matrix case expects the name with its Array suffix, the LOD
    // fade case the plain one.
    const Case cases[] = {
        {"a half float4x4 built-in", "quarn_ObjectToWorldArray", 3, 4, 4,
         "Instancing: Unhandled property 'quarn_ObjectToWorldArray'. Values are undefined."},
        {"an integer vector of five", "_Five", 1, 1, 5,
         "Instancing: Ignore property '_Five' because the data type is not supported. Values are undefined."},
        {"an integer built-in", "quarn_LODFadeArray", 1, 1, 2,
         "Instancing: Unhandled property 'quarn_LODFade'. Values are undefined."},
        {"sprite colour on mesh renderers", "quarn_SpriteRendererColorArray", 0, 1, 4,
         "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are "
         "undefined."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Layout.clear();
        Add(NameID(c.member), c.dataType, c.rows, c.columns, 64, 0);
        // Three instances, so that a warning logged once per instance would show up as three
        // entries instead of one.
        MakeNodes(3);
        MakeBuffer(3, 64);
        // Opened after the set-up and closed with each iteration, so it holds only what this one
        // fill logs.
        LogCapture log;
        FillNodes();
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        ASSERT_EQ(entries.size(), 1u) << "one message for the whole batch";
        EXPECT_EQ(entries[0].message, core::string(c.message));
        EXPECT_EQ(entries[0].file, core::string(kPropsFile));
        EXPECT_EQ(entries[0].type, LogType::Warning);
        EXPECT_TRUE(Untouched(0, m_Bytes.size())) << "the memory is left as it was";
        if (std::strcmp(c.member, "quarn_SpriteRendererColorArray") == 0)
        {
            // MakeNodes numbers the renderers from 100, so 100 is node 0.
            EXPECT_EQ(entries[0].instanceID, 100) << "the first instance's renderer";
        }
    }
}

TEST_F(InstancingFillTest, SpriteNodesGiveTheirColourAndFlipsAsOneGroup)
{
    // Does nothing when called. What matters is that the source and the nodes below hold the same
    // callback.
    static const RenderNodeDrawCallback s_Sprite = [](const RenderNodeQueue&, uint32_t, uint32_t, int32_t) {};
    InstancedSpriteSource source;
    source.drawCallback = s_Sprite;
    // Makes the output depend on the node: ID 100 is even and gives no x flip, 101 is odd and
    // gives one, and the ID itself lands in the alpha channel.
    source.read = [](const RenderNode& node, Vector4f& colour, bool& flipX, bool& flipY) {
        colour = Vector4f(0.25f, 0.5f, 0.75f, float(node.instanceID));
        flipX = node.instanceID % 2 == 1;
        flipY = true;
    };
    SetInstancedSpriteSource(source);
    // The flip is two floats, 8 bytes, so the colour at offset 8 follows directly and the pair can
    // form a group.
    Add(NameID("quarn_SpriteFlipArray"), 0, 1, 2, 32, 0);
    Add(NameID("quarn_SpriteRendererColorArray"), 0, 1, 4, 32, 8);
    InstancingProps::MarkContiguousGroups(m_Layout, m_Frame.groupMask);
    EXPECT_EQ(m_Frame.groupMask, 1u << 2);
    MakeNodes(2);
    for (RenderNode& node : m_Nodes)
        node.drawCallback = s_Sprite;
    MakeBuffer(2, 32);
    FillNodes();
    // The flip pair comes first, with 1 for unflipped and -1 for flipped, then the four colour
    // floats.
    EXPECT_EQ(Floats(0, 6), (std::vector<float>{1, -1, 0.25f, 0.5f, 0.75f, 100}));
    EXPECT_EQ(Floats(32, 6), (std::vector<float>{-1, -1, 0.25f, 0.5f, 0.75f, 101}));
    // The source is set through a free function and outlives the fixture, so it is reset to keep
    // the sprite callback out of later tests.
    SetInstancedSpriteSource(InstancedSpriteSource());
}

TEST_F(InstancingFillTest, NodeBuiltinsComeFromTheNodeAndItsUnits)
{
    // Rendering layer, LOD fade, both object matrices as a group, probe occlusion and both lightmap
    // offsets as a group, in a 176-byte struct.
    Add(NameID("quarn_RenderingLayerArray"), 0, 1, 1, 176, 0);
    Add(NameID("quarn_LODFadeArray"), 0, 1, 2, 176, 8);
    Add(NameID("quarn_ObjectToWorldArray"), 0, 4, 4, 176, 16);
    // The first matrix covers bytes 16 to 80, so its inverse starts exactly where it ends.
    Add(NameID("quarn_WorldToObjectArray"), 0, 4, 4, 176, 80);
    Add(NameID("quarn_ProbesOcclusionArray"), 0, 1, 4, 176, 144);
    Add(NameID("quarn_LightmapSTArray"), 0, 1, 4, 176, 160);
    InstancingProps::MarkContiguousGroups(m_Layout, m_Frame.groupMask);
    EXPECT_EQ(m_Frame.groupMask, 1u << 14);
    // Four units per instance: the header, then occlusion at unit 1 and the lightmap offsets at
    // unit 2.
    MakeNodes(1, 4);
    m_Data.occlusionOffset = 1;
    m_Data.lightmapOffset = 2;
    RenderNode& node = m_Nodes[0];
    node.blockWord1 = 0xFFFFFFFFu; // a rendering-layer mask that is a NaN as a float: copied bit for bit
    node.lodFade = 0xF001;
    node.lodFadeMode = 3;
    node.localToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 4.0f));
    MakeBuffer(1, 176);
    FillNodes();
    uint32_t layer = 0;
    // Read as an integer because a NaN never compares equal to itself as a float.
    memcpy(&layer, m_Bytes.data(), 4);
    EXPECT_EQ(layer, 0xFFFFFFFFu);
    // The pair is -61441/65535 and -61440/65535. The components differ by a single step, so the
    // exact comparison also catches one being written in place of the other.
    EXPECT_EQ(Floats(8, 2), (std::vector<float>{-float(0xF001) / 65535.0f, -float(0xF000) / 65535.0f}))
        << "both negated in fade mode 3";
    const std::vector<float> world = Floats(16, 16);
    const std::vector<float> inverse = Floats(80, 16);
    // Elements 12 to 14 hold the translation, so the inverse of a move by (1, 2, 4) has -1 at 12
    // and -4 at 14.
    EXPECT_EQ(world[12], 1.0f);
    EXPECT_EQ(inverse[12], -1.0f);
    EXPECT_EQ(inverse[14], -4.0f);
    EXPECT_EQ(Floats(144, 4), (std::vector<float>{0, 1, 1, 1})) << "unit 1 of instance 0";
    EXPECT_EQ(Floats(160, 4), (std::vector<float>{0, 2, 2, 1})) << "unit 2";
}

TEST_F(InstancingFillTest, ArrayFillTakesElementsThenTheMaterialThenDefaults)
{
    Add(NameID("_Tint"), 0, 1, 4, 48, 0);
    Add(NameID("quarn_ProbesOcclusionArray"), 0, 1, 4, 48, 16);
    Add(NameID("_Unset"), 0, 1, 4, 48, 32);
    ShaderPropertySheet instances(kMemTempAlloc);
    const Vector4f tints[2] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8)};
    // Two elements for three instances, so the last one has to fall back to the material.
    instances.SetArrayProperty(NameID("_Tint"), ShaderPropertyKind::Vector, tints, 2);
    m_Material.SetVector(NameID("_Tint"), Vector4f(9, 9, 9, 9), 0);
    InstancedDrawData data;
    data.SetInstanceSheet(&instances);
    MakeBuffer(3, 48);
    InstancingProps::FillFromArrays(m_Frame, data);
    EXPECT_EQ(Floats(0, 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Floats(48, 4), (std::vector<float>{5, 6, 7, 8}));
    EXPECT_EQ(Floats(96, 4), (std::vector<float>{9, 9, 9, 9})) << "past the array: the material's value";
    for (uint32_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(Floats(k * 48 + 16, 4), std::vector<float>(4, 1.0f)) << "probe occlusion defaults to one";
        EXPECT_EQ(Floats(k * 48 + 32, 4), std::vector<float>(4, 0.0f)) << "anything else to zero";
    }
    // A batch starting later takes the elements of its own instances.
    m_Frame.firstInstance = 1;
    // Refills the memory, so values from the first run cannot satisfy the checks. Instance 0 of
    // this batch now reads element 1, and instance 1 reads element 2, which is past the end.
    MakeBuffer(2, 48);
    m_Frame.firstInstance = 1;
    InstancingProps::FillFromArrays(m_Frame, data);
    EXPECT_EQ(Floats(0, 4), (std::vector<float>{5, 6, 7, 8}));
    EXPECT_EQ(Floats(48, 4), (std::vector<float>{9, 9, 9, 9}));
}

TEST_F(InstancingFillTest, ArrayFillTakesObjectMatricesByTheIndexList)
{
    Add(NameID("quarn_ObjectToWorldArray"), 0, 4, 4, 64, 0);
    ShaderPropertySheet instances(kMemTempAlloc);
    Matrix4x4f matrices[2];
    matrices[0].SetTranslate(Vector3f(1, 0, 0));
    matrices[1].SetTranslate(Vector3f(2, 0, 0));
    // The matrices are stored under the array name, although the layout entry carries the plain
    // one.
    instances.SetArrayProperty(NameID("quarn_ObjectToWorldArray"), ShaderPropertyKind::Matrix, matrices, 2);
    InstancedDrawData data;
    data.SetInstanceSheet(&instances);
    // Instance 0 takes matrix 1, instance 1 an index past the array (zero), instance 2 is past the list.
    const int32_t indices[2] = {1, 7};
    data.indices = indices;
    data.indexCount = 2;
    MakeBuffer(3, 64);
    InstancingProps::FillFromArrays(m_Frame, data);
    // Element 12 is the x translation, which is 2 only in matrix 1.
    EXPECT_EQ(Floats(0, 16)[12], 2.0f);
    EXPECT_EQ(Floats(64, 16), std::vector<float>(16, 0.0f));
    EXPECT_EQ(Floats(128, 16), std::vector<float>(16, 0.0f));
    // Without a list the instances past the array keep their memory.
    data.indices = nullptr;
    // A null list with a count of -1 means no list, so instance k takes matrix k directly.
    data.indexCount = -1;
    MakeBuffer(3, 64);
    InstancingProps::FillFromArrays(m_Frame, data);
    EXPECT_EQ(Floats(64, 16)[12], 2.0f);
    EXPECT_TRUE(Untouched(128, 192));
}

TEST_F(InstancingFillTest, HalfPropertiesTakeTheEnginesRoundedConversion)
{
    struct Case
    {
        const char* name;
        float value;
        uint16_t half;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ties round away from zero, not to even. 65520 lies midway between 65504 and 65536 and
    // becomes infinity; 1 + 1/2048 lies midway between 0x3C00 and 0x3C01 and takes the odd one;
    // 2^-25 is half the smallest denormal and becomes 0x0001, where rounding to even would give
    // zero.
    const Case cases[] = {
        {"one", 1.0f, 0x3C00},
        {"minus two", -2.0f, 0xC000},
        {"the largest half", 65504.0f, 0x7BFF},
        {"halfway to the next: rounds up to infinity", 65520.0f, 0x7C00},
        {"a tie above one rounds up", 1.0f + 1.0f / 2048.0f, 0x3C01},
        {"the smallest normal", std::ldexp(1.0f, -14), 0x0400},
        {"the smallest denormal", std::ldexp(1.0f, -24), 0x0001},
        {"a denormal tie rounds up", 3.0f * std::ldexp(1.0f, -25), 0x0002},
        {"half the smallest denormal rounds up", std::ldexp(1.0f, -25), 0x0001},
        {"below that: zero", std::ldexp(1.0f, -26), 0x0000},
        {"negative zero", -0.0f, 0x8000},
        {"infinity", std::numeric_limits<float>::infinity(), 0x7C00},
        {"NaN stays NaN", nan, 0x7F00},
    };
    // One half scalar per instance, from the instance sheet's array.
    Add(NameID("_Half"), 3, 1, 1, 2, 0);
    // The array property needs its floats side by side, so they are copied out of the table in
    // case order, which makes instance i case i.
    std::vector<float> values;
    for (const Case& c : cases)
        values.push_back(c.value);
    ShaderPropertySheet instances(kMemTempAlloc);
    instances.SetArrayProperty(NameID("_Half"), ShaderPropertyKind::Float, values.data(), static_cast<int32_t>(values.size()));
    InstancedDrawData data;
    data.SetInstanceSheet(&instances);
    MakeBuffer(static_cast<uint32_t>(values.size()), 2);
    InstancingProps::FillFromArrays(m_Frame, data);
    for (size_t i = 0; i < values.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        uint16_t half = 0;
        memcpy(&half, m_Bytes.data() + i * 2, 2);
        // Comparing bits tells negative zero from zero and fixes the exact NaN pattern.
        EXPECT_EQ(half, cases[i].half);
    }
}

TEST_F(InstancingFillTest, IntegerPropertiesTruncateTowardZero)
{
    Add(NameID("_Count"), 1, 1, 4, 16, 0);
    // -2.9 tells truncation from flooring, which would give -3. Neither 3e10 nor NaN fits an
    // int32_t, and a plain C++ cast of such a value is undefined, so the conversion has to handle
    // both cases explicitly.
    m_Material.SetVector(NameID("_Count"), Vector4f(2.9f, -2.9f, 3e10f, std::numeric_limits<float>::quiet_NaN()), 0);
    // The node has no sheet of its own, so the value comes from the material.
    MakeNodes(1);
    MakeBuffer(1, 16);
    FillNodes();
    int32_t values[4];
    memcpy(values, m_Bytes.data(), 16);
    EXPECT_EQ(values[0], 2);
    EXPECT_EQ(values[1], -2);
    EXPECT_EQ(values[2], std::numeric_limits<int32_t>::max()) << "held at the end of the range";
    EXPECT_EQ(values[3], 0) << "NaN";
}
