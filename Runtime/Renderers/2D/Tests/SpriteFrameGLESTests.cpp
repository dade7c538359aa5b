// Real frames of sprite renderers on the OpenGL ES device through Mesa's llvmpipe: 200 sprites cut
// from the test sheet in simple, sliced and tiled modes with tints and flips, culled, prepared and
// drawn as sprite runs with a test program that shows each fragment's tint times its texture
// coordinate, read back at 256 x 256. Drawn batched and unbatched the frames are equal byte for byte
// and the batched one takes far fewer draws; a flipped sprite's pixels mirror the unflipped one's; the
// batching cases' draw, vertex and triangle counts read from the device's statistics; secondary
// textures reach the program under their names, deformed vertices move what is drawn, a tight
// sprite draws its outline, not its rectangle, and a sprite bound to an atlas draws the atlas texture's
// rectangle, pixel for pixel as a sprite made over that rectangle.
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Renderers/2D/Tests/SpriteShapeTestSupport.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cstdlib>
#include <vector>

namespace SpriteFrameGLESTestsLocal
{
// Target, viewport, camera screen size and read-back all use this one value. Fixed pixel positions
// in the tests depend on it: with the orthographic camera 256 pixels show 8 units, so a unit is 32
// pixels and x = -2 lands on pixel 128 - 64 = 64.
constexpr int32_t kSpriteFrameSize = 256;

// The vertex stage both test programs share: the tint and the first texture coordinate passed on.
#define SPRITE_FRAME_VERTEX_STAGE                                                                                      \
    "#version 300 es\n"                                                                                              \
    "#ifdef VERTEX\n"                                                                                                \
    "uniform highp mat4 quarn_ObjectToWorld;\n"                                                                      \
    "uniform highp mat4 quarn_MatrixVP;\n"                                                                           \
    "in highp vec4 _glesVertex;\n"                                                                                   \
    "in mediump vec4 _glesColor;\n"                                                                                  \
    "in highp vec2 _glesMultiTexCoord0;\n"                                                                           \
    "out mediump vec4 vColor;\n"                                                                                     \
    "out highp vec2 vUV;\n"                                                                                          \
    "void main() { vColor = _glesColor; vUV = _glesMultiTexCoord0;\n"                                                \
    "  gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"                                      \
    "#endif\n"

// Blue is 1 - 0.5 * u, so for u from 0 to 1 it stays at 0.5 or more before the tint. Even the
// fragment at texture coordinate (0, 0) is not black, and DrawnPixels can take any non-black pixel
// as covered. No texture is sampled, so texel values and alpha have no effect on these frames.
constexpr const char* kSpriteProgram = SPRITE_FRAME_VERTEX_STAGE
    "#ifdef FRAGMENT\n"
    "in mediump vec4 vColor;\n"
    "in highp vec2 vUV;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = vColor * vec4(vUV.x, vUV.y, 1.0 - 0.5 * vUV.x, 1.0); }\n"
    "#endif\n";

// Each fragment: the secondary texture "_SecondTex" times the tint.
constexpr const char* kSecondaryProgram = SPRITE_FRAME_VERTEX_STAGE
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _SecondTex;\n"
    "in mediump vec4 vColor;\n"
    "in highp vec2 vUV;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = vColor * texture(_SecondTex, vUV); }\n"
    "#endif\n";
// Each fragment: the sprite's own texture "_MainTex".
constexpr const char* kMainTextureProgram = SPRITE_FRAME_VERTEX_STAGE
    "#ifdef FRAGMENT\n"
    "uniform lowp sampler2D _MainTex;\n"
    "in mediump vec4 vColor;\n"
    "in highp vec2 vUV;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, vUV); }\n"
    "#endif\n";
#undef SPRITE_FRAME_VERTEX_STAGE

// The device reaches the sheets nodes apply (their renderer's sheet, their property block) through this.
const ShaderPropertyLookup* SheetLookup(const ShaderPropertySheet& sheet)
{
    // The sheet itself is the lookup, returned as its base type, so the pointer is valid just as
    // long as the sheet is.
    return &sheet;
}

Vector2f SpriteFrameScreen()
{
    // A square screen makes a unit as wide as it is high in pixels. It has to agree with the
    // viewport that Frame sets, or sprites would be stretched away from the positions the tests
    // read.
    return Vector2f(float(kSpriteFrameSize), float(kSpriteFrameSize));
}

// Owns what its Make helpers create and swaps several process-wide settings for the length of a
// test: the current device, the camera's screen size source and the property sheet lookup. Tests
// build a scene with the helpers, call Frame once or more and compare the returned pixels.
class SpriteFrameTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        SetShaderPropertySheetLookup(&SheetLookup);
        GLESDeviceTest::SetUp();
        CreateJobQueue("SpriteFrame", "SpriteFrameWorker", 3);
        // Read before the fixture's device is made current, since TearDown needs the old one to
        // put back.
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(device);
        m_PreviousScreen = SetCameraScreenSizeSource(&SpriteFrameScreen);
        m_Program = &m_Programs.Make(kSpriteProgram, "SpriteFrame");
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs. That
        // is why the pointers set further down start as null and TearDown tests them before
        // destroying.
        ASSERT_TRUE(m_Program->IsSupported());
        m_Params = &m_Programs.Params();
        m_Material = Object::Produce<Material>();
        m_Material->Reset();
        m_Sheet = Object::Produce<Texture2D>();
        m_Sheet->Reset();
        // The texels are never filled in: the programs drawn with this sheet do not sample it. Its
        // size still matters, because it sets the texture coordinates: a 32-pixel rectangle from
        // the left edge spans u from 0 to 0.5.
        ASSERT_TRUE(m_Sheet->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
        m_Previous = GetSpriteDrawSettings();
    }
    void TearDown() override
    {
        SetSpriteDrawSettings(m_Previous);
        // Users go before what they use: renderers first, then the sprites they show, then the
        // textures the sprites were cut from and the material. In another order a living object
        // would refer to a destroyed one.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        for (Sprite* sprite : m_Sprites)
            DestroySingleObject(sprite);
        m_Sprites.clear();
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        m_Textures.clear();
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        if (m_Sheet != nullptr)
            DestroySingleObject(m_Sheet);
        if (device != nullptr)
        {
            // Outstanding geometry jobs are run before the dynamic buffers are released, so no job
            // is left to write into a buffer that is gone. Buffers and programs both need the
            // device, so they go before it is replaced and torn down.
            ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
            ReleaseAllDynamicBuffers(*device);
            m_Programs.DestroyAll(*device);
        }
        ReleaseGeometryJobTasks();
        DestroyJobQueue();
        SetCameraScreenSizeSource(m_PreviousScreen);
        // The previous device is put back before the base class tears down, so the global no
        // longer names the fixture's device by then.
        SetGfxDevice(m_PreviousDevice);
        GLESDeviceTest::TearDown();
        SetShaderPropertySheetLookup(nullptr);
        EndGlslProgramTests();
    }

    // A null texture stands for the fixture's sheet. The size in units is the rectangle divided by
    // pixelsPerUnit: 32 pixels at 16 make 2 units, at 128 a quarter of a unit. The fixture keeps
    // the sprite and destroys it in TearDown, so callers must not.
    Sprite& MakeSheetSprite(const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit, const Vector4f& border,
                            const SpriteCreationOptions& options = {}, Texture2D* texture = nullptr,
                            SpriteMeshType type = SpriteMeshType::FullRect)
    {
        Sprite* sprite = Object::Produce<Sprite>();
        sprite->Reset();
        sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        sprite->Initialize(texture != nullptr ? texture : m_Sheet, rect, pivot, pixelsPerUnit, 0, type, border, options);
        m_Sprites.push_back(sprite);
        return *sprite;
    }
    // The new object goes to the end of m_Objects. A test that destroys one early must also take
    // it off the list, and can use pop_back only while it is still the last one made.
    SpriteRenderer& MakeSpriteObject(Sprite& sprite, const Vector3f& position)
    {
        static const char* const kComponents[] = {"Transform", "SpriteRenderer", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Sprite", kComponents);
        m_Objects.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(position);
        SpriteRenderer& renderer = *gameObject.QueryComponent<SpriteRenderer>();
        renderer.SetMaterial(m_Material, 0);
        renderer.SetSprite(&sprite);
        return renderer;
    }
    // The transform is left as created. The camera's object shares m_Objects with the sprites'
    // objects, so tests make it before any sprite they mean to pop off the end.
    Camera& MakeCamera()
    {
        static const char* const kComponents[] = {"Transform", "Camera", nullptr};
        GameObject& gameObject = CreateActiveGameObjectWithComponents("Camera", kComponents);
        m_Objects.push_back(&gameObject);
        return *gameObject.QueryComponent<Camera>();
    }

    // One frame of every visible sprite as one run of sprite nodes; the pixels, bottom row first.
    std::vector<uint8_t> Frame(Camera& camera, bool batching, uint32_t* draws = nullptr,
                               GlslGpuProgramGLES* program = nullptr, const GpuProgramParams* params = nullptr)
    {
        // Only batching differs from the default settings, and the settings go to the draw as an
        // argument, so one call of Frame does not affect the next.
        SpriteDrawSettings settings;
        settings.batching = batching;
        device->InvalidateState();
        Target(MakeColor(kSpriteFrameSize, kSpriteFrameSize, 8), MakeDepth(kSpriteFrameSize, kSpriteFrameSize));
        device->SetViewport(RectInt{0, 0, kSpriteFrameSize, kSpriteFrameSize});
        DepthStateDesc depth;
        // With depth neither written nor tested, sprites at the same distance cannot hide one
        // another by rounding; what is drawn later simply lands on top.
        depth.depthWrite = false;
        depth.depthFunc = CompareFunction::Always;
        device->SetDepthState(device->CreateDepthState(depth));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off; // a flipped sprite's triangles wind the other way
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc()));
        // The clear is black with alpha 1. Coverage is therefore judged from red, green and blue
        // alone, and alpha says nothing about whether a sprite was drawn.
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        CullResults results;
        camera.Cull(results);
        RenderNodeQueue queue(kMemRenderer);
        PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes, queue);
        device->SetProjectionMatrix(camera.GetProjectionMatrix());
        device->SetViewMatrix(camera.GetWorldToCameraMatrix());
        ShaderPropertyTestSheet none;
        // Program and parameters are replaced separately, but belong together: a caller passing
        // its own program should pass that program's parameters too, as the tests here do.
        BindGlslTestProgram(*device, program != nullptr ? program : m_Program, params != nullptr ? params : m_Params, none);
        // The draw takes a list of node indices. Listing 0 to count - 1 hands over the whole queue
        // in its own order as a single run, with no sorting in between.
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
            indices.push_back(i);
        // Another test's renderer left in the scene would reach the sprite draw as a sprite node.
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
            if (queue.GetNode(i).renderer->GetRendererType() != RendererType::SpriteRenderer)
            {
                // A fatal assertion cannot be used in a function that returns a value, so the
                // failure is recorded and an empty frame returned. DrawnPixels counts 0 for it.
                ADD_FAILURE() << "a " << GetRendererTypeName(queue.GetNode(i).renderer->GetRendererType())
                              << " is in the scene";
                queue.Clear();
                return {};
            }
        m_NodeCount = indices.size();
        // The device's counter keeps adding up, so the frame's own draws are the difference taken
        // around the sprite draw alone.
        const uint32_t before = device->GetStats().drawCalls;
        // These are the three inputs that the shared vertex stage declares. A program that reads
        // another attribute would need its bit added here.
        const uint32_t channels = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color) |
                                  ChannelBit(VertexAttribute::UV0);
        DrawSpriteNodesWithSettings(*device, queue, indices.data(), static_cast<uint32_t>(indices.size()), channels,
                                    settings);
        if (draws != nullptr)
            *draws = device->GetStats().drawCalls - before;
        EXPECT_TRUE(device->GetApi().CheckErrors("sprite frame", __FILE__, __LINE__));
        std::vector<uint8_t> pixels = Read(0, 0, kSpriteFrameSize, kSpriteFrameSize);
        // Emptying the queue and ending the dynamic geometry frame come after the read-back, and
        // leave Frame ready to be called again in the same test.
        queue.Clear();
        EndDynamicGeometryFrame(*device);
        return pixels;
    }
    // A solid, point-filtered 4 x 4 texture on the device.
    Texture2D& MakeSolidTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        // Recorded before the texture is initialised, so TearDown destroys it even if that fails.
        m_Textures.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
        texture->SetFilterMode(kTexFilterNearest);
        uint8_t* pixels = texture->GetTextureDataForWrite()->GetImageData(0, 0);
        for (int i = 0; i < 16; ++i)
        {
            pixels[i * 4 + 0] = r;
            pixels[i * 4 + 1] = g;
            pixels[i * 4 + 2] = b;
            pixels[i * 4 + 3] = 255;
        }
        texture->UploadTexture();
        return *texture;
    }
    // An orthographic camera at the origin looking along +Z, 8 units (256 pixels) high.
    Camera& MakeOrthographicCamera()
    {
        Camera& camera = MakeCamera();
        camera.SetOrthographic(true);
        // The size is half the height: 4 gives 8 units over 256 pixels, which is 32 pixels a unit.
        camera.SetOrthographicSize(4.0f);
        return camera;
    }
    static std::vector<int> PixelAt(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        // Needs a full frame of 256 * 256 * 4 bytes and coordinates from 0 to 255, with y counted
        // from the bottom. Pixel (64, 128) starts at byte (128 * 256 + 64) * 4 = 131328. Alpha is
        // left out, and the result holds int so that a failure prints numbers rather than
        // characters.
        const size_t at = (static_cast<size_t>(y) * kSpriteFrameSize + x) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    static size_t DrawnPixels(const std::vector<uint8_t>& pixels)
    {
        size_t count = 0;
        // Adding 3 on the left, instead of subtracting it from the size, keeps the unsigned
        // comparison right for an empty frame.
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            count += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0 ? 1 : 0;
        return count;
    }

    GlslTestPrograms m_Programs;
    GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParams* m_Params = nullptr;
    Material* m_Material = nullptr;
    Texture2D* m_Sheet = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Sprite*> m_Sprites;
    std::vector<Texture2D*> m_Textures;
    GfxDevice* m_PreviousDevice = nullptr;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
    SpriteDrawSettings m_Previous;
    // Nodes in the latest frame's queue, which lets a test tell a culled sprite from one that was
    // drawn wrongly.
    size_t m_NodeCount = 0;
};
} // namespace SpriteFrameGLESTestsLocal
using namespace SpriteFrameGLESTestsLocal;

TEST_F(SpriteFrameTest, TwoHundredSpritesDrawTheSameFrameBatchedAndUnbatched)
{
    Camera& camera = MakeCamera(); // at the origin, looking along +Z
    Sprite& simple = MakeSheetSprite(Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 128, Vector4f(0, 0, 0, 0));
    // The 8-pixel border is 0.0625 units at this scale. Both borders together take 0.125 units, so
    // the smallest size set below, 0.4 x 0.3, still leaves room for a centre part.
    Sprite& bordered = MakeSheetSprite(Rectf(32, 32, 32, 32), Vector2f(0.5f, 0.5f), 128, Vector4f(8, 8, 8, 8));
    for (int i = 0; i < 200; ++i)
    {
        // Twenty columns by ten rows at a pitch of 0.5 units, centred on the view. Sprite 57 is in
        // column 17, row 2, at (3.75, -1.25). The largest sprite is 0.4 x 0.36, so neighbours
        // never overlap.
        const int column = i % 20;
        const int row = i / 20;
        const Vector3f position(-4.75f + 0.5f * column, -2.25f + 0.5f * row, 10.0f);
        SpriteRenderer& renderer = MakeSpriteObject(i % 3 == 0 ? simple : bordered, position);
        if (i % 3 == 1)
            renderer.SetDrawMode(SpriteDrawMode::Sliced);
        if (i % 3 == 2)
        {
            renderer.SetDrawMode(SpriteDrawMode::Tiled);
            // Tiled sprites alternate between the two tile modes by the parity of i: 2 is
            // adaptive, 5 is continuous.
            renderer.SetSpriteTileMode(i % 2 == 0 ? SpriteTileMode::Adaptive : SpriteTileMode::Continuous);
        }
        if (i % 3 != 0)
            renderer.SetSize(Vector2f(0.4f, 0.3f + 0.01f * (i % 7)));
        // Red runs from 0.3 to 0.93, green from 1 down to 0.36 and blue from 0.5 to 0.85, so no
        // tint is clamped or makes a sprite black. The cycles of 10, 9 and 8 differ, so adjacent
        // sprites differ in colour and a tint given to the wrong one in a batch would change the
        // frame.
        renderer.SetColor(ColorRGBAf(0.3f + 0.07f * (i % 10), 1.0f - 0.08f * (i % 9), 0.5f + 0.05f * (i % 8), 1.0f));
        // The flip cycles of 4 and 5 share no factor with the mode cycle of 3, so each mode meets
        // each combination of flips. Sprites 17, 37 and 57, for example, are flipped both ways and
        // are tiled, sliced and simple.
        renderer.SetFlipX(i % 4 == 1);
        renderer.SetFlipY(i % 5 == 2);
    }
    uint32_t batchedDraws = 0;
    uint32_t unbatchedDraws = 0;
    const std::vector<uint8_t> batched = Frame(camera, true, &batchedDraws);
    EXPECT_EQ(m_NodeCount, 200u) << "every sprite is visible";
    const std::vector<uint8_t> unbatched = Frame(camera, false, &unbatchedDraws);
    EXPECT_EQ(unbatchedDraws, 200u) << "one draw a sprite";
    EXPECT_LE(batchedDraws, 2u);
    EXPECT_GE(batchedDraws, 1u);
    // Two black frames would be equal as well, so the comparison below means something only if
    // enough pixels were covered.
    EXPECT_GT(DrawnPixels(batched), 8000u) << "something was drawn";
    EXPECT_TRUE(batched == unbatched) << "the two read-backs are equal byte for byte";
}

TEST_F(SpriteFrameTest, AFlippedSpritesPixelsMirrorTheUnflippedOnes)
{
    Camera& camera = MakeCamera();
    Sprite& sprite = MakeSheetSprite(Rectf(0, 32, 32, 32), Vector2f(0.5f, 0.5f), 16, Vector4f(4, 4, 4, 4));
    for (SpriteDrawMode mode : {SpriteDrawMode::Simple, SpriteDrawMode::Tiled})
    {
        SCOPED_TRACE(mode == SpriteDrawMode::Simple ? "simple" : "tiled");
        // The pivot is the sprite's middle and it sits on the camera's axis, so mirroring the
        // sprite is the same as mirroring the whole screen. Off the axis the pixel comparison
        // below would not hold.
        SpriteRenderer& renderer = MakeSpriteObject(sprite, Vector3f(0, 0, 10)); // centred on the screen
        renderer.SetDrawMode(mode);
        renderer.SetSize(Vector2f(3, 2));
        renderer.SetColor(ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f));
        const std::vector<uint8_t> plain = Frame(camera, true);
        renderer.SetFlipX(true);
        const std::vector<uint8_t> flipped = Frame(camera, true);
        ASSERT_GT(DrawnPixels(plain), 1000u);
        EXPECT_EQ(DrawnPixels(plain), DrawnPixels(flipped));
        // Pixel x of one is pixel 255 - x of the other (interpolation may differ by a step).
        size_t mismatches = 0;
        for (int32_t y = 0; y < kSpriteFrameSize; ++y)
            for (int32_t x = 0; x < kSpriteFrameSize; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    // Both reads use the same row and colour component; only the column is
                    // mirrored. Pixel 100 of the plain frame is compared with pixel 155 of the
                    // flipped one.
                    const int a = plain[(static_cast<size_t>(y) * kSpriteFrameSize + x) * 4 + c];
                    const int b = flipped[(static_cast<size_t>(y) * kSpriteFrameSize + (kSpriteFrameSize - 1 - x)) * 4 + c];
                    mismatches += std::abs(a - b) > 2 ? 1 : 0;
                }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_FALSE(plain == flipped) << "the sprite is not symmetric, so flipping shows";
        // The next mode needs an empty scene, or this sprite would be drawn again beside the new
        // one. Its entry is dropped as well, because TearDown would otherwise destroy it a second
        // time.
        DestroyObjectHighLevel(&renderer.GetGameObject());
        m_Objects.pop_back();
    }
}

TEST_F(SpriteFrameTest, BatchDrawCountsComeFromTheDeviceStatistics)
{
    struct Node
    {
        uint32_t vertices;
        uint32_t indices;
        int32_t mask;
    };
    struct Case
    {
        const char* name;
        std::vector<Node> nodes;
        bool batching;
        uint32_t draws;
        // Batching changes only the number of draws. Vertices and triangles are the plain sums of
        // the nodes, so 301 + 4 vertices give 305 and (303 + 6) / 3 indices give 103 triangles.
        uint32_t vertices;  // summed over the draws
        uint32_t triangles;
    };
    // The two cases with 301 vertices show that order matters: such a sprite does not start a
    // batch that a quad can join, yet it is taken into one that a quad has opened. In the mask
    // case the first quad draws alone and the two with mask 1 share the second draw.
    const Case cases[] = {
        {"two adjacent quads: one draw of 8 vertices and 12 indices", {{4, 6, 0}, {4, 6, 0}}, true, 1, 8, 4},
        {"a 301-vertex sprite alone, then a quad", {{301, 303, 0}, {4, 6, 0}}, true, 2, 305, 103},
        {"a 301-vertex sprite joining a batch", {{4, 6, 0}, {301, 303, 0}, {4, 6, 0}}, true, 1, 309, 105},
        {"mask interaction 1 next to 0 ends a batch", {{4, 6, 0}, {4, 6, 1}, {4, 6, 1}}, true, 2, 12, 6},
        {"batching off: one draw a sprite", {{4, 6, 0}, {4, 6, 0}, {4, 6, 0}}, false, 3, 12, 6},
    };
    ShaderPropertyTestSheet none;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderNodeQueue queue(kMemRenderer);
        queue.GetNodeArray().resize_initialized(c.nodes.size());
        std::vector<uint32_t> indices;
        for (size_t i = 0; i < c.nodes.size(); ++i)
        {
            // Nodes are filled in by hand, without scene, camera or culling, so the counts depend
            // only on mesh sizes, masks and the batching setting.
            RenderNode& node = queue.GetNode(i);
            node.localToWorld.SetIdentity();
            SetupSpriteRenderNode(queue.GetDataCursor(), node, MakeSpriteTestMesh(c.nodes[i].vertices, c.nodes[i].indices),
                                  ColorRGBAf(1, 1, 1, 1), false, false, c.nodes[i].mask);
            indices.push_back(static_cast<uint32_t>(i));
        }
        device->InvalidateState();
        // Nothing is read back from this target, so it is small and has no depth; the statistics
        // are the whole result.
        Target(MakeColor(64, 64, 8), nullptr);
        BindGlslTestProgram(*device, m_Program, m_Params, none);
        SpriteDrawSettings settings;
        settings.batching = c.batching;
        // Held by value, so the counters that move during the draw leave this starting point
        // alone.
        const GfxDeviceStats before = device->GetStats();
        DrawSpriteNodesWithSettings(*device, queue, indices.data(), static_cast<uint32_t>(indices.size()), 0, settings);
        const GfxDeviceStats& after = device->GetStats();
        EXPECT_EQ(after.drawCalls - before.drawCalls, c.draws);
        EXPECT_EQ(after.vertices - before.vertices, c.vertices);
        EXPECT_EQ(after.triangles - before.triangles, c.triangles);
        queue.Clear();
        EndDynamicGeometryFrame(*device);
    }
}

TEST_F(SpriteFrameTest, SecondaryTexturesReachTheProgramAndDeformedVerticesMoveWhatIsDrawn)
{
    GlslGpuProgramGLES& program = m_Programs.Make(kSecondaryProgram, "SpriteSecondary");
    ASSERT_TRUE(program.IsSupported());
    // SetUp made the first program, so this test's program is the second and its parameters have
    // index 1.
    const GpuProgramParams& params = m_Programs.Params(1);
    Camera& camera = MakeOrthographicCamera();
    // Two sprites of the sheet, each with its own "_SecondTex": 2 x 2 units, 64 x 64 pixels on screen.
    auto spriteWith = [&](Texture2D& secondTexture) -> Sprite& {
        // The options only point to this local list. It lives until the lambda returns, and by
        // then MakeSheetSprite has finished initialising the sprite with it.
        const dynamic_array<SecondarySpriteTexture> secondary = MakeSecondaryTextures({{"_SecondTex", &secondTexture}});
        SpriteCreationOptions options;
        options.secondaryTextures = &secondary;
        return MakeSheetSprite(Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 16, Vector4f(0, 0, 0, 0), options);
    };
    Sprite& red = spriteWith(MakeSolidTexture(255, 0, 0));
    Sprite& green = spriteWith(MakeSolidTexture(0, 255, 0));
    MakeSpriteObject(red, Vector3f(-2, 0, 10));
    SpriteRenderer& squashed = MakeSpriteObject(green, Vector3f(2, 0, 10));
    // The green sprite's quad, squashed to half its height.
    const Vector3f half[4] = {{-1, 0.5f, 0}, {1, 0.5f, 0}, {-1, -0.5f, 0}, {1, -0.5f, 0}};
    // The corners are given as top left, top right, bottom left, bottom right. The sprite's own
    // quad reaches from -1 to 1 both ways, so only y changes here.
    ASSERT_TRUE(squashed.SetDeformedVertices(half, 4));

    uint32_t batchedDraws = 0;
    uint32_t unbatchedDraws = 0;
    const std::vector<uint8_t> batched = Frame(camera, true, &batchedDraws, &program, &params);
    const std::vector<uint8_t> unbatched = Frame(camera, false, &unbatchedDraws, &program, &params);
    EXPECT_EQ(batchedDraws, 2u) << "different secondary textures never share a batch";
    EXPECT_EQ(unbatchedDraws, 2u);
    EXPECT_TRUE(batched == unbatched) << "the two read-backs are equal byte for byte";
    // Screen centre 128; 32 pixels a unit.
    EXPECT_EQ(PixelAt(batched, 64, 128), (std::vector<int>{255, 0, 0})) << "the red sprite's centre";
    EXPECT_EQ(PixelAt(batched, 192, 128), (std::vector<int>{0, 255, 0})) << "the green sprite's centre";
    // One unit up from the centre is row 128 + 32 = 160, half a unit is row 144. Row 155 is thus
    // inside the red sprite and above the squashed one, while row 140 is still inside both.
    EXPECT_EQ(PixelAt(batched, 64, 155), (std::vector<int>{255, 0, 0})) << "the red one reaches 1 unit up";
    EXPECT_EQ(PixelAt(batched, 192, 155), (std::vector<int>{0, 0, 0})) << "the squashed one only half a unit";
    EXPECT_EQ(PixelAt(batched, 192, 140), (std::vector<int>{0, 255, 0}));
    size_t redPixels = 0;
    size_t greenPixels = 0;
    for (size_t i = 0; i + 3 < batched.size(); i += 4)
    {
        redPixels += batched[i] > 200 && batched[i + 1] < 50 ? 1 : 0;
        greenPixels += batched[i + 1] > 200 && batched[i] < 50 ? 1 : 0;
    }
    // The red sprite covers about 64 x 64 = 4096 pixels and the squashed one about 64 x 32 = 2048.
    // The tolerance of 5% of the red count, some 205 pixels, allows for edge pixels.
    EXPECT_NEAR(static_cast<double>(greenPixels), redPixels / 2.0, redPixels * 0.05);
}

TEST_F(SpriteFrameTest, ATightSpriteDrawsItsOutlineAndNotItsRectangle)
{
    // A 64 x 64 texture opaque in a disc of radius 20 about its centre.
    Texture2D* disc = Object::Produce<Texture2D>();
    disc->Reset();
    m_Textures.push_back(disc);
    ASSERT_TRUE(disc->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
    FillSpriteTestAlpha(*disc, InSpriteTestDisc);
    disc->UploadTexture();
    Camera& camera = MakeOrthographicCamera();
    // 64 pixels at 16 a unit: 4 units, 128 pixels on screen, over pixels 64..191.
    Sprite& tight = MakeSheetSprite(Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 16, Vector4f(0, 0, 0, 0), {}, disc,
                                    SpriteMeshType::Tight);
    // A rectangle needs only 4 vertices, so a larger count shows that an outline was built before
    // the pixels are judged.
    ASSERT_GT(ReadSpriteMesh(tight.GetRenderData().GetSharedData()).size(), 4u);
    SpriteRenderer& renderer = MakeSpriteObject(tight, Vector3f(0, 0, 10));
    const std::vector<uint8_t> drawn = Frame(camera, true);
    // The program ignores the texture's alpha, so a black pixel means that no triangle covers it,
    // not that a transparent texel was drawn there.
    EXPECT_NE(PixelAt(drawn, 128, 128), (std::vector<int>{0, 0, 0})) << "the disc's centre";
    EXPECT_NE(PixelAt(drawn, 128, 128 + 36), (std::vector<int>{0, 0, 0})) << "inside the disc (radius 40 on screen)";
    // Each point is 4 pixels inside a corner of the 64..191 square, so a full rectangle would
    // cover it. It is also about 85 pixels from the centre, far beyond the disc's 40, so an
    // outline somewhat looser than the disc still passes.
    for (const auto& [x, y] : {std::pair{68, 68}, std::pair{187, 68}, std::pair{68, 187}, std::pair{187, 187}})
        EXPECT_EQ(PixelAt(drawn, x, y), (std::vector<int>{0, 0, 0})) << "the rectangle's corner " << x << ", " << y;
    // The same rectangle as a full-rectangle sprite covers the corners.
    DestroyObjectHighLevel(&renderer.GetGameObject());
    m_Objects.pop_back();
    // The mesh type is left at its default, the full rectangle; rectangle, pivot, scale and
    // texture are the same as for the tight sprite, so the mesh alone accounts for the difference.
    Sprite& full = MakeSheetSprite(Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 16, Vector4f(0, 0, 0, 0), {}, disc);
    MakeSpriteObject(full, Vector3f(0, 0, 10));
    const std::vector<uint8_t> quad = Frame(camera, true);
    EXPECT_NE(PixelAt(quad, 68, 68), (std::vector<int>{0, 0, 0}));
    EXPECT_GT(DrawnPixels(quad), DrawnPixels(drawn));
}

TEST_F(SpriteFrameTest, ASpriteBoundToAnAtlasDrawsTheAtlasRectangleAsASpriteMadeOverIt)
{
    GlslGpuProgramGLES& program = m_Programs.Make(kMainTextureProgram, "SpriteMainTexture");
    ASSERT_TRUE(program.IsSupported());
    const GpuProgramParams& params = m_Programs.Params(1);
    // The atlas: a point-filtered 64 x 64 texture whose 16 x 16 cells each have their own colour.
    Texture2D* atlasTexture = Object::Produce<Texture2D>();
    atlasTexture->Reset();
    m_Textures.push_back(atlasTexture);
    ASSERT_TRUE(atlasTexture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
    atlasTexture->SetFilterMode(kTexFilterNearest);
    uint8_t* texels = atlasTexture->GetTextureDataForWrite()->GetImageData(0, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* texel = texels + (y * 64 + x) * 4;
            // Red tells the column of a cell and green its row, in steps of 60 from 40 to 220, so
            // all 16 cells differ and none is black. Any shift of the drawn rectangle by a cell
            // changes the colours.
            texel[0] = static_cast<uint8_t>(40 + (x / 16) * 60);
            texel[1] = static_cast<uint8_t>(40 + (y / 16) * 60);
            texel[2] = static_cast<uint8_t>(((x / 16 + y / 16) % 2) * 200);
            texel[3] = 255;
        }
    atlasTexture->UploadTexture();
    Camera& camera = MakeOrthographicCamera();
    // Covers columns 2 and 3 and rows 1 and 2 of the cells, so four colours show, and an error in
    // either axis is visible.
    const Rectf packedRect(32, 16, 32, 32);
    // 32 pixels at 16 a unit: 2 x 2 units, 64 x 64 pixels on screen.
    Sprite& direct = MakeSheetSprite(packedRect, Vector2f(0.5f, 0.5f), 16, Vector4f(0, 0, 0, 0), {}, atlasTexture);
    // The packed sprite was cut from a texture of its own, at the rectangle's size.
    Sprite& packed = MakeSheetSprite(Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 16, Vector4f(0, 0, 0, 0));
    // The key is given to the sprite before AddRenderData files an entry for it and BindToAtlas
    // looks to the atlas. Sprite and atlas also carry the same tag.
    std::pair<GUID, int64_t> key;
    key.first.data[1] = 0x5EED;
    key.second = 42;
    packed.SetRenderDataKey(key);
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.emplace_back("frame");
    packed.SetAtlasTags(tags);
    SpriteAtlas* atlas = Object::Produce<SpriteAtlas>();
    atlas->Reset();
    atlas->SetTag("frame");
    SpriteAtlasData entry;
    entry.texture = atlasTexture;
    entry.textureRect = packedRect;
    entry.textureRectOffset = Vector2f(0, 0);
    entry.atlasRectOffset = Vector2f(packedRect.x, packedRect.y);
    // Taken from the directly made sprite, so both map their vertices to the same atlas texels,
    // and the frames can be expected to match exactly rather than nearly.
    entry.uvTransform = direct.GetRenderData().uvTransform;
    entry.downscaleMultiplier = 1.0f;
    entry.settingsRaw = SpriteSettings::kPacked | SpriteSettings::kPackingModeRectangle;
    atlas->AddRenderData(packed, entry);
    packed.BindToAtlas(atlas->GetInstanceID());
    // Checked before drawing: an unbound sprite would still show the fixture's sheet, and the
    // frame comparison would fail without saying why.
    ASSERT_EQ(packed.GetRenderData().GetTexture(), atlasTexture);

    SpriteRenderer& bound = MakeSpriteObject(packed, Vector3f(0, 0, 10));
    const std::vector<uint8_t> atlasFrame = Frame(camera, true, nullptr, &program, &params);
    // Both sprites stand at the same place, so the bound one has to leave the scene before the
    // direct one is drawn, or the second frame would hold both.
    DestroyObjectHighLevel(&bound.GetGameObject());
    m_Objects.pop_back();
    MakeSpriteObject(direct, Vector3f(0, 0, 10));
    const std::vector<uint8_t> directFrame = Frame(camera, true, nullptr, &program, &params);
    // The atlas is in none of the fixture's lists, so the test destroys it itself, once both
    // frames have been read.
    DestroySingleObject(atlas);
    EXPECT_TRUE(atlasFrame == directFrame) << "the two read-backs are equal byte for byte";
    // Screen pixels 96..159 show texels 32..63 across and 16..47 up, two screen pixels a texel.
    EXPECT_EQ(PixelAt(atlasFrame, 100, 100), (std::vector<int>{160, 100, 200})) << "texel (34, 18)";
    // Pixel 156 is 60 past the sprite's edge at 96, which is 30 texels: 32 + 30 = 62 across and 16
    // + 30 = 46 up. That is column 3, row 2, so red is 40 + 180, green 40 + 120, and blue 200
    // because 3 + 2 is odd.
    EXPECT_EQ(PixelAt(atlasFrame, 156, 156), (std::vector<int>{220, 160, 200})) << "texel (62, 46)";
    EXPECT_EQ(PixelAt(atlasFrame, 64, 64), (std::vector<int>{0, 0, 0})) << "outside the sprite";
}
