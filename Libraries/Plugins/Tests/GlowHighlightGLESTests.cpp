// The glow highlighting through the engine on the OpenGL ES device over Mesa's context: a camera with
// the glow effect renders a sprite quad into a render texture, which is read back. With the quad
// highlighted, glow of the highlight's colour lies in a ring just outside the quad and nowhere beyond the
// blur's reach, and the quad itself keeps its own colour; with the highlight off, or with the effect
// disabled, the frame equals the frame of the camera without the effect. A chain of two effects draws
// the later one's glow over the earlier one's, in its list's order.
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
using OstrevanPlugins::GlowEffectChain;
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
            ::Shader& shader = m_Drawing.Load(source);
            if (ScriptMapper* registry = GetScriptMapper())
                registry->AddShader(shader);
        }
        MakeScene();
    }
    void TearDown() override
    {
        if (m_Effect)
            QuarnEngine::Object::DestroyImmediate(m_Effect);
        for (const Ref<QuarnEngine::MonoBehaviour>& behaviour : m_Behaviours)
            if (static_cast<bool>(behaviour))
                QuarnEngine::Object::DestroyImmediate(behaviour);
        for (const Ref<QuarnEngine::GameObject>& object : m_Objects)
            if (static_cast<bool>(object))
                QuarnEngine::Object::DestroyImmediate(object);
        SetCameraImageFilterLookup(nullptr);
        if (m_GLES != nullptr)
            m_Managers.Destroy();
        ScriptGLESFixture::TearDown();
    }

    // A sprite quad in one flat colour, one unit square about the origin, on the layer; and an
    // orthographic camera clearing to black onto a target of its own.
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
        m_Sprite = QuarnEngine::Sprite::Create(texture, QuarnEngine::Rect{0, 0, 32, 32}, QuarnEngine::Vector2{0.5f, 0.5f},
                                               32.0f);
        ASSERT_FALSE(m_Sprite.IsNull());
        Keep(&GetNativeOfScriptObject<::Sprite>(m_Sprite.Get()));
        ::Shader& shader = LoadProgramShader("Test/Sprite", ScriptAPIFixtures::kSpriteShaderSource, true);
        m_SpriteMaterial = ScriptRuntime::New<QuarnEngine::Material>(WrapperOf<QuarnEngine::Shader>(&shader));
        Keep(&GetNativeOfScriptObject<::Material>(m_SpriteMaterial.Get()));
        m_Quad = MakeQuad("Quad", 0);
        m_Eye = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Camera"));
        m_Camera = MakeCamera(m_Eye, m_Target);
    }

    Ref<QuarnEngine::GameObject> MakeQuad(const char* name, int32_t layer)
    {
        Ref<QuarnEngine::GameObject> quad = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        quad->set_layer(layer);
        const Ref<QuarnEngine::SpriteRenderer> renderer = quad->AddComponent<QuarnEngine::SpriteRenderer>();
        GetNativeOfScriptObject<::SpriteRenderer>(renderer.Get()).SetSprite(&GetNativeOfScriptObject<::Sprite>(m_Sprite.Get()));
        renderer->set_sharedMaterial(m_SpriteMaterial);
        m_Objects.push_back(quad);
        return quad;
    }

    Ref<QuarnEngine::Camera> MakeCamera(const Ref<QuarnEngine::GameObject>& eye, Ref<QuarnEngine::RenderTexture>& target)
    {
        target = ScriptRuntime::New<QuarnEngine::RenderTexture>(kSide, kSide, 24);
        Keep(&GetNativeOfScriptObject<::RenderTexture>(target.Get()));
        eye->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, -10.0f});
        const Ref<QuarnEngine::Camera> camera = eye->AddComponent<QuarnEngine::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(2.0f);
        camera->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(QuarnEngine::Color{0.0f, 0.0f, 0.0f, 1.0f});
        ::Camera& native = GetNativeOfScriptObject<::Camera>(camera.Get());
        native.SetAllowHDR(false);
        native.SetAllowMSAA(false);
        camera->set_targetTexture(target);
        m_Objects.push_back(eye);
        return camera;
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
    Ref<QuarnEngine::Sprite> m_Sprite;
    Ref<QuarnEngine::Material> m_SpriteMaterial;
    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
    Ref<QuarnEngine::GameObject> m_Quad;
    Ref<QuarnEngine::GameObject> m_Eye;
    Ref<QuarnEngine::Camera> m_Camera;
    Ref<QuarnEngine::RenderTexture> m_Target;
    Ref<PresetGlowCameraEffect> m_Effect;
    // Destroyed before the objects, the effects before their cameras.
    std::vector<Ref<QuarnEngine::MonoBehaviour>> m_Behaviours;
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

// Two cameras at one place, each with its own effect: the first sees only a quad highlighted cyan, the
// second only a quad at the same place highlighted yellow, so the two effects' glows are rings of the
// same shape in two colours. The first camera's chain composites both over its image in the chain's
// order, each later effect's glow over the image the earlier ones left: where both glow the later
// colour lies on top. Each pixel is predicted from the frames of a chain holding one effect alone.
TEST_F(GlowHighlightGLES, AChainCompositesItsEffectsInListOrderTheLaterGlowOverTheEarlier)
{
    constexpr int32_t kCyanLayer = 8;
    constexpr int32_t kYellowLayer = 9;
    const QuarnEngine::Color cyan{0.0f, 1.0f, 1.0f, 1.0f};
    m_Quad->set_layer(kCyanLayer);
    m_Camera->set_cullingMask(1 << kCyanLayer);
    const Ref<QuarnEngine::GameObject> yellowQuad = MakeQuad("Yellow Quad", kYellowLayer);
    Ref<QuarnEngine::RenderTexture> secondTarget;
    const Ref<QuarnEngine::Camera> second =
        MakeCamera(ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Second Camera")), secondTarget);
    second->set_cullingMask(1 << kYellowLayer);
    const Image plain = Render();

    const Ref<PresetGlowCameraEffect> cyanEffect = m_Eye->AddComponent<PresetGlowCameraEffect>();
    const Ref<PresetGlowCameraEffect> yellowEffect = second->get_gameObject()->AddComponent<PresetGlowCameraEffect>();
    const Ref<GlowEffectChain> chain = m_Eye->AddComponent<GlowEffectChain>();
    m_Behaviours = {chain, cyanEffect, yellowEffect};
    ASSERT_TRUE(cyanEffect->get_enabled() && yellowEffect->get_enabled());
    m_Quad->AddComponent<GlowHighlight>()->ShowHighlight(cyan);
    yellowQuad->AddComponent<GlowHighlight>()->ShowHighlight(kYellow);
    cyanEffect->set_chain(chain);
    yellowEffect->set_chain(chain);
    // The second camera fills its highlight buffer first; the caches learn in the first frame which
    // glow camera sees them, the second draws them.
    const auto frame = [&] {
        for (int i = 0; i < 2; ++i)
        {
            second->Render();
            Render();
        }
        return Render();
    };
    const Image cyanThenYellow = frame();
    // A disabled effect leaves the chain; enabled again, it joins at the end.
    cyanEffect->set_enabled(false);
    const Image yellowAlone = frame();
    cyanEffect->set_enabled(true);
    const Image yellowThenCyan = frame();
    yellowEffect->set_enabled(false);
    const Image cyanAlone = frame();

    // Outside the quad the image is black: one glow alone gives its alpha in a channel of its own.
    const auto over = [](int image, int glowColour, int alpha) {
        return (image * (255 - alpha) + glowColour * alpha + 127) / 255;
    };
    int32_t off = 0, bothGlow = 0, changedQuad = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            if (DistanceOutside(x, y) == 0)
            {
                for (const Image* frameSeen : {&cyanThenYellow, &yellowThenCyan})
                    changedQuad += std::equal(At(plain, x, y), At(plain, x, y) + 3, At(*frameSeen, x, y)) ? 0 : 1;
                continue;
            }
            const int c = At(cyanAlone, x, y)[2];
            const int yl = At(yellowAlone, x, y)[0];
            bothGlow += c > 50 && yl > 50 ? 1 : 0;
            struct Expected
            {
                const Image* seen;
                int r, g, b;
            };
            // The first composite over black, the second over the first's result.
            const Expected cases[] = {
                {&cyanThenYellow, over(0, 255, yl), over(over(0, 255, c), 255, yl), over(over(0, 255, c), 0, yl)},
                {&yellowThenCyan, over(over(0, 255, yl), 0, c), over(over(0, 255, yl), 255, c), over(0, 255, c)},
            };
            for (const Expected& expected : cases)
            {
                const uint8_t* pixel = At(*expected.seen, x, y);
                off += std::abs(pixel[0] - expected.r) > 2 || std::abs(pixel[1] - expected.g) > 2 ||
                               std::abs(pixel[2] - expected.b) > 2
                           ? 1
                           : 0;
            }
        }
    EXPECT_GT(bothGlow, 200) << "the two rings overlap";
    EXPECT_EQ(off, 0) << "pixels off the later-over-earlier composite";
    EXPECT_EQ(changedQuad, 0) << "the glows are cut away inside the quad";
    // Just outside the quad's left edge both glow strongly: the later colour wins.
    const uint8_t* cyanUnder = At(cyanThenYellow, kQuadFirst - 1, 64);
    const uint8_t* yellowUnder = At(yellowThenCyan, kQuadFirst - 1, 64);
    EXPECT_GT(int(cyanUnder[0]), int(cyanUnder[2]) + 10) << "yellow over cyan";
    EXPECT_GT(int(yellowUnder[2]), int(yellowUnder[0]) + 10) << "cyan over yellow";
}
} // namespace GlowHighlightGLESTests
