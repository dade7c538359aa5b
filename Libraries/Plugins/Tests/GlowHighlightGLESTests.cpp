// The glow highlighting through the engine on the OpenGL ES device over Mesa's context: a camera with
// the glow effect renders a sprite quad into a render texture, which is read back. With the quad
// highlighted, glow of the highlight's colour lies in a ring just outside the quad and nowhere beyond the
// blur's reach, and the quad itself keeps its own colour; with the highlight off, or with the effect
// disabled, the frame equals the frame of the camera without the effect.
#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Export/Tests/ScriptGLESFixture.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/PlayerDataBuilder/PluginShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace GlowHighlightGLESTests
{
namespace
{
using OstrevanPlugins::GlowHighlight;
using OstrevanPlugins::PresetGlowCameraEffect;
using ScriptRuntime::Ref;

constexpr int32_t kSide = 128;
// An orthographic size of 2 over 128 pixels: 32 pixels a unit. The quad is one unit square about the
// centre: pixels 48 to 79 on both axes.
constexpr int32_t kQuadFirst = 48;
constexpr int32_t kQuadLast = 79;
// The default preset blurs a quarter-size copy twice, 1.15 and 1.4 of its texels out, each tap read
// bilinearly: no glow reaches further than (1.15 + 1.4 + 1 + 1) quarter texels, about 18 pixels.
constexpr int32_t kBlurReach = 20;
constexpr uint8_t kQuadColour[3] = {51, 102, 204};
const QuarnEngine::Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};

// RGBA8, bottom row first.
using Image = std::vector<uint8_t>;

const uint8_t* At(const Image& frame, int32_t x, int32_t y)
{
    return frame.data() + (static_cast<size_t>(y) * kSide + x) * 4;
}

// How far the pixel lies outside the quad, in pixels along the nearer axis (0 on or inside it).
int32_t DistanceOutside(int32_t x, int32_t y)
{
    const int32_t dx = std::max({kQuadFirst - x, x - kQuadLast, 0});
    const int32_t dy = std::max({kQuadFirst - y, y - kQuadLast, 0});
    return std::max(dx, dy);
}

class GlowHighlightGLES : public ScriptAPIFixtures::ScriptGLESFixture
{
protected:
    void SetUp() override
    {
        ScriptGLESFixture::SetUp();
        if (m_GLES == nullptr || HasFatalFailure() || IsSkipped())
            return;
        m_Managers.Create(1.0 / 60.0);
        // The lookup the engine's graphics start-up installs: behaviours with OnRenderImage join the camera.
        SetCameraImageFilterLookup(&FindCameraImageFilters);
        // The glow's shaders as the player reads them from the default resources, found by name.
        LoadBuiltin("Internal-Blit.shader");
        for (const BuiltinShaderSource& source : PluginShaderSources())
        {
            ::Shader& shader = BuiltinShaderReadBack::ReadBackBuiltinShader(source, nullptr, m_Made);
            if (ScriptMapper* registry = GetScriptMapper())
                registry->AddShader(shader);
        }
        MakeScene();
    }
    void TearDown() override
    {
        if (m_Effect)
            QuarnEngine::Object::DestroyImmediate(m_Effect);
        for (const Ref<QuarnEngine::GameObject>& object : {m_Eye, m_Quad})
            if (static_cast<bool>(object))
                QuarnEngine::Object::DestroyImmediate(object);
        SetCameraImageFilterLookup(nullptr);
        if (m_GLES != nullptr)
            m_Managers.Destroy();
        ScriptGLESFixture::TearDown();
    }

    // A sprite quad in one flat colour and an orthographic camera clearing to black onto a target.
    void MakeScene()
    {
        const Ref<QuarnEngine::Texture2D> texture =
            ScriptRuntime::New<QuarnEngine::Texture2D>(32, 32, QuarnEngine::TextureFormat::RGBA32, false);
        Keep(&GetNativeOfScriptObject<::Texture2D>(texture.Get()));
        auto colours = System::Array<QuarnEngine::Color32>::New(32 * 32);
        for (int32_t i = 0; i < 32 * 32; ++i)
            (*colours)[i] = QuarnEngine::Color32{kQuadColour[0], kQuadColour[1], kQuadColour[2], 255};
        texture->SetPixels32(colours, 0);
        texture->Apply();
        const Ref<QuarnEngine::Sprite> sprite = QuarnEngine::Sprite::Create(
            texture, QuarnEngine::Rect{0, 0, 32, 32}, QuarnEngine::Vector2{0.5f, 0.5f}, 32.0f);
        ASSERT_FALSE(sprite.IsNull());
        Keep(&GetNativeOfScriptObject<::Sprite>(sprite.Get()));
        ::Shader& shader = LoadProgramShader("Test/Sprite", ScriptAPIFixtures::kSpriteShaderSource, true);
        const Ref<QuarnEngine::Material> material =
            ScriptRuntime::New<QuarnEngine::Material>(WrapperOf<QuarnEngine::Shader>(&shader));
        Keep(&GetNativeOfScriptObject<::Material>(material.Get()));

        m_Quad = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Quad"));
        const Ref<QuarnEngine::SpriteRenderer> renderer = m_Quad->AddComponent<QuarnEngine::SpriteRenderer>();
        GetNativeOfScriptObject<::SpriteRenderer>(renderer.Get()).SetSprite(&GetNativeOfScriptObject<::Sprite>(sprite.Get()));
        renderer->set_sharedMaterial(material);

        m_Target = ScriptRuntime::New<QuarnEngine::RenderTexture>(kSide, kSide, 24);
        Keep(&GetNativeOfScriptObject<::RenderTexture>(m_Target.Get()));
        m_Eye = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Camera"));
        m_Eye->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, -10.0f});
        m_Camera = m_Eye->AddComponent<QuarnEngine::Camera>();
        m_Camera->set_orthographic(true);
        m_Camera->set_orthographicSize(2.0f);
        m_Camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
        m_Camera->set_backgroundColor(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
        ::Camera& native = GetNativeOfScriptObject<::Camera>(m_Camera.Get());
        native.SetAllowHDR(false);
        native.SetAllowMSAA(false);
        m_Camera->set_targetTexture(m_Target);
    }

    // The camera renders one frame into its target, which is read back.
    Image Render()
    {
        m_Camera->Render();
        EXPECT_TRUE(m_GLES->GetApi().CheckErrors("glow frame", __FILE__, __LINE__));
        return ReadBack(m_Target, kSide, kSide);
    }

    LoopTestManagers m_Managers;
    FakeLoopClock m_Clock;
    Ref<QuarnEngine::GameObject> m_Quad;
    Ref<QuarnEngine::GameObject> m_Eye;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<QuarnEngine::RenderTexture> m_Target;
    Ref<PresetGlowCameraEffect> m_Effect;
};
} // namespace

TEST_F(GlowHighlightGLES, AHighlightedQuadGlowsInARingWithinTheBlursReachAndOffTheFrameIsThePlainOne)
{
    const Image plain = Render();
    ASSERT_EQ(std::vector<uint8_t>(At(plain, 64, 64), At(plain, 64, 64) + 3),
              std::vector<uint8_t>(kQuadColour, kQuadColour + 3))
        << "the quad drawn";

    m_Effect = m_Eye->AddComponent<PresetGlowCameraEffect>();
    ASSERT_TRUE(m_Effect->get_enabled()) << "the device runs every glow shader";
    const Ref<GlowHighlight> glow = m_Quad->AddComponent<GlowHighlight>();
    EXPECT_EQ(Render(), plain) << "an effect with nothing highlighted leaves the frame as it is";

    glow->ShowHighlight(kYellow);
    // The quad's cache learns in the first frame that the glow camera sees it; the second draws it.
    Render();
    const Image lit = Render();
    int32_t beyond = 0, changedQuad = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            const uint8_t* pixel = At(lit, x, y);
            const int32_t distance = DistanceOutside(x, y);
            if (distance == 0)
                changedQuad += std::equal(pixel, pixel + 3, At(plain, x, y)) ? 0 : 1;
            else if (distance > kBlurReach)
                beyond += pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0 ? 1 : 0;
        }
    EXPECT_EQ(changedQuad, 0) << "the glow is cut away inside the quad's outline";
    EXPECT_EQ(beyond, 0) << "no glow beyond the blur's reach";
    // Along the middle of each side, the pixels just outside the edge glow yellow: red and green alike,
    // no blue.
    struct Probe
    {
        int32_t x, y;
    };
    for (const Probe probe : {Probe{kQuadFirst - 2, 64}, Probe{kQuadLast + 2, 64}, Probe{64, kQuadFirst - 2},
                              Probe{64, kQuadLast + 2}})
    {
        SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.y);
        const uint8_t* pixel = At(lit, probe.x, probe.y);
        EXPECT_GT(pixel[0], 40) << "glow " << int(pixel[0]) << ", " << int(pixel[1]) << ", " << int(pixel[2]);
        EXPECT_LE(std::abs(int(pixel[0]) - int(pixel[1])), 2);
        EXPECT_EQ(pixel[2], 0);
    }

    glow->HideHighlight();
    EXPECT_EQ(Render(), plain) << "the highlight off: the frame without the glow";
    m_Effect->set_enabled(false);
    EXPECT_EQ(Render(), plain) << "the effect off";
}
} // namespace GlowHighlightGLESTests
