// The shared services of the effects: one material per shader name and the refusal of an unknown one,
// the temporary targets of one pass and their release rules, the white texture and the quad.
#include "Packages/PostProcessing/PostProcessingFactories.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

namespace PostProcessingTests
{
namespace
{
using namespace PostProcessing;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// Supplies what the factories rely on: the script runtime with the post-processing assembly, the
// loop managers that run deferred destruction, and a render buffer pool for the temporary targets.
class PostProcessingFactoryTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    PostProcessingFactoryTest() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Managers.Create(1.0 / 60.0);
        // The pool is one global object that may exist already. It is created here only when
        // absent, and the flag makes TearDown clean up only a pool that this fixture made.
        if (GetRenderBufferManager() == nullptr)
        {
            InitializeRenderBufferManager();
            m_OwnsPool = true;
        }
    }
    void TearDown() override
    {
        // Teardown undoes SetUp in reverse: the pool goes first, then the managers, then the
        // script runtime fixture beneath them.
        if (m_OwnsPool)
            CleanupRenderBufferManager();
        m_Managers.Destroy();
        ScriptAPIFixture::TearDown();
    }
    // Object.Destroy's deferred destruction, as the next frame runs it.
    void RunDelayedDestroys() { m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame); }

private:
    LoopTestManagers m_Managers;
    bool m_OwnsPool = false;
};
} // namespace

TEST_F(PostProcessingFactoryTest, OneMaterialPerShaderNameAndAnUnknownNameRaisesStoringNothing)
{
    ::Shader* shader = Object::Produce<::Shader>();
    // The factory finds shaders by name, so the probe must carry its name before the first Get.
    shader->SetName("Hidden/Post FX/Factory Probe");
    Keep(shader);
    Ref<MaterialFactory> factory = ScriptRuntime::New<MaterialFactory>();
    Ref<QuarnEngine::Material> first = factory->Get(Text("Hidden/Post FX/Factory Probe"));
    ASSERT_TRUE(first);
    // Comparing the wrapper pointers shows that the second request returned the stored material
    // and not an equal new one.
    EXPECT_EQ(first.Get(), factory->Get(Text("Hidden/Post FX/Factory Probe")).Get());
    // The material's name keeps only the last segment of the shader path: "Hidden/Post FX/Factory
    // Probe" gives "PostFX - Factory Probe".
    EXPECT_EQ(first->get_name()->ToUtf8(), "PostFX - Factory Probe");
    EXPECT_EQ(first->get_hideFlags(), QuarnEngine::HideFlags::DontSave);

    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { factory->Get(Text("Hidden/Post FX/Missing")); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_NE(raised.message.find("Hidden/Post FX/Missing"), std::string::npos);
    // Still unknown: asked again, it raises again rather than answering something stored.
    EXPECT_EQ(RaisedBy([&] { factory->Get(Text("Hidden/Post FX/Missing")); }).className, "ArgumentException");

    factory->Dispose();
    // Dispose only queues the destruction. The material dies when the delayed calls run, and the
    // reference still held in first then tests false.
    RunDelayedDestroys();
    EXPECT_FALSE(static_cast<bool>(first));
}

TEST_F(PostProcessingFactoryTest, ReleasingAnAbsentTargetDoesNothingAndATargetReleasedTwiceRaises)
{
    Ref<RenderTextureFactory> factory = ScriptRuntime::New<RenderTextureFactory>();
    using QuarnEngine::Experimental::Rendering::GraphicsFormat;
    Ref<QuarnEngine::RenderTexture> a =
        factory->Get(64, 32, 0, GraphicsFormat::R8G8B8A8_UNorm, false, Text(RenderTextureFactory::kTargetName));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_width(), 64);
    EXPECT_EQ(a->get_height(), 32);
    EXPECT_EQ(a->get_name()->ToUtf8(), RenderTextureFactory::kTargetName);
    // This overload takes its description from an existing texture, so b has the size and format
    // of a but must be a different surface.
    Ref<QuarnEngine::RenderTexture> b = factory->Get(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a.Get(), b.Get()) << "both are out at once";
    EXPECT_EQ(b->get_width(), 64);
    EXPECT_EQ(b->get_graphicsFormat(), a->get_graphicsFormat());
    EXPECT_EQ(factory->get_count(), 2);

    factory->Release(Ref<QuarnEngine::RenderTexture>());
    EXPECT_EQ(factory->get_count(), 2) << "an absent texture is ignored";
    // Release takes the texture out of the set of outstanding targets, so the second call with the
    // same texture no longer finds it and raises. The count stays at 1 because b is still out.
    factory->Release(a);
    EXPECT_EQ(factory->get_count(), 1);
    EXPECT_EQ(RaisedBy([&] { factory->Release(a); }).className, "ArgumentException");
    EXPECT_EQ(factory->get_count(), 1) << "the set is unchanged";

    // b has the same description but is still in use, so the only matching free surface is the one
    // that a named.
    Ref<QuarnEngine::RenderTexture> again =
        factory->Get(64, 32, 0, GraphicsFormat::R8G8B8A8_UNorm, false, Text(RenderTextureFactory::kTargetName));
    EXPECT_EQ(again.Get(), a.Get()) << "the pool hands the released surface out again";
    // ReleaseAll empties the whole set, b included, so releasing b on its own afterwards raises
    // just as a double release does.
    factory->ReleaseAll();
    EXPECT_EQ(factory->get_count(), 0);
    EXPECT_EQ(RaisedBy([&] { factory->Release(b); }).className, "ArgumentException");
}

TEST_F(PostProcessingFactoryTest, TheWhiteTextureAndTheQuadAreMadeOnceUntilDisposed)
{
    Ref<QuarnEngine::Texture2D> white = GraphicsUtils::get_whiteTexture();
    ASSERT_TRUE(white);
    EXPECT_EQ(white.Get(), GraphicsUtils::get_whiteTexture().Get());
    EXPECT_EQ(white->get_width(), 1);
    // The texture is a single texel, so the centre sample is that texel's colour with nothing else
    // blended in.
    const QuarnEngine::Color pixel = white->GetPixelBilinear(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(pixel.r, 1.0f);
    EXPECT_FLOAT_EQ(pixel.a, 1.0f);

    Ref<QuarnEngine::Mesh> quad = GraphicsUtils::get_quad();
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad.Get(), GraphicsUtils::get_quad().Get());
    EXPECT_EQ(quad->get_vertexCount(), 4);
    // Two triangles of three indices each share the four vertices.
    EXPECT_EQ(quad->get_triangles()->Length(), 6);
    GraphicsUtils::Dispose();
    // As with materials, the mesh is destroyed only when the delayed calls run, so the check on
    // quad has to come after this.
    RunDelayedDestroys();
    EXPECT_FALSE(static_cast<bool>(quad));
    Ref<QuarnEngine::Mesh> rebuilt = GraphicsUtils::get_quad();
    EXPECT_TRUE(static_cast<bool>(rebuilt));
    // quad still refers to the old, destroyed mesh, so a different pointer shows that a new one
    // was built after Dispose.
    EXPECT_NE(rebuilt.Get(), quad.Get());
    // The quad is static state that outlives the test. Disposing again and running the delayed
    // calls keeps the rebuilt mesh from reaching later tests.
    GraphicsUtils::Dispose();
    RunDelayedDestroys();
}
} // namespace PostProcessingTests
