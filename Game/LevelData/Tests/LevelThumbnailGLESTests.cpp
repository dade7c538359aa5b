// Read-back on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a render texture
// cleared to one colour in its bottom half and another in its top half, read by Texture2D.ReadPixels,
// holds the bottom colour in its first rows, and its PNG shows the top colour first; a level of two
// vertex-coloured meshes drawn with the unlit vertex-colour shader gives a thumbnail with each colour
// at its object's pixels and the black background between them.
#include "Game/LevelData/LevelThumbnail.h"
#include "Game/Tests/ThumbnailSceneFixture.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ScriptAPI/Core/ImageConversion.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace LevelThumbnailGLESTests
{
class ReadPixelsGLESTest : public SimulationSceneFixture
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        SimulationSceneFixture::SetUp();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        m_Previous = GetUncheckedGfxDevice();
        m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(m_GLES, nullptr);
        SetGfxDevice(m_GLES);
    }
    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        if (m_GLES != nullptr)
        {
            SetGfxDevice(m_Previous);
            QUARN_DELETE(m_GLES, kMemGfxDevice);
            ForgetGLES3Choice();
        }
        m_GLES = nullptr;
    }

    GfxDeviceGLES* m_GLES = nullptr;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(ReadPixelsGLESTest, TheBottomHalfIsReadIntoTheFirstRowsAndThePNGShowsTheTopFirst)
{
    constexpr int32_t kSide = 8;
    Ref<QuarnEngine::RenderTexture> target = ScriptRuntime::New<QuarnEngine::RenderTexture>(kSide, kSide, 24);
    Keep(&GetNativeOfScriptObject<::RenderTexture>(target.Get()));
    QuarnEngine::RenderTexture::set_active(target);
    m_GLES->SetScissorRect(RectInt{0, 0, kSide, kSide / 2});
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    m_GLES->SetScissorRect(RectInt{0, kSide / 2, kSide, kSide / 2});
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    m_GLES->DisableScissor();

    Ref<QuarnEngine::Texture2D> pixels =
        ScriptRuntime::New<QuarnEngine::Texture2D>(kSide, kSide, QuarnEngine::TextureFormat::RGB24, false);
    ::Texture2D& native = GetNativeOfScriptObject<::Texture2D>(pixels.Get());
    Keep(&native);
    pixels->ReadPixels(QuarnEngine::Rect{0.0f, 0.0f, float(kSide), float(kSide)}, 0, 0);
    QuarnEngine::RenderTexture::set_active(Ref<QuarnEngine::RenderTexture>());

    ImageReference image;
    ASSERT_TRUE(native.GetImageReference(0, 0, image));
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = image.data + y * image.rowPitch + x * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0})) << "row 0 is the bottom";
    EXPECT_EQ(at(kSide - 1, kSide / 2 - 1), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(0, kSide / 2), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(kSide - 1, kSide - 1), (std::vector<int>{0, 0, 255}));

    Ref<System::Array<uint8_t>> bytes = QuarnEngine::ImageConversion::EncodeToPNG(pixels);
    ASSERT_FALSE(bytes.IsNull());
    const DecodedPNG png = DecodePNG(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(std::vector<int>(png.rgb.begin(), png.rgb.begin() + 3), (std::vector<int>{0, 0, 255}))
        << "the file's first row is the top";
    EXPECT_EQ(std::vector<int>(png.rgb.end() - 3, png.rgb.end()), (std::vector<int>{255, 0, 0}));
}
class ThumbnailGLESTest : public ReadPixelsGLESTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        ReadPixelsGLESTest::SetUp();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        m_SavedPhases = GetRenderLoopPhases();
        InstallRenderLoopFunctions();
        InstallMaterialPassApplication(true);
        m_Installed = true;
    }
    void TearDown() override
    {
        if (m_Installed)
        {
            InstallMaterialPassApplication(false);
            GetRenderLoopPhases() = m_SavedPhases;
        }
        // The shaders' programs belong to the device: they go before it.
        for (int32_t id : m_Made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        ReadPixelsGLESTest::TearDown();
        if (m_Installed)
            EndGlslProgramTests();
    }
    // A shader of the data builder's table, as the player reads it.
    Shader& LoadBuiltin(const char* resourceName)
    {
        return BuiltinShaderReadBack::ReadBackBuiltinShader(BuiltinShaderReadBack::FindBuiltinSource(resourceName),
                                                            nullptr, m_Made);
    }
    // A quad from (minX, minY) to (maxX, maxY) at z 0 of one vertex colour, below parent.
    void MakeQuad(Ref<QuarnEngine::GameObject> parent, Material& material, float minX, float minY, float maxX, float maxY,
                  QuarnEngine::Color colour)
    {
        Ref<QuarnEngine::GameObject> drawn = Make("quad", parent);
        Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        auto corners = System::Array<QuarnEngine::Vector3>::New(4);
        (*corners)[0] = QuarnEngine::Vector3{minX, minY, 0.0f};
        (*corners)[1] = QuarnEngine::Vector3{maxX, minY, 0.0f};
        (*corners)[2] = QuarnEngine::Vector3{maxX, maxY, 0.0f};
        (*corners)[3] = QuarnEngine::Vector3{minX, maxY, 0.0f};
        auto colours = System::Array<QuarnEngine::Color>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            (*colours)[i] = colour;
        auto triangles = System::Array<int32_t>::New(6);
        const int32_t order[6] = {0, 2, 1, 0, 3, 2};
        for (int32_t i = 0; i < 6; ++i)
            (*triangles)[i] = order[i];
        mesh->set_vertices(corners);
        mesh->set_colors(colours);
        mesh->SetTriangles(triangles, 0);
        mesh->RecalculateBounds();
        drawn->AddComponent<QuarnEngine::MeshFilter>()->set_sharedMesh(mesh);
        drawn->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(WrapperOf<QuarnEngine::Material>(&material));
    }

    RenderLoopPhases m_SavedPhases;
    std::vector<int32_t> m_Made;
    bool m_Installed = false;
    FileSystemTestSupport::TemporaryFolder m_Folder;
};

TEST_F(ThumbnailGLESTest, TwoColouredObjectsAppearAtTheirPixelsOnBlack)
{
    // The camera renders through an intermediate target, copied into its own by the blit shader.
    LoadBuiltin("Internal-Blit.shader");
    Material* material = Material::CreateMaterial("Unlit", &LoadBuiltin("Unlit-VertexColor.shader"));
    m_Made.push_back(material->GetInstanceID());
    material->SetColor(FastPropertyName::ToID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Ref<QuarnEngine::GameObject> root = Make("level");
    MakeQuad(root, *material, 0.0f, 0.0f, 4.0f, 4.0f, QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    MakeQuad(root, *material, 6.0f, 0.0f, 10.0f, 4.0f, QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    const std::string path = m_Folder / "level.png";
    RunFrame();
    Brenvik::LevelThumbnail::RenderThumbnail(System::String::FromUtf8(path), root);

    // 12 x 6 units with the margin, from (-1, -1): five pixels a unit, the top row first.
    const DecodedPNG png = DecodePNG(ReadBytes(path));
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 60);
    ASSERT_EQ(png.height, 30);
    auto at = [&](float worldX, float worldY) {
        const int32_t x = static_cast<int32_t>((worldX + 1.0f) * 5.0f);
        const int32_t row = 30 - 1 - static_cast<int32_t>((worldY + 1.0f) * 5.0f);
        const uint8_t* p = png.rgb.data() + (static_cast<size_t>(row) * 60 + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(2.0f, 2.0f), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(0.5f, 3.5f), (std::vector<int>{255, 0, 0})) << "near the red quad's top left";
    EXPECT_EQ(at(8.0f, 2.0f), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(at(5.0f, 2.0f), (std::vector<int>{0, 0, 0})) << "between them";
    EXPECT_EQ(at(2.0f, 4.6f), (std::vector<int>{0, 0, 0})) << "above them, in the margin";
}
} // namespace LevelThumbnailGLESTests
} // namespace GameTests
