// The sprite image: what its setters store and mark, its layout sizes and native size in canvas units,
// the alpha hit test, the meshes of its four types and the list of images waiting for their sprite's
// atlas; the sprite swap of the selectable controls that target an image; what images, buttons and the
// event system store (a copy is made through the serializer).
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteAtlas.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/Selectable.h"
#include "ScriptAPI/UI/VertexHelper.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ImageTests
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::VertexHelper;
using ScriptRuntime::Ref;
using ScriptCanvas = QuarnEngine::Canvas;
using ScriptSprite = QuarnEngine::Sprite;
using ScriptTexture = QuarnEngine::Texture2D;
using FillMethod = Image::FillMethod;
using Type = Image::Type;

// Builds images on a fresh canvas for each test and compares their layout sizes, hit tests, meshes
// and stored fields with worked numbers. MakeImage and MakeSprite supply the objects, and Populate
// and Vertex read back the mesh an image generates, without going through a canvas rebuild.
// Objects under the root die with it; what lives outside that tree has to be listed in m_Made,
// which TearDown works through. The atlas event and the list of waiting images are static, so they
// are reset both before and after a test.
class ImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The result is dropped: the call is made so that the registry exists before a test sends
        // its first canvas pass.
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        // The event is static and could still hold the handler of an earlier test. It is cleared
        // together with the tracking, so the first image that waits for an atlas starts from an
        // empty list and an empty event.
        QuarnEngine::Q2D::SpriteAtlasManager::atlasRegistered = nullptr;
        Image::ResetTracking();
        m_Root = Node("Canvas", nullptr, Vector2{1000, 1000});
        m_Canvas = m_Root->AddComponent<ScriptCanvas>();
    }
    void TearDown() override
    {
        // Takes the canvas and the images below it along, before the sprites and textures in
        // m_Made that those images show.
        QuarnEngine::Object::DestroyImmediate(m_Root);
        // One more canvas pass after the tree is gone, so that a rebuild still queued by this test
        // is worked off here and not in the next test.
        ScriptCanvas::SendWillRenderCanvases();
        QuarnEngine::Q2D::SpriteAtlasManager::atlasRegistered = nullptr;
        Image::ResetTracking();
        // Sprites, textures, images without a canvas and instantiated copies. The list itself is
        // not cleared, since googletest makes a new fixture object for each test.
        for (const Ref<QuarnEngine::Object>& made : m_Made)
            if (made)
                QuarnEngine::Object::DestroyImmediate(made);
        ScriptAPIFixture::TearDown();
    }

public:
    Ref<QuarnEngine::GameObject> Node(const char* name, const Ref<QuarnEngine::GameObject>& parent, Vector2 size)
    {
        ::Transform* parentTransform = parent ? static_cast<::Transform*>(parent->get_transform()->GetCachedPtr()) : nullptr;
        // The object is made natively below the parent's transform, or as a root when the parent
        // is null, and then handed on as its script wrapper. The cast on the next line relies on
        // it having a RectTransform.
        Ref<QuarnEngine::GameObject> object = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject(name, parentTransform, true));
        Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
        // With the pivot in the lower left corner the local rectangle runs from (0, 0) to the
        // size. The mesh tests can therefore expect plain numbers, such as a right edge at 100 for
        // a width of 100.
        rect->set_pivot(Vector2{0, 0});
        rect->set_sizeDelta(size);
        return object;
    }
    // An image of the size under the canvas (or under nothing), its rectangle from (0, 0).
    Ref<Image> MakeImage(Vector2 size, bool underCanvas = true)
    {
        Ref<QuarnEngine::GameObject> object = Node("Image", underCanvas ? m_Root : Ref<QuarnEngine::GameObject>(), size);
        // The renderer goes on before the image, so it is already there when the image wakes.
        object->AddComponent<QuarnEngine::CanvasRenderer>();
        // A loose image is not part of the root's tree and would outlive the test unless it is
        // listed here. One under the canvas is destroyed with the root.
        if (!underCanvas)
            m_Made.push_back(Ref<QuarnEngine::Object>(object.Get()));
        return object->AddComponent<Image>();
    }
    // A full-texture sprite of the size with the border (left, bottom, right, top) at 100 pixels per unit.
    Ref<ScriptSprite> MakeSprite(Vector2 size, Vector4 border = Vector4::get_zero(),
                                 QuarnEngine::TextureWrapMode wrap = QuarnEngine::TextureWrapMode::Repeat, float perUnit = 100.0f)
    {
        // The texture takes the size cut to whole pixels while the sprite's rectangle below keeps
        // the floats, so callers pass whole numbers.
        Ref<ScriptTexture> texture = ScriptRuntime::New<ScriptTexture>(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y),
                                                                       QuarnEngine::TextureFormat::RGBA32, false);
        // The wrap mode decides how a borderless tiled image is built: Repeat allows one quad with
        // coordinates beyond 1, Clamp needs one quad for each tile.
        texture->set_wrapMode(wrap);
        m_Made.push_back(Ref<QuarnEngine::Object>(texture.Get()));
        // At the default of 100 pixels per unit the sprite matches the canvas's initial reference
        // value, so one sprite pixel is one canvas unit and a border of 8 pixels is 8 units wide.
        Ref<ScriptSprite> sprite = ScriptSprite::Create(texture, Rect{0, 0, size.x, size.y}, Vector2{0.5f, 0.5f}, perUnit, 0,
                                                        QuarnEngine::SpriteMeshType::FullRect, border);
        m_Made.push_back(Ref<QuarnEngine::Object>(sprite.Get()));
        return sprite;
    }
    // The image's mesh as its rebuild makes it.
    static Ref<VertexHelper> Populate(const Ref<Image>& image)
    {
        // Gives access to a protected member: a derived class may form the pointer through its own
        // name, and the pointer's type still belongs to Image, so it can be called on an image
        // that is not a Hook.
        struct Hook : Image
        {
            static void Run(Image& target, const Ref<VertexHelper>& vh)
            {
                // The written-out signature also picks the overload that fills a VertexHelper.
                void (Image::*populate)(Ref<VertexHelper>) = &Hook::OnPopulateMesh;
                (target.*populate)(vh);
            }
        };
        Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
        Hook::Run(*image, vh);
        return vh;
    }
    // Reads one vertex of the mesh. Quads take four vertices in a row; in those checked below,
    // offset 0 is the lower left corner, 2 the upper right and 3 the lower right, so vertex 10 is
    // the upper right of the third quad.
    static QuarnEngine::UIVertex Vertex(const Ref<VertexHelper>& vh, int32_t i)
    {
        QuarnEngine::UIVertex v{};
        vh->PopulateUIVertex(v, i);
        return v;
    }

    // Parent of the images made under the canvas, and the one object whose destruction removes
    // them all.
    Ref<QuarnEngine::GameObject> m_Root;
    // Kept so that a test can change the reference pixels per unit that the images divide by.
    Ref<ScriptCanvas> m_Canvas;
    // Objects outside the root's tree that TearDown has to destroy itself.
    std::vector<Ref<QuarnEngine::Object>> m_Made;
};

// Setters clamp and reset what the image's drawing needs; loading repairs stored fill settings.
TEST_F(ImageTest, SettersAndLoadingKeepTheFillSettingsInRange)
{
    // The amount is clamped to 0..1, so 1.7 becomes 1 and -0.2 becomes 0. The multiplier has a
    // floor of 0.01 instead and so cannot become 0.
    Ref<Image> image = MakeImage(Vector2{100, 100});
    image->set_fillAmount(1.7f);
    EXPECT_EQ(image->get_fillAmount(), 1.0f);
    image->set_fillAmount(-0.2f);
    EXPECT_EQ(image->get_fillAmount(), 0.0f);
    image->set_pixelsPerUnitMultiplier(0.0f);
    EXPECT_FLOAT_EQ(image->get_pixelsPerUnitMultiplier(), 0.01f);

    // A new image already has the method Radial360. Setting it again is no change, so origin 2
    // survives; Radial90 is a change and puts the origin back to 0.
    image->set_fillOrigin(2);
    image->set_fillMethod(FillMethod::Radial360);
    EXPECT_EQ(image->get_fillOrigin(), 2) << "the current method keeps the origin";
    image->set_fillMethod(FillMethod::Radial90);
    EXPECT_EQ(image->get_fillOrigin(), 0) << "a new method starts from 0";

    // The origin is what the setter is given, and loaded is what is left of it after
    // OnAfterDeserialize.
    struct Case
    {
        FillMethod method;
        int32_t origin;
        int32_t loaded;
    };
    // Horizontal and Vertical fills have the origins 0 and 1, the radial ones 0 to 3. A value
    // outside is not moved to the nearest valid one but becomes 0: Horizontal with 2 loads as 0,
    // not 1, while Radial180 keeps its 3.
    const std::vector<Case> cases{{FillMethod::Horizontal, 2, 0}, {FillMethod::Vertical, 1, 1}, {FillMethod::Radial180, 3, 3},
                                  {FillMethod::Radial360, 4, 0},  {FillMethod::Radial90, -1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int32_t>(c.method) * 10 + c.origin);
        // The method has to come before the origin, because a change of method would reset the
        // origin under test to 0.
        image->set_fillMethod(c.method);
        image->set_fillOrigin(c.origin);
        EXPECT_EQ(image->get_fillOrigin(), c.origin) << "stored unchecked";
        // Called by hand in place of a load. This is where the range is checked; the setter has
        // just stored the value as given.
        image->OnAfterDeserialize();
        EXPECT_EQ(image->get_fillOrigin(), c.loaded);
    }
}

// A sprite of the same size on the same texture re-marks only the vertices; another size the layout too.
TEST_F(ImageTest, ASpriteSwapMarksOnlyWhatChanged)
{
    Ref<Image> image = MakeImage(Vector2{100, 100});
    Ref<ScriptSprite> first = MakeSprite(Vector2{32, 32});
    // A second sprite object on the first one's texture with an equal rectangle, so the swap
    // differs in the object alone.
    Ref<ScriptSprite> sameSize = ScriptSprite::Create(first->get_texture(), Rect{0, 0, 32, 32}, Vector2{0.5f, 0.5f}, 100.0f);
    m_Made.push_back(Ref<QuarnEngine::Object>(sameSize.Get()));
    Ref<ScriptSprite> otherSize = MakeSprite(Vector2{16, 32});
    image->set_sprite(first);
    // Works off what the first assignment marked. Otherwise the vertices would still be dirty from
    // it, and the check after the swap would prove nothing.
    ScriptCanvas::SendWillRenderCanvases();

    int32_t layouts = 0;
    int32_t materials = 0;
    // Registered after the first assignment, so both counters start at 0 for the swaps that
    // follow.
    image->RegisterDirtyLayoutCallback(System::Action<>::FromLambda([&layouts] { ++layouts; }));
    image->RegisterDirtyMaterialCallback(System::Action<>::FromLambda([&materials] { ++materials; }));
    image->set_sprite(sameSize);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(materials, 0);
    EXPECT_TRUE(image->IsVerticesDirty());
    // MakeSprite gives each sprite its own texture, so this swap changes the width from 32 to 16
    // and the texture as well: one layout mark and one material mark.
    image->set_sprite(otherSize);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(materials, 1) << "another texture";
    // The counters are running totals, so a layout count that stays at 1 means this call added
    // nothing.
    image->set_sprite(otherSize);
    EXPECT_EQ(layouts, 1) << "the same sprite changes nothing";
}

// Sizes in canvas units: sprite pixels over the canvas's reference pixels per unit (the last one seen,
// 100 at first, without a canvas); sliced and tiled images prefer their borders' size.
TEST_F(ImageTest, LayoutSizesAndNativeSizeFollowThePixelsPerUnit)
{
    Ref<Image> image = MakeImage(Vector2{10, 10});
    EXPECT_EQ(image->get_preferredWidth(), 0.0f) << "no sprite";
    // Without a sprite there is no size to take over, so the rectangle keeps its width of 10.
    image->SetNativeSize();
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta().x, 10.0f) << "no sprite changes nothing";

    // Four different border widths, so a mixed-up side would show in the sliced sizes: left 4 +
    // right 2 = 6 wide, bottom 3 + top 1 = 4 high.
    image->set_sprite(MakeSprite(Vector2{64, 32}, Vector4{4, 3, 2, 1}));
    // The sprite's 100 pixels per unit over the canvas's 100 give 1, so the sizes below equal the
    // sprite's pixels.
    EXPECT_FLOAT_EQ(image->get_pixelsPerUnit(), 1.0f);
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 64.0f);
    EXPECT_FLOAT_EQ(image->get_preferredHeight(), 32.0f);
    image->SetNativeSize();
    EXPECT_FLOAT_EQ(image->get_rectTransform()->get_sizeDelta().x, 64.0f);
    EXPECT_FLOAT_EQ(image->get_rectTransform()->get_sizeDelta().y, 32.0f);
    image->set_type(Type::Sliced);
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 6.0f);
    EXPECT_FLOAT_EQ(image->get_preferredHeight(), 4.0f);
    // Back to Simple, so that the next width comes from the whole sprite again and not from its
    // borders.
    image->set_type(Type::Simple);
    // The sprite's 100 over a reference of 50 make 2 pixels a unit, so 64 pixels become 32 units.
    // The image sees the change without being assigned its sprite again.
    m_Canvas->set_referencePixelsPerUnit(50.0f);
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 32.0f);

    // The canvas stands at 50 by now, but this image has never been under it and still divides by
    // the initial 100: 200 / 100 = 2. A value carried over from the other image would give 4.
    Ref<Image> loose = MakeImage(Vector2{10, 10}, false);
    loose->set_sprite(MakeSprite(Vector2{64, 32}, Vector4::get_zero(), QuarnEngine::TextureWrapMode::Repeat, 200.0f));
    EXPECT_FLOAT_EQ(loose->get_pixelsPerUnit(), 2.0f) << "divided by 100 without a canvas";
}

// The alpha threshold: 0 never reads the texture, above 1 nothing is hit, an unreadable texture logs
// its error and counts as a hit.
TEST_F(ImageTest, TheAlphaHitTestReadsOnlyWhenItMust)
{
    Ref<Image> image = MakeImage(Vector2{100, 100});
    Ref<ScriptSprite> sprite = MakeSprite(Vector2{32, 32});
    // The second argument gives up the readable copy of the pixels, so a hit test that does read
    // the texture fails and leaves a log entry. The log thus shows which of the calls below read
    // it.
    sprite->get_texture()->Apply(false, true);
    image->set_sprite(sprite);
    // Starts after the setup, so the entries counted below come from the hit tests.
    LogCapture capture;
    // A new image has the threshold 0, which accepts the point without looking at a pixel.
    EXPECT_TRUE(image->IsRaycastLocationValid(Vector2{10, 10}, nullptr));
    EXPECT_EQ(capture.GetEntries().size(), 0u) << "threshold 0 does not read";
    // No alpha reaches 1.5, so the answer is known without reading. The count of one entry at the
    // end covers this call too: it logged nothing.
    image->set_alphaHitTestMinimumThreshold(1.5f);
    EXPECT_FALSE(image->IsRaycastLocationValid(Vector2{10, 10}, nullptr));
    // A threshold between 0 and 1 depends on the pixel, so here the texture has to be read.
    image->set_alphaHitTestMinimumThreshold(0.5f);
    EXPECT_TRUE(image->IsRaycastLocationValid(Vector2{10, 10}, nullptr));
    // Fatal on failure, because the first entry is indexed right below.
    ASSERT_EQ(capture.GetEntries().size(), 1u);
    EXPECT_EQ(capture.GetEntries()[0].type, LogType::Error);
    EXPECT_EQ(capture.GetEntries()[0].instanceID, image->GetInstanceID());
}

// Each case draws one image and checks its mesh; positions are in the image's rectangle from (0, 0).
TEST_F(ImageTest, EachTypeGeneratesItsMesh)
{
    using Check = std::function<void(const Ref<VertexHelper>&)>;
    // One row of the table: how to make the image, how many vertices its mesh must have, and what
    // else to look at.
    struct Case
    {
        const char* name;
        // Takes the test as a parameter, so that the builders can reach the fixture's helpers
        // without capturing anything.
        std::function<Ref<Image>(ImageTest&)> build;
        int32_t vertices;
        // May be empty, as for the mesh without vertices, where there is nothing to read.
        Check check;
        // Null means that the message about too many tiles must not appear.
        const char* error;
    };
    // Makes a check for the upper right corner of the first quad. As the rectangle starts at (0,
    // 0), that corner is also the drawn size.
    auto corner = [](float x, float y) {
        // The values are captured by copy, since the check runs long after this outer lambda has
        // returned.
        return [x, y](const Ref<VertexHelper>& vh) {
            const Vector3 p = Vertex(vh, 2).position;
            EXPECT_FLOAT_EQ(p.x, x);
            EXPECT_FLOAT_EQ(p.y, y);
        };
    };
    const std::vector<Case> cases{
        {"a sliced sprite without border draws the simple quad, aspect not kept",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{50, 100}));
             image->set_type(Type::Sliced);
             // The aspect is asked for but has no effect here: a sprite half as wide as high would
             // shrink to 50, yet the corner stays at 100.
             image->set_preserveAspect(true);
             return image;
         },
         4, corner(100, 100), nullptr},
        {"a simple sprite keeping its aspect",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{50, 100}));
             // The sprite's aspect is 50 / 100 = 0.5, so at the full height of 100 the width
             // becomes 50. With the pivot at the lower left the quad still starts at 0.
             image->set_preserveAspect(true);
             return image;
         },
         4, corner(50, 100), nullptr},
        {"a sliced sprite without its centre: eight quads",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}, Vector4{8, 8, 8, 8}));
             image->set_type(Type::Sliced);
             // Borders on all sides make a grid of 3 x 3 quads. Without the middle one 8 are left,
             // with 8 x 4 = 32 vertices and 8 x 6 = 48 indices.
             image->set_fillCenter(false);
             return image;
         },
         32, [](const Ref<VertexHelper>& vh) { EXPECT_EQ(vh->get_currentIndexCount(), 48); }, nullptr},
        {"borders of 40 + 40 on a width of 60 shrink to 30 + 30",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{60, 100});
             // The borders need 80 units where 60 are available, so both are scaled by 60 / 80 =
             // 0.75. The sprite has no lower or upper border, yet all nine quads are emitted, flat
             // ones included, which makes 36 vertices.
             image->set_sprite(t.MakeSprite(Vector2{100, 100}, Vector4{40, 0, 40, 0}));
             image->set_type(Type::Sliced);
             return image;
         },
         36,
         [](const Ref<VertexHelper>& vh) {
             // A set drops repeated positions. The two shrunk borders meet at 30, so the middle
             // column has no width and three distinct x values remain instead of four.
             std::set<float> xs;
             for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
                 xs.insert(Vertex(vh, i).position.x);
             EXPECT_EQ(xs, (std::set<float>{0.0f, 30.0f, 60.0f}));
         },
         nullptr},
        {"a 10 x 10 tile over 2000 x 2000 units is limited to 127 x 127 tiles",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{2000, 2000});
             // Clamp rules out the single repeating quad, so each tile needs its own. 200 x 200
             // tiles would take 160000 vertices; 127 x 127 x 4 makes 64516.
             image->set_sprite(t.MakeSprite(Vector2{10, 10}, Vector4::get_zero(), QuarnEngine::TextureWrapMode::Clamp));
             image->set_type(Type::Tiled);
             return image;
         },
         127 * 127 * 4,
         [](const Ref<VertexHelper>& vh) {
             // The tiles are enlarged to cover the same area, 2000 / 127 or about 15.75 units each
             // instead of 10.
             EXPECT_NEAR(Vertex(vh, 2).position.x, 2000.0f / 127.0f, 1e-3f);
             // The second vertex from the end is the upper right corner of the last quad, so the
             // tiles still reach the far edge of the rectangle.
             EXPECT_NEAR(Vertex(vh, vh->get_currentVertCount() - 2).position.x, 2000.0f, 1e-2f);
         },
         "Too many sprite tiles on Image"},
        {"the last tile column cut to 40 %",
         [](ImageTest& t) {
             // 24 / 10 gives two whole tiles and a rest of 4 units, so three quads in one row and
             // 12 vertices. The last one covers 4 / 10 of a tile.
             Ref<Image> image = t.MakeImage(Vector2{24, 10});
             image->set_sprite(t.MakeSprite(Vector2{10, 10}, Vector4::get_zero(), QuarnEngine::TextureWrapMode::Clamp));
             image->set_type(Type::Tiled);
             return image;
         },
         12,
         [](const Ref<VertexHelper>& vh) {
             EXPECT_FLOAT_EQ(Vertex(vh, 10).position.x, 24.0f);
             // The texture coordinate is cut in the same proportion as the position. Left at 1, it
             // would squeeze the whole sprite into the narrow tile.
             EXPECT_NEAR(Vertex(vh, 10).uv0.x, 0.4f, 1e-5f);
             EXPECT_FLOAT_EQ(Vertex(vh, 6).uv0.x, 1.0f) << "whole tiles keep the whole range";
         },
         nullptr},
        {"a repeating borderless texture tiles in one quad",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{25, 10});
             // Made with the default wrap mode Repeat and no border, so one quad is enough. Its
             // right edge has the coordinate 25 / 10 = 2.5 and the sampler does the repeating.
             image->set_sprite(t.MakeSprite(Vector2{10, 10}));
             image->set_type(Type::Tiled);
             return image;
         },
         4, [](const Ref<VertexHelper>& vh) { EXPECT_FLOAT_EQ(Vertex(vh, 2).uv0.x, 2.5f); }, nullptr},
        {"a fill of 0.0009 draws nothing",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}));
             image->set_type(Type::Filled);
             // So small an amount counts as empty: no degenerate sliver is emitted but no vertices
             // at all.
             image->set_fillAmount(0.0009f);
             return image;
         },
         0, nullptr, nullptr},
        {"a horizontal fill of 0.25 from the right keeps the right quarter",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}));
             image->set_type(Type::Filled);
             image->set_fillMethod(FillMethod::Horizontal);
             // Origin 1 is the right end of a horizontal fill; the part cut away is therefore on
             // the left.
             image->set_fillOrigin(1);
             image->set_fillAmount(0.25f);
             return image;
         },
         4,
         [](const Ref<VertexHelper>& vh) {
             // The left edge moves to 1 - 0.25 = 0.75 of the width, and the texture coordinate
             // moves along, so the sprite is cropped and not squeezed.
             EXPECT_FLOAT_EQ(Vertex(vh, 0).position.x, 75.0f);
             EXPECT_FLOAT_EQ(Vertex(vh, 0).uv0.x, 0.75f);
             EXPECT_FLOAT_EQ(Vertex(vh, 2).position.x, 100.0f);
         },
         nullptr},
        {"a vertical fill of 0.5 from the top keeps the upper half",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}));
             image->set_type(Type::Filled);
             image->set_fillMethod(FillMethod::Vertical);
             // Origin 1 is the top end of a vertical fill.
             image->set_fillOrigin(1);
             image->set_fillAmount(0.5f);
             return image;
         },
         4,
         [](const Ref<VertexHelper>& vh) {
             // The lower edge moves up to half the height and the coordinate to 0.5, while the
             // upper edge keeps coordinate 1.
             EXPECT_FLOAT_EQ(Vertex(vh, 0).position.y, 50.0f);
             EXPECT_FLOAT_EQ(Vertex(vh, 0).uv0.y, 0.5f);
             EXPECT_FLOAT_EQ(Vertex(vh, 2).uv0.y, 1.0f);
         },
         nullptr},
        {"Radial90 at 0.9995 clockwise from corner 1 is drawn whole",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}));
             image->set_type(Type::Filled);
             image->set_fillMethod(FillMethod::Radial90);
             image->set_fillOrigin(1);
             // Together with the next case this shows that an almost full amount is treated by
             // direction and corner: here the cut is skipped and the lower right vertex stays at
             // exactly 0.
             image->set_fillAmount(0.9995f);
             return image;
         },
         4, [](const Ref<VertexHelper>& vh) { EXPECT_FLOAT_EQ(Vertex(vh, 3).position.y, 0.0f); }, nullptr},
        {"Radial90 at 0.9995 clockwise from corner 0 is cut by a sliver",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}));
             image->set_type(Type::Filled);
             image->set_fillMethod(FillMethod::Radial90);
             // No origin is set: the change of method has left it at 0, the lower left corner.
             image->set_fillAmount(0.9995f);
             return image;
         },
         4,
         [](const Ref<VertexHelper>& vh) {
             // The sweep leaves 1 - 0.9995 = 0.0005 of a right angle open above the bottom edge.
             // Over a width of 100 that lifts the lower right vertex by 100 x tan(0.0005 x pi /
             // 2), about 0.0785 units.
             EXPECT_NEAR(Vertex(vh, 3).position.y, 100.0f * std::tan(0.0005f * 1.5707964f), 1e-3f);
         },
         nullptr},
        {"Radial360 at 0.25 from the bottom, clockwise, draws the bottom-left quarter",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}));
             image->set_type(Type::Filled);
             // Method, origin and direction are a new image's own: Radial360, from the bottom,
             // clockwise. A quarter turn fills the lower left quarter completely, and the empty
             // quarters add no vertices, so one quad from 0 to 50 remains.
             image->set_fillAmount(0.25f);
             return image;
         },
         4,
         [](const Ref<VertexHelper>& vh) {
             EXPECT_FLOAT_EQ(Vertex(vh, 0).position.x, 0.0f);
             EXPECT_FLOAT_EQ(Vertex(vh, 0).position.y, 0.0f);
             EXPECT_FLOAT_EQ(Vertex(vh, 2).position.x, 50.0f);
             EXPECT_FLOAT_EQ(Vertex(vh, 2).position.y, 50.0f);
         },
         nullptr},
        {"a filled image at amount 1 draws its whole quad",
         [](ImageTest& t) {
             Ref<Image> image = t.MakeImage(Vector2{100, 100});
             image->set_sprite(t.MakeSprite(Vector2{32, 32}));
             image->set_type(Type::Filled);
             // The amount is left at a new image's value of 1. The radial method then has no
             // effect, and one quad comes out instead of one for each half.
             image->set_fillMethod(FillMethod::Radial180);
             return image;
         },
         4, corner(100, 100), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<Image> image = c.build(*this);
        // Begins after the image is built, so a message found below was logged while the mesh was
        // generated.
        LogCapture capture;
        Ref<VertexHelper> vh = Populate(image);
        // Fatal on failure, since the checks index vertices by number. It ends the whole test, so
        // later cases do not run after a mismatch.
        ASSERT_EQ(vh->get_currentVertCount(), c.vertices);
        if (c.check)
            c.check(vh);
        // Checks both directions: the expected message must be there, and in the other cases the
        // one about tiles must not. Other messages are not looked at.
        EXPECT_EQ(capture.HasEntryContaining(c.error ? c.error : "Too many sprite tiles"), c.error != nullptr);
        // Removes the image before the next case; its sprite and texture stay in m_Made until
        // TearDown.
        QuarnEngine::Object::DestroyImmediate(image->get_gameObject());
    }
}

// An image whose sprite has no texture waits in the class-wide list, once per enable or sprite change,
// until an atlas that can serve the sprite registers.
TEST_F(ImageTest, ImagesWithoutATextureWaitForTheirAtlas)
{
    ::Sprite* native = Object::Produce<::Sprite>();
    native->Reset();
    Keep(native);
    native->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // Initialized without a texture, which is the state that makes an image wait for an atlas.
    native->Initialize(nullptr, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, SpriteMeshType::FullRect, Vector4f(0, 0, 0, 0));
    std::pair<GUID, int64_t> key;
    key.first.data[0] = 0x1A6E;
    key.second = 7;
    // The key has to be in place before the atlas gets its render data for this sprite further
    // down.
    native->SetRenderDataKey(key);
    Ref<ScriptSprite> sprite = WrapperOf<ScriptSprite>(native);
    // The precondition of the whole test: with a texture the image would have no reason to wait.
    ASSERT_FALSE(static_cast<bool>(sprite->get_texture()));

    Ref<Image> image = MakeImage(Vector2{100, 100});
    image->set_sprite(sprite);
    // Counts the entries of this one image, so an image entered twice would show as 2.
    EXPECT_EQ(Image::TrackedCount(image), 1);
    EXPECT_TRUE(image->IsTracked());
    // Disabling takes the image off the list and enabling puts it back on once, so a disabled
    // image does not wait.
    image->set_enabled(false);
    EXPECT_EQ(Image::TrackedCount(image), 0);
    image->set_enabled(true);
    EXPECT_EQ(Image::TrackedCount(image), 1);

    ::SpriteAtlas* atlas = Object::Produce<::SpriteAtlas>();
    atlas->Reset();
    Keep(atlas);
    ::Texture2D* texture = Object::Produce<::Texture2D>();
    texture->Reset();
    Keep(texture);
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
    Ref<QuarnEngine::Q2D::SpriteAtlas> other = WrapperOf<QuarnEngine::Q2D::SpriteAtlas>(atlas);
    // Clears the dirty marks left by the assignment and the enabling, so the mark checked at the
    // end can only come from the atlas.
    ScriptCanvas::SendWillRenderCanvases();
    // The test attaches no handler itself: the event has one because a waiting image needs it. The
    // atlas is still empty, so the image goes on waiting.
    QuarnEngine::Q2D::SpriteAtlasManager::atlasRegistered->Invoke(other);
    EXPECT_EQ(Image::TrackedCount(image), 1) << "an atlas without the sprite";
    SpriteAtlasData data;
    data.texture = texture;
    data.textureRect = Rectf(0, 0, 32, 32);
    // From here on the atlas can serve the sprite, but the image learns of it only when the event
    // is raised again.
    atlas->AddRenderData(*native, data);
    // The same atlas as before, now with data for the sprite: the image finds its texture, leaves
    // the list and marks itself for a rebuild.
    QuarnEngine::Q2D::SpriteAtlasManager::atlasRegistered->Invoke(other);
    EXPECT_EQ(Image::TrackedCount(image), 0);
    EXPECT_TRUE(image->IsVerticesDirty()) << "rebuilt";
}
// A sprite-swap control shows its state's sprite as its image's override (none in the normal state,
// the image's own sprite again) and drops it when disabled; a target graphic that is no image swaps
// nothing.
TEST_F(ImageTest, ASpriteSwapControlOverridesItsImagesSpritePerState)
{
    using QuarnEngine::UI::Selectable;
    Ref<Image> image = MakeImage(Vector2{100, 100});
    // Equal in size but separate objects, so the pointer comparisons below tell them apart.
    Ref<ScriptSprite> own = MakeSprite(Vector2{8, 8});
    Ref<ScriptSprite> pressed = MakeSprite(Vector2{8, 8});
    Ref<ScriptSprite> highlighted = MakeSprite(Vector2{8, 8});
    image->set_sprite(own);
    // Added after the image, because the control looks for its target graphic on its own object as
    // it wakes.
    Ref<Selectable> control = image->get_gameObject()->AddComponent<Selectable>();
    EXPECT_EQ(control->get_targetGraphic().Get(), image.Get()) << "the object's graphic, found when it woke";
    EXPECT_EQ(control->get_image().Get(), image.Get());
    control->set_navigationMode(Selectable::NavigationMode::None);
    QuarnEngine::UI::SpriteState sprites{};
    sprites.m_PressedSprite = pressed;
    sprites.m_HighlightedSprite = highlighted;
    control->set_spriteState(sprites);
    control->set_transition(Selectable::Transition::SpriteSwap);
    Ref<QuarnEngine::UI::PointerEventData> left = ScriptRuntime::New<QuarnEngine::UI::PointerEventData>();
    control->OnPointerEnter(left);
    EXPECT_EQ(image->get_overrideSprite().Get(), highlighted.Get());
    // The pointer is still inside, so both states hold at once and the pressed sprite wins over
    // the highlighted one.
    control->OnPointerDown(left);
    EXPECT_EQ(image->get_overrideSprite().Get(), pressed.Get());
    // Both the release and the exit are needed for the normal state; after the release alone the
    // pointer would still be inside.
    control->OnPointerUp(left);
    control->OnPointerExit(left);
    // With no override set the getter answers with the image's own sprite, not with null.
    EXPECT_EQ(image->get_overrideSprite().Get(), own.Get()) << "normal: the image's own sprite";
    // Pressed again without a release, so that the control is disabled while its override is
    // showing.
    control->OnPointerDown(left);
    control->set_enabled(false);
    EXPECT_EQ(image->get_overrideSprite().Get(), own.Get()) << "disabled: the override dropped";
    EXPECT_EQ(control->get_animationTriggers()->get_pressedTrigger()->ToUtf8(), std::string("Pressed"));

    // The records compare by value.
    QuarnEngine::UI::SpriteState same = sprites;
    EXPECT_TRUE(same.Equals(sprites));
    // One differing field is enough to make the records unequal.
    same.m_DisabledSprite = own;
    EXPECT_FALSE(same.Equals(sprites));
}
// Instantiate copies a component's stored fields only, as a scene load reads them.
TEST_F(ImageTest, ACopyKeepsTheStoredFieldsOfImagesButtonsAndTheEventSystem)
{
    // The settings below are moved away from what a new image has, so that a field lost in the
    // copy shows up as its default.
    Ref<Image> image = MakeImage(Vector2{40, 40});
    Ref<ScriptSprite> sprite = MakeSprite(Vector2{8, 8});
    image->set_sprite(sprite);
    image->set_type(Type::Filled);
    image->set_preserveAspect(true);
    image->set_fillCenter(false);
    image->set_fillMethod(FillMethod::Horizontal);
    image->set_fillAmount(0.25f);
    image->set_fillClockwise(false);
    // Set after the method, because the change to Horizontal puts the origin back to 0.
    image->set_fillOrigin(1);
    image->set_useSpriteMesh(true);
    image->set_pixelsPerUnitMultiplier(2.0f);
    image->set_maskable(false);
    // The exception among these settings: it is not serialized, so the copy is expected to come
    // back with 0.
    image->set_alphaHitTestMinimumThreshold(0.5f);
    // Stands on an object of its own, outside the tree that is copied. References to it must still
    // point at this same object afterwards.
    Ref<QuarnEngine::UI::Button> neighbour = MakeImage(Vector2{10, 10})->get_gameObject()->AddComponent<QuarnEngine::UI::Button>();
    Ref<QuarnEngine::UI::Button> button = image->get_gameObject()->AddComponent<QuarnEngine::UI::Button>();
    // Read into a local record, edited and set back as a whole, as is done with the sprite state
    // below.
    QuarnEngine::UI::Selectable::Navigation navigation = button->get_navigation();
    navigation.m_Mode = QuarnEngine::UI::Selectable::NavigationMode::Explicit;
    navigation.m_SelectOnUp = Ref<QuarnEngine::UI::Selectable>(neighbour.Get());
    button->set_navigation(navigation);
    button->set_transition(QuarnEngine::UI::Selectable::Transition::SpriteSwap);
    button->set_interactable(false);
    QuarnEngine::UI::SpriteState sprites = button->get_spriteState();
    sprites.m_PressedSprite = sprite;
    button->set_spriteState(sprites);
    button->get_animationTriggers()->set_pressedTrigger(System::String::FromUtf8("Squash"));
    image->get_gameObject()->AddComponent<QuarnEngine::UI::Mask>()->set_showMaskGraphic(false);
    // Persistent listeners are the kind that is stored with the event; the entry goes straight
    // into the list that is serialized.
    Ref<QuarnEngine::Events::PersistentListener> listener = ScriptRuntime::New<QuarnEngine::Events::PersistentListener>();
    listener->target = Ref<QuarnEngine::Object>(neighbour.Get());
    listener->methodName = System::String::FromUtf8("Select");
    listener->mode = QuarnEngine::Events::ListenerArgumentMode::Void;
    button->get_onClick()->GetPersistentListeners()->listeners->Add(listener);

    Ref<QuarnEngine::GameObject> copy = QuarnEngine::Object::Instantiate(image->get_gameObject());
    // The copy is made without a parent, so the root's destruction does not reach it.
    m_Made.push_back(Ref<QuarnEngine::Object>(copy.Get()));
    Ref<Image> copied = copy->GetComponent<Image>();
    ASSERT_TRUE(copied);
    // The sprite is an asset outside the copied object, so both images share it and it is not
    // cloned.
    EXPECT_EQ(copied->get_sprite().Get(), sprite.Get());
    EXPECT_EQ(copied->get_type(), Type::Filled);
    EXPECT_TRUE(copied->get_preserveAspect());
    EXPECT_FALSE(copied->get_fillCenter());
    EXPECT_EQ(copied->get_fillMethod(), FillMethod::Horizontal);
    EXPECT_EQ(copied->get_fillAmount(), 0.25f);
    EXPECT_FALSE(copied->get_fillClockwise());
    EXPECT_EQ(copied->get_fillOrigin(), 1);
    EXPECT_TRUE(copied->get_useSpriteMesh());
    EXPECT_EQ(copied->get_pixelsPerUnitMultiplier(), 2.0f);
    EXPECT_FALSE(copied->get_maskable());
    EXPECT_EQ(copied->get_alphaHitTestMinimumThreshold(), 0.0f) << "a run-time setting is not stored";
    Ref<QuarnEngine::UI::Button> copiedButton = copy->GetComponent<QuarnEngine::UI::Button>();
    ASSERT_TRUE(copiedButton);
    EXPECT_EQ(copiedButton->get_navigation().m_Mode, QuarnEngine::UI::Selectable::NavigationMode::Explicit);
    EXPECT_EQ(copiedButton->get_navigation().m_SelectOnUp.Get(), neighbour.Get());
    // The event is part of the button's own data, so the copy must have a separate one. If both
    // shared it, the listener count below would prove nothing.
    ASSERT_NE(copiedButton->get_onClick().Get(), button->get_onClick().Get());
    EXPECT_EQ(copiedButton->get_onClick()->GetPersistentListeners()->listeners->Count(), 1);
    EXPECT_EQ(copiedButton->get_transition(), QuarnEngine::UI::Selectable::Transition::SpriteSwap);
    EXPECT_FALSE(copiedButton->get_interactable());
    EXPECT_EQ(copiedButton->get_spriteState().m_PressedSprite.Get(), sprite.Get());
    EXPECT_EQ(copiedButton->get_animationTriggers()->get_pressedTrigger()->ToUtf8(), "Squash");
    EXPECT_FALSE(copy->GetComponent<QuarnEngine::UI::Mask>()->get_showMaskGraphic());

    Ref<QuarnEngine::UI::EventSystem> events = Node("Events", nullptr, Vector2{1, 1})->AddComponent<QuarnEngine::UI::EventSystem>();
    // Made without a parent, so it has to be listed like the copy.
    m_Made.push_back(Ref<QuarnEngine::Object>(events->get_gameObject().Get()));
    events->set_firstSelectedGameObject(neighbour->get_gameObject());
    events->set_sendNavigationEvents(false);
    events->set_pixelDragThreshold(3);
    Ref<QuarnEngine::GameObject> eventsCopy = QuarnEngine::Object::Instantiate(events->get_gameObject());
    m_Made.push_back(Ref<QuarnEngine::Object>(eventsCopy.Get()));
    Ref<QuarnEngine::UI::EventSystem> copiedEvents = eventsCopy->GetComponent<QuarnEngine::UI::EventSystem>();
    ASSERT_TRUE(copiedEvents);
    // Refers to an object outside the copied tree again and therefore still names the original.
    EXPECT_EQ(copiedEvents->get_firstSelectedGameObject().Get(), neighbour->get_gameObject().Get());
    EXPECT_FALSE(copiedEvents->get_sendNavigationEvents());
    EXPECT_EQ(copiedEvents->get_pixelDragThreshold(), 3);
}
} // namespace ImageTests
