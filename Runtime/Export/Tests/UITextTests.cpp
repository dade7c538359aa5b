// The UI text graphic and its font data: the sizes repaired after loading, the font tracking's sets and
// event subscription, what each setter marks, pixels per unit, the anchor pivots, the quads copied from
// the generator (and the dropped remainder), the cached generation, a rebuild that keeps the drawn
// mesh until what it was made from changes, the quads written straight into the mesh as the builder
// would write them, and a text without font.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/UITextFixture.h"

#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"

#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchTypes.h"
#include "Modules/UI/CanvasGeometryFill.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/FontData.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace UITextTests
{
using QuarnEngine::Vector2;
using QuarnEngine::UI::FontData;
using QuarnEngine::UI::FontUpdateTracker;
using QuarnEngine::UI::Text;
using QuarnEngine::UI::VertexHelper;
using ScriptRuntime::Ref;
using ScriptFont = QuarnEngine::Font;

// CountAttempt raises this from outside the fixture, so it lives at namespace scope, not as a
// member. SetUp sets it to 0 before each test; a test should still take the count before a step
// and compare afterwards, since earlier populations in the same test have already raised it.
int s_Attempts = 0;
void CountAttempt(int32_t, bool)
{
    ++s_Attempts;
}

class UITextTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    UITextTest() : ScriptAPIFixture({"QuarnEngine.TextRenderingModule.dll"}) {}
    // The base fixture comes up first, because the nodes made here need its script runtime. The
    // registry's return value is dropped: the call is there so that the registry exists before any
    // text is made. The attempt hook goes in last, with the counter already at 0.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        m_Root = Node("Canvas", {}, Vector2{1000, 1000});
        m_Canvas = m_Root->AddComponent<QuarnEngine::Canvas>();
        s_Attempts = 0;
        TextRendering::TextGenerator::SetAttemptHook(&CountAttempt);
    }
    // The hook is removed first, so nothing done during the teardown is counted. Destroying the
    // root takes the texts under it along, and the canvas pass after it runs while the script
    // runtime is still up, so that an element a test left dirty is not still waiting when the base
    // fixture goes down.
    void TearDown() override
    {
        TextRendering::TextGenerator::SetAttemptHook(nullptr);
        QuarnEngine::Object::DestroyImmediate(m_Root);
        QuarnEngine::Canvas::SendWillRenderCanvases();
        ScriptAPIFixture::TearDown();
    }

    // Makes an object with a RectTransform; an empty `parent` leaves it at the top level, as for
    // the canvas root. With the pivot at (0, 0) the rectangle extends right and up from the
    // object's position, so a 400 by 100 text covers 0 to 400 and 0 to 100 in its own space while
    // its anchors coincide.
    Ref<QuarnEngine::GameObject> Node(const char* name, const Ref<QuarnEngine::GameObject>& parent, Vector2 size)
    {
        ::Transform* under = parent ? static_cast<::Transform*>(parent->get_transform()->GetCachedPtr()) : nullptr;
        Ref<QuarnEngine::GameObject> object = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject(name, under, true));
        Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
        rect->set_pivot(Vector2{0, 0});
        rect->set_sizeDelta(size);
        return object;
    }
    // The CanvasRenderer is added before the Text that draws through it. With `underCanvas` false
    // the object has no parent, and the test must destroy it itself, because TearDown destroys
    // only what is under m_Root.
    Ref<Text> MakeText(Vector2 size = Vector2{400, 100}, bool underCanvas = true)
    {
        Ref<QuarnEngine::GameObject> object = Node("Text", underCanvas ? m_Root : Ref<QuarnEngine::GameObject>(), size);
        object->AddComponent<QuarnEngine::CanvasRenderer>();
        return object->AddComponent<Text>();
    }
    // The lambda is called twice here, for the font and for its texture, so both native objects
    // are handed to the fixture's Keep and the returned wrapper does not have to own them.
    Ref<ScriptFont> DynamicFont(int32_t size = 16)
    {
        return WrapperOf<ScriptFont>(&MakeDynamicFont(size, [this](::Object* made) { Keep(made); }));
    }
    Ref<ScriptFont> FixedFont(int32_t size)
    {
        return WrapperOf<ScriptFont>(&MakeFixedFont(size, [this](::Object* made) { Keep(made); }));
    }
    // Fills `vh` by calling the text's population directly, without a canvas pass. The dirty flags
    // and the renderer play no part, and the test can look at the helper's contents itself.
    static void Populate(const Ref<Text>& text, const Ref<VertexHelper>& vh)
    {
        // Never instantiated: deriving from Text is what gives access to its protected member. The
        // address has to be written as &Hook::OnPopulateMesh, since C++ refuses a protected member
        // named through the base, but its type is still a pointer to a member of Text, so it can
        // be called on a plain Text.
        struct Hook : Text
        {
            static void Run(Text& target, const Ref<VertexHelper>& helper)
            {
                void (Text::*populate)(Ref<VertexHelper>) = &Hook::OnPopulateMesh;
                (target.*populate)(helper);
            }
        };
        Hook::Run(*text, vh);
    }

    // As a member the device exists before SetUp starts and until after TearDown has ended, so
    // fonts made anywhere in a test have a device for their glyph textures.
    NullDeviceScope m_Device;
    Ref<QuarnEngine::GameObject> m_Root;
    Ref<QuarnEngine::Canvas> m_Canvas;
};

// The repair is called directly, with no load behind it, on values no setter has seen. The second
// half shows that a Text's starting values are not those of a newly made FontData.
TEST_F(UITextTest, LoadingRepairsTheSizesAndANewTextStartsFromTheDefaults)
{
    struct Case
    {
        int32_t size, min, max;
        int32_t wantSize, wantMin, wantMax;
    };
    // The size is limited first and then bounds the other two. In the first case 500 becomes 300,
    // the minimum 600 comes down to that size and the maximum 5 is raised to it. In the second -4
    // becomes 0, which pulls the minimum 2 down to 0 and leaves the maximum 20 alone. The third is
    // already in order and comes back unchanged.
    for (const Case& c : {Case{500, 600, 5, 300, 300, 300}, Case{-4, 2, 20, 0, 0, 20}, Case{14, 10, 40, 14, 10, 40}})
    {
        Ref<FontData> data = ScriptRuntime::New<FontData>();
        data->m_FontSize = c.size;
        data->m_MinSize = c.min;
        data->m_MaxSize = c.max;
        data->OnAfterDeserialize();
        EXPECT_EQ(data->m_FontSize, c.wantSize) << c.size;
        EXPECT_EQ(data->m_MinSize, c.wantMin) << c.size;
        EXPECT_EQ(data->m_MaxSize, c.wantMax) << c.size;
    }
    // A FontData made by itself is all zero and false, so the 14, 10, 40, rich text and spacing of
    // 1 expected below must be supplied by the Text.
    Ref<FontData> plain = ScriptRuntime::New<FontData>();
    EXPECT_EQ(plain->m_FontSize, 0);
    EXPECT_FALSE(plain->m_RichText);
    EXPECT_EQ(plain->m_LineSpacing, 0.0f);

    Ref<Text> text = MakeText();
    EXPECT_EQ(text->get_fontSize(), 14);
    EXPECT_EQ(text->get_resizeTextMinSize(), 10);
    EXPECT_EQ(text->get_resizeTextMaxSize(), 40);
    EXPECT_TRUE(text->get_supportRichText());
    EXPECT_EQ(text->get_lineSpacing(), 1.0f);
    EXPECT_EQ(text->get_alignment(), QuarnEngine::TextAnchor::UpperLeft);
    EXPECT_FALSE(text->get_useLegacyMeshGeneration());
    EXPECT_EQ(text->get_layoutPriority(), 0);
    EXPECT_EQ(text->get_text()->ToUtf8(), "");
}

// Texts enter and leave the tracker in two ways here: through set_font and set_enabled, then by
// direct calls. The counts and the subscription must agree in both.
TEST_F(UITextTest, TheTrackerKeepsOneSubscriptionWhileAnyTextOfAnyFontIsTracked)
{
    Ref<ScriptFont> font = DynamicFont();
    Ref<Text> a = MakeText();
    Ref<Text> b = MakeText();
    // The tracker's state is static and outlives a test, so a text left tracked by an earlier one
    // would spoil each count below. The assertion stops the test at that point.
    ASSERT_FALSE(FontUpdateTracker::IsSubscribed());
    a->set_font(font);
    b->set_font(font);
    EXPECT_EQ(FontUpdateTracker::TextCountFor(font), 2);
    EXPECT_TRUE(FontUpdateTracker::IsSubscribed());

    a->set_enabled(false);
    EXPECT_EQ(FontUpdateTracker::TextCountFor(font), 1);
    EXPECT_TRUE(FontUpdateTracker::IsSubscribed()) << "the second text keeps it";
    b->set_enabled(false);
    // When its last text leaves, the font's entry goes too and is not kept with an empty set; the
    // subscription ends with the last entry.
    EXPECT_EQ(FontUpdateTracker::TrackedFontCount(), 0);
    EXPECT_FALSE(FontUpdateTracker::IsSubscribed());

    // A set holds a text once: two tracks, one untrack.
    FontUpdateTracker::TrackText(a);
    FontUpdateTracker::TrackText(a);
    EXPECT_EQ(FontUpdateTracker::TextCountFor(font), 1);
    // The text is disabled at this point, so only the two direct calls have put it in the set. If
    // the tracker counted calls instead of holding a set, one untrack would leave the font
    // tracked.
    FontUpdateTracker::UntrackText(a);
    EXPECT_EQ(FontUpdateTracker::TrackedFontCount(), 0);
    EXPECT_FALSE(FontUpdateTracker::IsSubscribed());
}

// The rebuilt event is invoked by hand with a font as its argument, so no glyph texture has to
// fill up for the texts to be notified.
TEST_F(UITextTest, ARebuildReachesTheTextsOfItsFontOnly)
{
    Ref<ScriptFont> font = DynamicFont();
    Ref<ScriptFont> other = DynamicFont(20);
    Ref<Text> text = MakeText();
    text->set_font(font);
    // Assigning the font has marked the text already. Without this the flags would be set before
    // the event is raised, and the checks could not tell what set them.
    text->ClearDirty();
    ScriptFont::textureRebuilt->Invoke(other);
    EXPECT_FALSE(text->IsVerticesDirty()) << "a font without texts does nothing";
    ScriptFont::textureRebuilt->Invoke(font);
    EXPECT_TRUE(text->IsVerticesDirty());
    EXPECT_TRUE(text->IsLayoutDirty()) << "outside a rebuild the text marks everything";
    // Disabling takes the text out of the static tracker, so neither the font nor the subscription
    // is carried into the next test.
    text->set_enabled(false);
}

TEST_F(UITextTest, SettersMarkOnlyWhatTheirChangeAffects)
{
    Ref<Text> text = MakeText();
    struct Case
    {
        const char* what;
        std::function<void(Text&)> set;
        bool vertices, layout;
    };
    // Captured by reference for the first change only. The case of the same text builds a second
    // string with equal content, so the setter has to compare contents and not object identity to
    // leave the flags alone.
    const Ref<System::String> hello = System::String::FromUtf8("hello");
    // The order matters: all cases run on one text, and each starts from what the previous ones
    // left. The repeated text relies on the one set just before it, and the repeated size, spacing
    // and alignment rely on the defaults 14, 1 and UpperLeft. A case inserted in between can
    // change what a later one means.
    const std::vector<Case> cases = {
        {"null on empty", [](Text& t) { t.set_text({}); }, false, false},
        {"empty on empty", [](Text& t) { t.set_text(System::String::Empty()); }, false, false},
        {"a new text", [&](Text& t) { t.set_text(hello); }, true, true},
        {"the same text", [](Text& t) { t.set_text(System::String::FromUtf8("hello")); }, false, false},
        {"empty after text", [](Text& t) { t.set_text(System::String::Empty()); }, true, false},
        {"the same size", [](Text& t) { t.set_fontSize(14); }, false, false},
        {"a new size", [](Text& t) { t.set_fontSize(20); }, true, true},
        {"the same spacing", [](Text& t) { t.set_lineSpacing(1.0f); }, false, false},
        {"a new spacing", [](Text& t) { t.set_lineSpacing(1.5f); }, true, true},
        {"align by geometry", [](Text& t) { t.set_alignByGeometry(true); }, true, false},
        {"the same alignment", [](Text& t) { t.set_alignment(QuarnEngine::TextAnchor::UpperLeft); }, false, false},
        {"a new alignment", [](Text& t) { t.set_alignment(QuarnEngine::TextAnchor::LowerRight); }, true, true},
        {"the same overflow", [](Text& t) { t.set_horizontalOverflow(QuarnEngine::HorizontalWrapMode::Wrap); }, false,
         false},
        {"a new overflow", [](Text& t) { t.set_verticalOverflow(QuarnEngine::VerticalWrapMode::Overflow); }, true,
         true},
        {"no font again", [](Text& t) { t.set_font({}); }, false, false},
    };
    for (const Case& c : cases)
    {
        // The flags accumulate, so they are cleared before each setter; otherwise a case expected
        // to mark nothing would show the marks of the one before it.
        text->ClearDirty();
        c.set(*text);
        EXPECT_EQ(text->IsVerticesDirty(), c.vertices) << c.what;
        EXPECT_EQ(text->IsLayoutDirty(), c.layout) << c.what;
    }
}

// For a font with a fixed size the ratio is the font's size over the text's, so 32 over 16 gives
// 2. Without a font the canvas's scale, 1 here, is used.
TEST_F(UITextTest, PixelsPerUnitFollowTheFontAndTheCanvas)
{
    Ref<Text> text = MakeText();
    EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f) << "no font: the canvas's scale";
    text->set_font(FixedFont(32));
    text->set_fontSize(16);
    EXPECT_EQ(text->get_pixelsPerUnit(), 2.0f);
    // Size 0 would divide by zero, so the ratio falls back to 1.
    text->set_fontSize(0);
    EXPECT_EQ(text->get_pixelsPerUnit(), 1.0f);
    text->set_enabled(false);

    // The font and size are those that gave 2 under the canvas, so the missing canvas alone
    // accounts for the 1.
    Ref<Text> loose = MakeText(Vector2{100, 100}, false);
    loose->set_font(FixedFont(32));
    loose->set_fontSize(16);
    EXPECT_EQ(loose->get_pixelsPerUnit(), 1.0f) << "no canvas";
    // This object is not under the root that TearDown destroys.
    QuarnEngine::Object::DestroyImmediate(loose->get_gameObject());
}

// The pivot's x runs from 0 at the left to 1 at the right and its y from 0 at the bottom to 1 at
// the top, so UpperLeft is (0, 1).
TEST_F(UITextTest, AnchorPivots)
{
    using QuarnEngine::TextAnchor;
    EXPECT_EQ(Text::GetTextAnchorPivot(TextAnchor::MiddleCenter), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(Text::GetTextAnchorPivot(TextAnchor::LowerRight), (Vector2{1.0f, 0.0f}));
    EXPECT_EQ(Text::GetTextAnchorPivot(TextAnchor::UpperLeft), (Vector2{0.0f, 1.0f}));
    // The named anchors are 0 to 8, so 9 is the first value past them and takes the fallback of
    // (0, 0), the same pivot as the lower left.
    EXPECT_EQ(Text::GetTextAnchorPivot(static_cast<TextAnchor>(9)), (Vector2{0.0f, 0.0f}));
}

TEST_F(UITextTest, TheMeshHoldsTheGeneratorsQuadsAndAnEqualPopulationGeneratesNothing)
{
    Ref<Text> text = MakeText();
    text->set_font(DynamicFont());
    text->set_text(System::String::FromUtf8("Hello"));
    Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
    Populate(text, vh);
    Ref<QuarnEngine::TextGenerator> generator = text->get_cachedTextGenerator();
    // Four vertices make a quad, and a quad is drawn as two triangles with six indices: 20
    // vertices are 5 quads and 30 indices. The two assertions that follow make sure the division
    // is exact and that there is something to compare.
    const int32_t generated = generator->get_verts()->Count();
    ASSERT_EQ(generated % 4, 0);
    ASSERT_GT(generated, 0);
    EXPECT_EQ(vh->get_currentVertCount(), generated);
    EXPECT_EQ(vh->get_currentIndexCount(), generated / 4 * 6);
    QuarnEngine::UIVertex first{};
    vh->PopulateUIVertex(first, 0);
    EXPECT_EQ(first.position.x, (*generator->get_verts())[0].position.x) << "one pixel per unit, no snapping";

    // The count is taken after the first population, so an unchanged number means that the second
    // one reused the generator's result. Having read the vertex list in between does not make this
    // path generate again.
    const int attempts = s_Attempts;
    Populate(text, vh);
    EXPECT_EQ(s_Attempts, attempts) << "the same text and settings";

    // Six vertices make one quad: the last two complete none.
    Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> verts = generator->get_verts();
    // The list is the generator's own, not a copy. Since the text and settings are unchanged, the
    // next population does not generate again and so works from the shortened list.
    while (verts->Count() > 6)
        verts->RemoveAt(verts->Count() - 1);
    Populate(text, vh);
    EXPECT_EQ(vh->get_currentVertCount(), 4);
    EXPECT_EQ(vh->get_currentIndexCount(), 6);

    // A changed text does generate again, this time with no quads. The helper still holds the 4
    // vertices from before, so a count of 0 shows that it was cleared.
    text->set_text(System::String::Empty());
    Populate(text, vh);
    EXPECT_EQ(vh->get_currentVertCount(), 0) << "no glyphs clear the helper";
    text->set_enabled(false);
}

// Having no font differs from having no glyphs: here the population returns before it touches the
// helper, while an empty text with a font clears it.
TEST_F(UITextTest, ATextWithoutFontDrawsNothingAndLeavesTheHelper)
{
    Ref<Text> text = MakeText();
    text->set_text(System::String::FromUtf8("no font"));
    Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
    // A marker vertex. If the population cleared the helper the count would be 0, and if it added
    // quads it would be more than 1.
    vh->AddVert(QuarnEngine::Vector3{1, 2, 3}, QuarnEngine::Color32{}, Vector2{});
    Populate(text, vh);
    EXPECT_EQ(vh->get_currentVertCount(), 1);
    EXPECT_EQ(text->get_cachedTextGenerator()->get_verts()->Count(), 0) << "nothing was generated";
}

// The rectangle is only 40 wide, so the drawn text wraps. The preferred width ignores that limit,
// while the preferred height is measured within it.
TEST_F(UITextTest, PreferredSizesMeasureWithoutDisturbingTheDrawnResult)
{
    Ref<Text> text = MakeText(Vector2{40, 100});
    text->set_font(DynamicFont());
    text->set_text(System::String::FromUtf8("a few words to wrap"));
    Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
    Populate(text, vh);
    // Taken before the two measurements, which lay the same text out under other limits. If one of
    // them stored its result in the generator used for drawing, the next population would draw
    // from the measured layout.
    const int32_t drawn = text->get_cachedTextGenerator()->get_verts()->Count();
    const float width = text->get_preferredWidth();
    const float height = text->get_preferredHeight();
    EXPECT_GT(width, 40.0f) << "one line, unwrapped";
    EXPECT_GT(height, 20.0f) << "wrapped at the rectangle's width into several lines";
    EXPECT_EQ(text->get_cachedTextGenerator()->get_verts()->Count(), drawn);
    text->set_enabled(false);
}
} // namespace UITextTests

namespace UITextTests
{
// A rebuild with the text, size, font and settings of the drawn mesh keeps it (the renderer holds the
// same block); each change of one of them, a re-enable (the renderer was cleared) and a mesh modifier
// added since make a new one, of the new generation's quads.
TEST_F(UITextTest, ARebuildKeepsTheDrawnMeshUntilWhatItWasMadeFromChanges)
{
    Ref<ScriptFont> font = DynamicFont();
    Ref<ScriptFont> other = DynamicFont(20);
    struct Case
    {
        const char* what;
        std::function<void(Text&)> change;
        bool rebuilt;
    };
    // Each case gets a new text that already shows "Hello", so here the order is free. Setting an
    // equal string changes nothing and keeps the mesh. Merely reading the vertex list does cost
    // the mesh, because the caller receives the generator's own list and may have edited it.
    const std::vector<Case> cases = {
        {"nothing (marked dirty only)", [](Text&) {}, false},
        {"the text", [](Text& t) { t.set_text(System::String::FromUtf8("Hello, world")); }, true},
        {"the same text again", [](Text& t) { t.set_text(System::String::FromUtf8("Hello")); }, false},
        {"the font", [&](Text& t) { t.set_font(other); }, true},
        {"the size", [](Text& t) { t.set_fontSize(22); }, true},
        {"the colour", [](Text& t) { t.set_color(QuarnEngine::Color{1, 0, 0, 1}); }, true},
        {"disabled and enabled",
         [](Text& t) {
             t.set_enabled(false);
             t.set_enabled(true);
         },
         true},
        {"a mesh modifier added",
         [](Text& t) { t.get_gameObject()->AddComponent<CanvasUpdateTestScripts::ShiftEffect>(); }, true},
        {"the generator's vertices read",
         [](Text& t) { t.get_cachedTextGenerator()->get_verts(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Text> text = MakeText();
        text->set_font(font);
        text->set_text(System::String::FromUtf8("Hello"));
        // The first pass draws the text and gives the renderer the block that the second pass
        // either keeps or replaces.
        QuarnEngine::Canvas::SendWillRenderCanvases();
        const ::CanvasRenderer& renderer = *static_cast<::CanvasRenderer*>(
            text->get_gameObject()->GetComponent<QuarnEngine::CanvasRenderer>()->GetCachedPtr());
        // Held, so that a new block cannot take the drawn one's address.
        SharedMeshData* drawn = renderer.GetMeshData();
        ASSERT_NE(drawn, nullptr);
        drawn->Acquire();
        c.change(*text);
        // Marks the text even where the change marked nothing. Without it the cases that expect
        // the mesh to be kept would pass simply because no rebuild took place.
        text->SetVerticesDirty();
        QuarnEngine::Canvas::SendWillRenderCanvases();
        // Compares the blocks' addresses, not their contents: an equal mesh in a new block still
        // counts as rebuilt.
        EXPECT_EQ(renderer.GetMeshData() != drawn, c.rebuilt);
        // Read only after the second pass, since reading the list is itself one of the changes
        // that force a new mesh. Vertices that complete no quad are left out of the expected
        // count: 22 would give 20.
        const int32_t generated = text->get_cachedTextGenerator()->get_verts()->Count();
        EXPECT_EQ(static_cast<int32_t>(renderer.GetMeshData()->m_VertexData.GetVertexCount()), generated - generated % 4)
            << "the held mesh is the generation's";
        drawn->Release();
        QuarnEngine::Object::DestroyImmediate(text->get_gameObject());
    }
}
} // namespace UITextTests

namespace UITextTests
{
// A rebuild with no mesh modifier writes the generated quads straight into the mesh (the shared
// builder left empty), their three channels alone: the canvas draws from it, with every extra channel
// asked for, the vertices and indices it draws from the mesh the builder makes of the same quads, and
// the sub-mesh box and bounds are the same; unscaled, scaled by the canvas and on a pixel-perfect
// canvas. A modifier on the object takes the builder.
TEST_F(UITextTest, TheDrawnMeshIsWhatTheBuilderMakesOfTheGeneratedQuads)
{
    // Opens two protected statics of Text to the test. The builder is returned by reference and
    // can still be null when no text has needed it, hence the checks before each use.
    struct Hook : Text
    {
        static Ref<VertexHelper>& SharedBuilder() { return s_VertexHelper; }
        static Ref<QuarnEngine::Mesh> WorkerMesh() { return get_workerMesh(); }
    };
    // What the canvas writes for the mesh's sub-mesh 0, every channel asked for.
    struct Drawn
    {
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        explicit Drawn(SharedMeshData& data)
        {
            constexpr uint32_t kEvery = 0xFFu;
            const uint32_t stride = GetCanvasVertexStride(kEvery);
            // One item covers the whole mesh. Its constant colour is the same for both meshes
            // compared, so a difference in the output can only come from the meshes themselves.
            CanvasDrawItem item;
            item.meshData = &data;
            item.vertexCount = data.m_VertexData.GetVertexCount();
            item.indexCount = data.m_SubMeshes[0].indexCount;
            std::fill(item.colour, item.colour + 4, 1.0f);
            item.active = 1;
            // The buffers are sized to exactly what the item writes. The count is widened before
            // the multiplication so that the product is not formed in 32 bits.
            vertices.resize(size_t(item.vertexCount) * stride);
            indices.resize(item.indexCount);
            // With this extra reference the block's count is the same after the constructor as
            // before it, and the caller's own reference stays valid.
            data.Acquire(); // the fill releases the item's reference
            FillCanvasGeometry(vertices.data(), indices.data(), &item, 1, kEvery, stride, false);
        }
    };
    struct Case
    {
        const char* what;
        float scaleFactor;
        bool pixelPerfect;
        bool modifier;
    };
    const std::vector<Case> cases = {
        {"unscaled", 1.0f, false, false},
        {"scaled by the canvas", 2.0f, false, false},
        {"on a pixel-perfect canvas", 1.0f, true, false},
        {"with a mesh modifier", 1.0f, false, true},
    };
    Ref<ScriptFont> font = DynamicFont();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both canvas settings are written for each row, including their plain values, so a row
        // does not inherit the scale or the pixel snapping of the one before.
        m_Canvas->set_scaleFactor(c.scaleFactor);
        static_cast<::Canvas*>(m_Canvas->GetCachedPtr())->SetPixelPerfect(c.pixelPerfect);
        Ref<Text> text = MakeText();
        // A position off the whole pixels gives the pixel-perfect row an offset to correct. At a
        // whole position the snapped and unsnapped quads could be the same, and the row would show
        // nothing.
        ScriptRuntime::Cast<QuarnEngine::RectTransform>(text->get_transform())
            ->set_anchoredPosition(Vector2{10.3f, 20.6f});
        text->set_font(font);
        text->set_text(System::String::FromUtf8("Hello, world"));
        if (c.modifier)
            text->get_gameObject()->AddComponent<CanvasUpdateTestScripts::ShiftEffect>();
        // The builder is shared by all texts and keeps its last contents, so it is emptied first;
        // vertices found in it after the pass must come from this rebuild.
        if (Hook::SharedBuilder())
            Hook::SharedBuilder()->Clear();
        QuarnEngine::Canvas::SendWillRenderCanvases();
        const int32_t built = Hook::SharedBuilder() ? Hook::SharedBuilder()->get_currentVertCount() : 0;
        EXPECT_EQ(built == 0, !c.modifier) << "the quads went straight to the mesh";
        // The row with a modifier ends here: its mesh has been through the effect and is not
        // expected to equal the plain quads compared below.
        if (c.modifier)
        {
            QuarnEngine::Object::DestroyImmediate(text->get_gameObject());
            continue;
        }
        const ::CanvasRenderer& renderer = *static_cast<::CanvasRenderer*>(
            text->get_gameObject()->GetComponent<QuarnEngine::CanvasRenderer>()->GetCachedPtr());
        SharedMeshData* drawn = renderer.GetMeshData();
        ASSERT_NE(drawn, nullptr);
        // The worker mesh is shared, so its bounds belong to this text only until another one is
        // rebuilt.
        const ::Mesh& worker = *static_cast<::Mesh*>(Hook::WorkerMesh()->GetCachedPtr());
        EXPECT_EQ(drawn->m_VertexData.GetChannelMask(), ChannelBit(VertexAttribute::Position) |
                                                            ChannelBit(VertexAttribute::Color) |
                                                            ChannelBit(VertexAttribute::UV0));

        // A helper of the test's own takes the builder's path for the same text, leaving the
        // shared builder alone; FillMesh then makes the reference mesh from it.
        Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
        Populate(text, vh);
        Ref<QuarnEngine::Mesh> reference = ScriptRuntime::New<QuarnEngine::Mesh>();
        vh->FillMesh(reference);
        ::Mesh& expected = *static_cast<::Mesh*>(reference->GetCachedPtr());
        SharedMeshData* made = expected.AcquireSharedMeshData();
        // Two empty meshes would pass each comparison that follows.
        ASSERT_GT(made->m_VertexData.GetVertexCount(), 0u);
        ASSERT_EQ(drawn->m_VertexData.GetVertexCount(), made->m_VertexData.GetVertexCount());
        // The two blocks may store different channels, so what is compared is the output with
        // every channel asked for. A channel the text's mesh lacks must come out with the same
        // bytes as the one the builder stored.
        const Drawn fromText(*drawn), fromBuilder(*made);
        EXPECT_TRUE(fromText.vertices == fromBuilder.vertices);
        EXPECT_TRUE(fromText.indices == fromBuilder.indices);
        EXPECT_EQ(drawn->m_SubMeshes[0].localAABB.GetMin(), made->m_SubMeshes[0].localAABB.GetMin());
        EXPECT_EQ(drawn->m_SubMeshes[0].localAABB.GetMax(), made->m_SubMeshes[0].localAABB.GetMax());
        EXPECT_EQ(worker.GetBounds().GetMin(), expected.GetBounds().GetMin());
        EXPECT_EQ(worker.GetBounds().GetMax(), expected.GetBounds().GetMax());
        // Gives back the reference taken by AcquireSharedMeshData. The renderer's block was only
        // borrowed and is not released here.
        made->Release();
        QuarnEngine::Object::DestroyImmediate(text->get_gameObject());
    }
    m_Canvas->set_scaleFactor(1.0f);
    static_cast<::Canvas*>(m_Canvas->GetCachedPtr())->SetPixelPerfect(false);
}

// Whether a mesh modifier is on the object is kept between rebuilds until a component list changes:
// a modifier added after a rebuild without one takes the builder at the next rebuild, one destroyed
// gives the quads straight to the mesh again, and another added takes the builder again.
TEST_F(UITextTest, AMeshModifierAddedOrDestroyedBetweenRebuildsIsFollowed)
{
    struct Hook : Text
    {
        static Ref<VertexHelper>& SharedBuilder() { return s_VertexHelper; }
    };
    Ref<Text> text = MakeText();
    text->set_font(DynamicFont());
    text->set_text(System::String::FromUtf8("Hello, world"));
    // The vertices the shared builder was given at the rebuild (none: the quads went to the mesh).
    const auto rebuild = [&]() {
        if (Hook::SharedBuilder())
            Hook::SharedBuilder()->Clear();
        // The text itself does not change between the steps, so it has to be marked for the pass
        // to rebuild it.
        text->SetVerticesDirty();
        QuarnEngine::Canvas::SendWillRenderCanvases();
        return Hook::SharedBuilder() ? Hook::SharedBuilder()->get_currentVertCount() : 0;
    };
    EXPECT_EQ(rebuild(), 0) << "no modifier";
    EXPECT_EQ(rebuild(), 0) << "no modifier, asked again";
    Ref<CanvasUpdateTestScripts::ShiftEffect> effect =
        text->get_gameObject()->AddComponent<CanvasUpdateTestScripts::ShiftEffect>();
    EXPECT_GT(rebuild(), 0) << "a modifier added";
    // The effect runs once per rebuild, so its own counter confirms what the builder's vertex
    // count suggests.
    EXPECT_EQ(effect->m_Calls, 1);
    EXPECT_GT(rebuild(), 0) << "the modifier, asked again";
    EXPECT_EQ(effect->m_Calls, 2);
    // Destroyed at once and not at the end of a frame, so the next rebuild must already find the
    // modifier gone.
    QuarnEngine::Object::DestroyImmediate(effect);
    EXPECT_EQ(rebuild(), 0) << "the modifier destroyed";
    Ref<CanvasUpdateTestScripts::ShiftEffect> another =
        text->get_gameObject()->AddComponent<CanvasUpdateTestScripts::ShiftEffect>();
    EXPECT_GT(rebuild(), 0) << "another modifier added";
    EXPECT_EQ(another->m_Calls, 1);
    QuarnEngine::Object::DestroyImmediate(text->get_gameObject());
}
} // namespace UITextTests
