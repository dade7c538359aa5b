// The blend-shape weight binding: "blendShape.<name>" binds on each renderer to the first channel of
// that name, the prefix matched exactly; reference curves are refused; values go through the
// renderer's weights; channel index and serialized property path convert both ways.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace BlendshapePropertyBindingTestsCpp
{
class BlendshapePropertyBindingTest : public GraphicsObjectTest
{
protected:
    // A renderer whose mesh has one-frame channels of the names.
    SkinnedMeshRenderer& MakeRenderer(std::initializer_list<const char*> names)
    {
        Mesh& mesh = MakeLoose<Mesh>();
        const Vector3f vertex(0, 0, 0);
        mesh.SetVertices(&vertex, 1);
        BlendShapeData shapes;
        for (const char* name : names)
        {
            MeshBlendShapeChannel channel;
            channel.name = name;
            channel.nameHash = ComputeCRC32(name, std::strlen(name));
            channel.frameIndex = static_cast<int32_t>(shapes.channels.size());
            channel.frameCount = 1;
            shapes.channels.push_back(channel);
            shapes.fullWeights.push_back(100.0f);
            shapes.shapes.push_back(MeshBlendShape{});
        }
        mesh.SetBlendShapes(shapes);
        SkinnedMeshRenderer& renderer = MakeLoose<SkinnedMeshRenderer>();
        renderer.SetMesh(&mesh);
        return renderer;
    }
    int32_t Bind(SkinnedMeshRenderer& renderer, const char* attribute, bool referenceCurve = false)
    {
        const int32_t found = m_Binding.FindAttribute(attribute, referenceCurve);
        return found < 0 ? -1 : m_Binding.BindToTarget(renderer, found);
    }
    BlendshapePropertyBinding m_Binding;
};

TEST_F(BlendshapePropertyBindingTest, AttributesBindToTheFirstChannelOfTheirNameWithTheExactPrefix)
{
    SkinnedMeshRenderer& renderer = MakeRenderer({"Blink", "Smile", "Smile"});
    struct Case
    {
        const char* attribute;
        bool referenceCurve;
        int32_t expected;
    };
    const Case cases[] = {
        {"blendShape.Smile", false, 1},  // the first of two channels named Smile
        {"blendShape.Blink", false, 0},
        {"blendshape.Smile", false, -1}, // the prefix is matched exactly
        {"blendShape.Frown", false, -1},
        {"blendShape.Smile", true, -1},  // object-reference curves are refused
        {"Smile", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bind(renderer, c.attribute, c.referenceCurve), c.expected) << c.attribute;
    SkinnedMeshRenderer& meshless = MakeLoose<SkinnedMeshRenderer>();
    EXPECT_EQ(Bind(meshless, "blendShape.Smile"), -1) << "no mesh, not bound";
}

TEST_F(BlendshapePropertyBindingTest, ValuesGoThroughTheRenderersWeights)
{
    SkinnedMeshRenderer& renderer = MakeRenderer({"A", "B", "C"});
    const int32_t index = Bind(renderer, "blendShape.B");
    ASSERT_EQ(index, 1);
    EXPECT_STREQ(m_Binding.GetValueType(index), "float");
    m_Binding.SetFloatValue(renderer, index, 42.0f);
    EXPECT_EQ(renderer.GetBlendShapeWeights().size(), 3u) << "one animated channel makes them all explicit";
    EXPECT_EQ(m_Binding.GetFloatValue(renderer, index), 42.0f);
    EXPECT_EQ(m_Binding.GetFloatValue(renderer, 0), 0.0f);
    EXPECT_EQ(m_Binding.GetReferenceValue(renderer, index), 0);
}

TEST_F(BlendshapePropertyBindingTest, PropertyPathAndAttributeConvertBothWays)
{
    SkinnedMeshRenderer& renderer = MakeRenderer({"A", "B", "C"});
    EXPECT_STREQ(m_Binding.GetSerializedPropertyPath(0), "m_BlendShapeWeights.Array.data[0]");
    EXPECT_STREQ(m_Binding.GetSerializedPropertyPath(2), "m_BlendShapeWeights.Array.data[2]");
    EXPECT_EQ(m_Binding.GetAttributeFromSerializedPath(renderer, "m_BlendShapeWeights.Array.data[2]"), "blendShape.C");
    EXPECT_EQ(m_Binding.GetAttributeFromSerializedPath(renderer, "m_BlendShapeWeights.Array.data[3]"), "");
    EXPECT_EQ(m_Binding.GetAttributeFromSerializedPath(renderer, "m_Materials.Array.data[0]"), "");
    // Round trip: a channel's path names the attribute that binds back to that channel.
    const core::string attribute =
        m_Binding.GetAttributeFromSerializedPath(renderer, m_Binding.GetSerializedPropertyPath(1));
    EXPECT_EQ(Bind(renderer, attribute.c_str()), 1);
}
} // namespace BlendshapePropertyBindingTestsCpp
