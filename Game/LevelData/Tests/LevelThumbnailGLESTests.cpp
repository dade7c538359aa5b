// Read-back on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe): a render texture
// cleared to one colour in its bottom half and another in its top half, read by Texture2D.ReadPixels,
// holds the bottom colour in its first rows, and its PNG shows the top colour first; a level of two
// vertex-coloured meshes drawn with the unlit vertex-colour shader gives a thumbnail with each colour
// at its object's pixels and the black background between them.
#include "Game/LevelData/LevelThumbnail.h"
#include "Game/Tests/GLESSceneFixture.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "ScriptAPI/Core/ImageConversion.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Texture2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace LevelThumbnailGLESTests
{
using ReadPixelsGLESTest = GLESSceneFixture;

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
using ThumbnailGLESTest = GLESDrawingFixture;

TEST_F(ThumbnailGLESTest, TwoColouredObjectsAppearAtTheirPixelsOnBlack)
{
    // The camera renders through an intermediate target, copied into its own by the blit shader.
    LoadBuiltin("Internal-Blit.shader");
    Material* material = Material::CreateMaterial("Unlit", &LoadBuiltin("Unlit-VertexColor.shader"));
    m_Drawing.made.push_back(material->GetInstanceID());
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
