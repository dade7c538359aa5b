// The canvas UI's graphic base over the engine's canvas renderer: what each change marks and queues,
// what the pre-render rebuild uploads (the base quad, empty meshes, culling, one copy per renderer), the
// ray-cast filter walk, the colour cross-fades, the vertex stream builder and mesh effects, the maskable
// graphic's culling and the layout rebuilds.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/LayoutRebuilder.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UI/MeshEffects.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/Utility/ListStash.h"
#include "ScriptAPI/UI/VertexHelper.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GraphicTests
{
using CanvasUpdateTestScripts::FixedFilter;
using CanvasUpdateTestScripts::FixedLayoutElement;
using CanvasUpdateTestScripts::ShiftEffect;
using QuarnEngine::Color;
using QuarnEngine::Color32;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::CanvasUpdate;
using QuarnEngine::UI::CanvasUpdateRegistry;
using QuarnEngine::UI::Graphic;
using QuarnEngine::UI::GraphicRegistry;
using QuarnEngine::UI::ICanvasElement;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::VertexHelper;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptCanvas = QuarnEngine::Canvas;
using ScriptRenderer = QuarnEngine::CanvasRenderer;

// Shared ground for the tests that need a canvas. SetUp makes one active canvas object, the Make
// helpers hang graphics below it, and SendWillRenderCanvases stands for a frame: it runs the
// queued rebuilds, after which the helpers read what reached the native renderer. The tests hold
// script wrappers and go down to the native object through GetCachedPtr where the script side
// doesn't show a value.
class GraphicTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // Called for its effect, with the returned instance dropped: the registry is there before
        // the first canvas or graphic of the test can queue anything in it.
        CanvasUpdateRegistry::get_instance();
        m_CanvasObject = &MakeGameObject("Canvas", nullptr, true);
        m_Canvas = Script(*m_CanvasObject)->AddComponent<ScriptCanvas>();
    }
    void TearDown() override
    {
        // Runs whatever the test left queued while its objects still exist. The registry is
        // reached through static functions and outlives the fixture, and WasQueued itself queues a
        // graphic, so without this frame an entry could be carried into the next test.
        ScriptCanvas::SendWillRenderCanvases();
        // Null unless MakeTexturedRawImage ran. The test made this texture itself, so it destroys
        // it here, ahead of the base fixture's own tear-down.
        if (m_Texture)
            QuarnEngine::Object::DestroyImmediate(m_Texture);
        ScriptAPIFixture::TearDown();
    }

    // Turns a native game object into its script wrapper, the form that AddComponent<T> and the
    // script properties need. Both sides name the same object.
    Ref<QuarnEngine::GameObject> Script(::GameObject& gameObject)
    {
        return WrapperOf<QuarnEngine::GameObject>(&gameObject);
    }
    // A 100 x 50 rectangle with pivot (0.5, 0.5) under the parent (the canvas by default), with a
    // canvas renderer unless told otherwise, and an image on it.
    Ref<Image> MakeImage(const char* name, ::Transform* parent = nullptr, bool withRenderer = true)
    {
        ::GameObject& gameObject = MakeGameObject(name, parent ? parent : m_CanvasObject->QueryComponent<::Transform>(), true);
        Ref<QuarnEngine::GameObject> object = Script(gameObject);
        Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
        // With the centre pivot set next, the local corners run from (-50, -25) to (50, 25). The
        // uploaded positions, the clip rectangles and the ray-cast points in the tests are all
        // worked out from these numbers.
        rect->set_sizeDelta(Vector2{100.0f, 50.0f});
        rect->set_pivot(Vector2{0.5f, 0.5f});
        // The renderer goes on before the image, so the image finds it from its first enabling on.
        // With false the object stays without one, which is the case
        // WithoutACanvasRendererAGraphicSkipsRebuildsAndFades needs.
        if (withRenderer)
            object->AddComponent<ScriptRenderer>();
        return object->AddComponent<Image>();
    }
    // The canvas's renderers numbered in drawing order, as a frame's canvas update does.
    void NumberDepths()
    {
        // A graphic reports depth -1 until this has run, and the ray caster passes over graphics
        // without a depth. So it must be called after graphics are added and before a cast is
        // expected to hit them.
        GetCanvasManager()->RebuildElementOrder(*static_cast<::Canvas*>(m_Canvas->GetCachedPtr()));
    }
    // True when the graphic was waiting in the graphic queue (it is queued afterwards either way).
    static bool WasQueued(const Ref<Graphic>& graphic)
    {
        // TryRegisterForGraphicRebuild answers false for an element already in the queue, so its
        // negation says whether the graphic was waiting. A second call in a row would answer true
        // because of the first. Tests therefore ask once and then run a frame to empty the queue
        // before the next question.
        return !CanvasUpdateRegistry::TryRegisterForGraphicRebuild(Ref<ICanvasElement>(graphic.Get()));
    }
    static ::CanvasRenderer& NativeRenderer(const Ref<Graphic>& graphic)
    {
        // Dereferences without a check, so it is only for graphics that were made with a canvas
        // renderer.
        return *static_cast<::CanvasRenderer*>(graphic->get_canvasRenderer()->GetCachedPtr());
    }
    // Copies the positions out of the mesh data the native renderer holds. The result is empty
    // both when nothing was ever uploaded and when an empty mesh was, so a test that must tell the
    // two apart looks at GetMeshData as well.
    static std::vector<Vector3> UploadedPositions(const Ref<Graphic>& graphic)
    {
        std::vector<Vector3> positions;
        const SharedMeshData* data = NativeRenderer(graphic).GetMeshData();
        if (data == nullptr)
            return positions;
        const VertexData& vertices = data->m_VertexData;
        for (uint32_t i = 0; i < vertices.GetVertexCount(); ++i)
        {
            Vector3 p;
            // Channel 0 holds the positions, and vertex i starts at the channel's offset plus i
            // times its stride. The bytes are copied, not read through a cast pointer, so neither
            // alignment nor aliasing matters.
            std::memcpy(&p, vertices.GetData() + vertices.GetChannelOffset(0) + i * vertices.GetChannelStride(0), sizeof p);
            positions.push_back(p);
        }
        return positions;
    }

    // Like MakeImage for any graphic type, but always directly under the canvas and always with a
    // renderer. The pivot is left at its default, which is the centre too: the raw image's quad is
    // later expected to start at (-50, -25).
    template <class T> Ref<T> MakeGraphic(const char* name)
    {
        ::GameObject& gameObject = MakeGameObject(name, m_CanvasObject->QueryComponent<::Transform>(), true);
        Ref<QuarnEngine::GameObject> object = Script(gameObject);
        Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
        rect->set_sizeDelta(Vector2{100.0f, 50.0f});
        object->AddComponent<ScriptRenderer>();
        return object->AddComponent<T>();
    }
    // A raw image showing a texture of its own (the test binary has no white texture to fall back on).
    Ref<QuarnEngine::UI::RawImage> MakeTexturedRawImage(const char* name)
    {
        Ref<QuarnEngine::UI::RawImage> image = MakeGraphic<QuarnEngine::UI::RawImage>(name);
        // Kept in the field so that TearDown destroys it. The field holds one texture, so a test
        // calls this helper at most once.
        m_Texture = ScriptRuntime::New<QuarnEngine::Texture2D>(64, 64, QuarnEngine::TextureFormat::RGBA32, false);
        image->set_texture(m_Texture);
        return image;
    }
    // The stream vertices the builder holds after the graphic's geometry and its effects.
    static std::vector<QuarnEngine::UIVertex> Stream(const Ref<Graphic>& graphic)
    {
        // OnPopulateMesh is not open to the tests, but a class derived from Graphic may name it.
        // The pointer formed through Hook has the type of a member of Graphic, so it can be called
        // on a graphic that is no Hook at all, and the graphic's own override answers.
        struct Hook : Graphic
        {
            static void Populate(Graphic& g, const Ref<VertexHelper>& v)
            {
                // The declared pointer type picks the overload that takes a VertexHelper.
                void (Graphic::*populate)(Ref<VertexHelper>) = &Hook::OnPopulateMesh;
                (g.*populate)(v);
            }
        };
        Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
        Hook::Populate(*graphic.Get(), vh);
        // Applies the modifiers in component order, without asking whether each is enabled. The
        // checks on a disabled shadow and a disabled PositionAsUV1 rest on this: whether a
        // disabled effect writes is then decided in its own ModifyMesh.
        Ref<System::Array<QuarnEngine::Component>> components = graphic->get_gameObject()->GetComponents<QuarnEngine::Component>();
        for (const auto& component : *components.Get())
            if (auto modifier = ScriptRuntime::As<QuarnEngine::UI::IMeshModifier>(Ref<QuarnEngine::Component>(component)))
                modifier->ModifyMesh(vh);
        Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> list =
            ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::UIVertex>>();
        // The stream is expanded by the indices, one vertex per index, so a quad gives 6 entries
        // and not 4. A quad with one shadow copy therefore gives 12, and with four outline copies
        // 30.
        vh->GetUIVertexStream(list);
        vh->Dispose();
        std::vector<QuarnEngine::UIVertex> out;
        for (int32_t i = 0; i < list->Count(); ++i)
            out.push_back((*list)[i]);
        return out;
    }

    ::GameObject* m_CanvasObject = nullptr;
    // The script wrapper of the canvas component on m_CanvasObject; both are set in SetUp and name
    // the same object.
    Ref<ScriptCanvas> m_Canvas;
    // Null in tests that don't call MakeTexturedRawImage; TearDown destroys it when set.
    Ref<QuarnEngine::Texture2D> m_Texture;
};

// Color32 lives in QuarnEngine, so argument-dependent lookup inside the EXPECT_EQ templates
// doesn't look into this namespace. That is why the tests write EXPECT_TRUE((a == b)) for 32-bit
// colours: there the comparison stands in this namespace and ordinary lookup finds the operator.
bool operator==(const Color32& a, const Color32& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A table of single changes, each applied to a fresh image whose first rebuild is already done. A
// flag or a queue entry seen afterwards can then only come from the change itself.
TEST_F(GraphicTest, EachChangeMarksItsPartsAndQueuesOnce)
{
    // One change and what it must leave behind: the two dirty flags and a place in the graphic
    // queue. The queue is expected exactly where at least one flag is.
    struct Case
    {
        const char* trigger;
        std::function<void(GraphicTest&, const Ref<Image>&)> apply;
        bool vertices;
        bool material;
        bool queued;
    };
    const std::vector<Case> cases{
        {"colour set to the same value", [](GraphicTest&, const Ref<Image>& g) { g->set_color(g->get_color()); }, false, false, false},
        {"colour set to a new value", [](GraphicTest&, const Ref<Image>& g) { g->set_color(Color{1, 0, 0, 1}); }, true, false, true},
        {"material set to an equal dead object",
         [](GraphicTest&, const Ref<Image>& g) {
             // A destroyed object counts as equal to null in the engine's comparison, and the
             // image has no material set. Assigning the dead one is thus the same value again and
             // must mark nothing.
             Ref<QuarnEngine::Material> dead =
                 ScriptRuntime::New<QuarnEngine::Material>(System::String::FromUtf8("Shader \"X\" { }"));
             QuarnEngine::Object::DestroyImmediate(dead);
             g->set_material(dead);
         },
         false, false, false},
        {"disable", [](GraphicTest&, const Ref<Image>& g) { g->set_enabled(false); }, false, false, false},
        {"enable after disable",
         [](GraphicTest&, const Ref<Image>& g) {
             // The case before shows that disabling alone marks nothing, so both flags and the
             // queue entry seen here come from the enabling.
             g->set_enabled(false);
             g->set_enabled(true);
         },
         true, true, true},
        {"dimension change",
         [](GraphicTest&, const Ref<Image>& g) {
             // Only the width changes, from 100 to 120. The quad's corners depend on it and the
             // material doesn't, so the vertices alone are marked.
             ScriptRuntime::Cast<QuarnEngine::RectTransform>(g->get_transform())->set_sizeDelta(Vector2{120.0f, 50.0f});
         },
         true, false, true},
        {"parent change",
         [this](GraphicTest&, const Ref<Image>& g) {
             // The new parent lies under the same canvas, so the graphic keeps its canvas and the
             // change of parent by itself has to mark both parts. The fixture is reached through
             // the captured this; the parameter stays unused.
             Ref<QuarnEngine::GameObject> other = Script(MakeGameObject("Other", m_CanvasObject->QueryComponent<::Transform>(), true));
             g->get_transform()->SetParent(other->get_transform());
         },
         true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.trigger);
        Ref<Image> graphic = MakeImage(c.trigger);
        // Creating an image marks and queues it. This frame clears that, and the two assertions
        // stop the test if it did not, because the flags read further down would then mean
        // nothing.
        ScriptCanvas::SendWillRenderCanvases();
        ASSERT_FALSE(graphic->IsVerticesDirty());
        ASSERT_FALSE(graphic->IsMaterialDirty());
        c.apply(*this, graphic);
        EXPECT_EQ(graphic->IsVerticesDirty(), c.vertices);
        EXPECT_EQ(graphic->IsMaterialDirty(), c.material);
        EXPECT_EQ(WasQueued(Ref<Graphic>(graphic.Get())), c.queued);
        // WasQueued has put the graphic in the queue whatever it answered, so the queue is emptied
        // again before the next case.
        ScriptCanvas::SendWillRenderCanvases();
    }
}

// Follows the set of one canvas from two graphics to one to none, then sends a canvas change to a
// graphic that is already inactive.
TEST_F(GraphicTest, TheRegistryHoldsEachCanvasGraphicsWhileEnabledAndAnInactiveGraphicKeepsNoCanvas)
{
    Ref<Image> first = MakeImage("First");
    Ref<Image> second = MakeImage("Second");
    // This reference is used only while both graphics are enabled. The later checks ask the
    // registry anew, because the last graphic to leave takes the canvas's entry out of the map
    // with it.
    const GraphicRegistry::GraphicSet& set = GraphicRegistry::GetGraphicsForCanvas(m_Canvas);
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set[0].Get(), first.Get());
    EXPECT_EQ(set[1].Get(), second.Get());
    EXPECT_EQ(first->get_canvas().Get(), m_Canvas.Get());

    second->set_enabled(false);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(m_Canvas).Count(), 1);

    // Deactivating the game object must take the graphic out just as disabling the component does:
    // the count goes from 1 to 0.
    first->get_gameObject()->SetActive(false);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(m_Canvas).Count(), 0) << "the canvas left the map";
    // An inactive graphic told of a canvas change forgets its canvas and leaves the registry alone.
    ScriptRuntime::Ref<Graphic> asGraphic(first.Get());
    // Derived from Graphic only to name OnCanvasHierarchyChanged, as Hook in Stream does for
    // OnPopulateMesh.
    struct Hook : Graphic
    {
        static void Send(Graphic& g) { (g.*(&Hook::OnCanvasHierarchyChanged))(); }
    };
    // Counted before the call, so that an entry made by mistake for any canvas, not only this one,
    // shows as a difference.
    const int32_t canvases = GraphicRegistry::CanvasCount();
    Hook::Send(*asGraphic.Get());
    EXPECT_EQ(GraphicRegistry::CanvasCount(), canvases);
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(m_Canvas).Count(), 0);
}

// Checks the stage that rebuilds, then the uploaded quad, then the builder's other channels, which
// UploadedPositions doesn't read, and last the empty mesh.
TEST_F(GraphicTest, ThePreRenderRebuildUploadsTheBaseQuadAndOnlyThen)
{
    Ref<Image> graphic = MakeImage("Quad");
    graphic->set_color(Color{1.0f, 0.5f, 0.0f, 1.0f});
    Ref<ICanvasElement> element(graphic.Get());
    // Calls the element directly with a later stage than the one that rebuilds. The flags must
    // stay set and nothing may be uploaded; otherwise the frame below would have no work left to
    // show.
    element->Rebuild(CanvasUpdate::LatePreRender);
    EXPECT_TRUE(graphic->IsVerticesDirty()) << "only the pre-render stage rebuilds";
    EXPECT_EQ(NativeRenderer(Ref<Graphic>(graphic.Get())).GetMeshData(), nullptr);

    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_FALSE(graphic->IsVerticesDirty());
    EXPECT_FALSE(graphic->IsMaterialDirty());
    // The corners of the 100 x 50 rectangle about its centre, from the lower left up and round to
    // the lower right. The uvs further down are listed in the same order, so entry i of both
    // belongs to one vertex.
    const std::vector<Vector3> expected{{-50, -25, 0}, {-50, 25, 0}, {50, 25, 0}, {50, -25, 0}};
    EXPECT_EQ(UploadedPositions(Ref<Graphic>(graphic.Get())), expected);
    const SharedMeshData* data = NativeRenderer(Ref<Graphic>(graphic.Get())).GetMeshData();
    ASSERT_NE(data, nullptr);
    // Four vertices but two triangles of three indices each, so two corners are shared.
    EXPECT_EQ(data->GetIndexCount(), 6u);

    // The builder's quad: its uvs and 32-bit colour.
    Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
    struct Hook : Graphic
    {
        static void Populate(Graphic& g, const Ref<VertexHelper>& v)
        {
            void (Graphic::*populate)(Ref<VertexHelper>) = &Hook::OnPopulateMesh;
            (g.*populate)(v);
        }
    };
    Hook::Populate(*graphic.Get(), vh);
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        QuarnEngine::UIVertex v{};
        vh->PopulateUIVertex(v, i);
        EXPECT_EQ(v.position, expected[i]);
        EXPECT_EQ(v.uv0, uvs[i]);
        // The channel is cut and not rounded: 0.5 * 255 = 127.5 gives 127.
        EXPECT_TRUE((v.color == Color32{255, 127, 0, 255}));
    }
    vh->Dispose();

    // A negative width uploads an empty mesh.
    ScriptRuntime::Cast<QuarnEngine::RectTransform>(graphic->get_transform())->set_sizeDelta(Vector2{-10.0f, 50.0f});
    // The size is now -10 x 50. The frame still uploads, but a mesh without vertices, so the
    // earlier quad is gone from the renderer.
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_TRUE(UploadedPositions(Ref<Graphic>(graphic.Get())).empty());
}

// Compares an image built through the vertex builder with one on the legacy path. First their data
// must be separate, then a change to one must leave the other alone, and at last an effect must
// act alike on both.
TEST_F(GraphicTest, TwoGraphicsKeepTheirOwnCopiesAndBothGenerationPathsAgree)
{
    Ref<Image> builder = MakeImage("Builder");
    Ref<Image> legacy = MakeImage("Legacy");
    legacy->set_useLegacyMeshGeneration(true);
    ScriptRuntime::Cast<QuarnEngine::RectTransform>(legacy->get_transform())->set_anchoredPosition(Vector2{0.0f, 0.0f});
    ScriptCanvas::SendWillRenderCanvases();
    // The contents are equal, as the next check shows, so different addresses mean that each
    // renderer holds a copy of its own.
    EXPECT_NE(NativeRenderer(Ref<Graphic>(builder.Get())).GetMeshData(), NativeRenderer(Ref<Graphic>(legacy.Get())).GetMeshData());
    EXPECT_EQ(UploadedPositions(Ref<Graphic>(builder.Get())), UploadedPositions(Ref<Graphic>(legacy.Get())));

    ScriptCanvas::SendWillRenderCanvases();
    // Only the second image changes, to 10 x 10 with its first corner at (-5, -5). Were the data
    // shared, the first image's corner would move there too.
    ScriptRuntime::Cast<QuarnEngine::RectTransform>(legacy->get_transform())->set_sizeDelta(Vector2{10.0f, 10.0f});
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_EQ(UploadedPositions(Ref<Graphic>(builder.Get())).at(0), (Vector3{-50, -25, 0})) << "the first upload kept its data";
    EXPECT_EQ(UploadedPositions(Ref<Graphic>(legacy.Get())).at(0), (Vector3{-5, -5, 0}));

    // Mesh effects run on both paths alike.
    builder->get_gameObject()->AddComponent<ShiftEffect>();
    legacy->get_gameObject()->AddComponent<ShiftEffect>();
    // Back to the first size, so that the two results can be compared whole. The effect moves x by
    // 1, which takes the first corner from -50 to -49.
    ScriptRuntime::Cast<QuarnEngine::RectTransform>(legacy->get_transform())->set_sizeDelta(Vector2{100.0f, 50.0f});
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_EQ(UploadedPositions(Ref<Graphic>(builder.Get())).at(0), (Vector3{-49, -25, 0}));
    EXPECT_EQ(UploadedPositions(Ref<Graphic>(builder.Get())), UploadedPositions(Ref<Graphic>(legacy.Get())));
}

// Follows a colour change made while the graphic is culled: the frame takes it out of the queue
// but leaves it dirty, and OnCullingChanged is what brings it back once it shows.
TEST_F(GraphicTest, ACulledGraphicKeepsItsFlagsAndIsQueuedAgainWhenShown)
{
    Ref<Image> graphic = MakeImage("Culled");
    ScriptCanvas::SendWillRenderCanvases();
    // Set on the renderer directly, which doesn't tell the graphic. The test therefore calls
    // OnCullingChanged by hand wherever the graphic should react.
    graphic->get_canvasRenderer()->set_cull(true);
    graphic->set_color(Color{0, 1, 0, 1});
    ScriptCanvas::SendWillRenderCanvases();
    // The frame has passed the graphic over. The mark must survive, since it is the only record
    // that the new colour still has to be uploaded.
    EXPECT_TRUE(graphic->IsVerticesDirty());
    EXPECT_FALSE(WasQueued(Ref<Graphic>(graphic.Get())));
    // Takes out the entry WasQueued has just made; the next question must start from an empty
    // queue. The same holds for the frame after the second question.
    ScriptCanvas::SendWillRenderCanvases();

    graphic->OnCullingChanged();
    EXPECT_FALSE(WasQueued(Ref<Graphic>(graphic.Get()))) << "still culled";
    ScriptCanvas::SendWillRenderCanvases();
    graphic->get_canvasRenderer()->set_cull(false);
    // No longer culled and still dirty, so the graphic queues itself, and the frame that follows
    // uploads the colour and clears the mark.
    graphic->OnCullingChanged();
    EXPECT_TRUE(WasQueued(Ref<Graphic>(graphic.Get())));
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_FALSE(graphic->IsVerticesDirty());
}

// Without masks a maskable graphic keeps its own material; a clip rectangle from outside culls it while
// it misses the graphic's rectangle (in root-canvas space), tells the cull-state event once per change
// and queues the graphic again once it shows while dirty.
TEST_F(GraphicTest, AMaskableGraphicKeepsItsMaterialAndCullsAgainstAClipRectangle)
{
    Ref<Image> graphic = MakeImage("Maskable");
    // A material of the test's own, so the check on the rendering material can compare identity:
    // without a mask above, the very same object must come back, not a changed copy.
    Ref<QuarnEngine::Material> own = ScriptRuntime::New<QuarnEngine::Material>(System::String::FromUtf8("Shader \"X\" { }"));
    graphic->set_material(own);
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_EQ(graphic->get_materialForRendering().Get(), own.Get());
    EXPECT_EQ(graphic->StencilValue(), 0);

    graphic->set_maskable(true);
    EXPECT_FALSE(graphic->IsMaterialDirty()) << "the same value marks nothing";
    // Maskable is true by default, so the call before was no change and this one is the first that
    // marks the material.
    graphic->set_maskable(false);
    EXPECT_TRUE(graphic->IsMaterialDirty());
    EXPECT_FALSE(graphic->get_maskable());
    ScriptCanvas::SendWillRenderCanvases();

    // One entry for each time the event is raised, so the list shows how often it was raised as
    // well as with what.
    std::vector<bool> heard;
    graphic->get_onCullStateChanged()->AddListener(System::Action<bool>::FromLambda([&heard](bool cull) { heard.push_back(cull); }));
    struct Case
    {
        const char* clip;
        QuarnEngine::Rect rect;
        bool valid;
        bool culled;
    };
    // The graphic covers x from -50 to 50 and y from -25 to 25. An invalid rectangle culls however
    // large it is; one starting at x = 60 misses; one from 10 with size -20 spans -10 to 10 and
    // must count as overlapping, just like its upright twin.
    const std::vector<Case> cases{
        {"an invalid rectangle", {0, 0, 1000, 1000}, false, true},
        {"a rectangle over the graphic", {-10, -10, 20, 20}, true, false},
        {"a rectangle beside it", {60, 0, 10, 10}, true, true},
        {"the same outcome again", {200, 0, 10, 10}, true, true},
        {"an inverted rectangle over it", {10, 10, -20, -20}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clip);
        graphic->Cull(c.rect, c.valid);
        EXPECT_EQ(NativeRenderer(Ref<Graphic>(graphic.Get())).GetCull(), c.culled);
    }
    // Five calls but four entries: the fourth case leaves the graphic culled as the third did, so
    // it raises nothing.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));

    // Culled once more, this time with a colour change waiting. The valid rectangle below overlaps
    // the graphic, so it shows again and has to queue itself without a call from outside.
    graphic->Cull({0, 0, 1, 1}, false);
    graphic->set_color(Color{0, 0, 1, 1});
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_TRUE(graphic->IsVerticesDirty()) << "culled graphics keep their marks";
    graphic->Cull({0, 0, 1, 1}, true);
    EXPECT_TRUE(WasQueued(Ref<Graphic>(graphic.Get())));

    // SetClipRect passes the rectangle on to the renderer and switches its clipping, apart from
    // the culling that Cull decides. The third number is the width, hence 3; with false the
    // clipping goes off again.
    graphic->SetClipRect({1, 2, 3, 4}, true);
    EXPECT_TRUE(NativeRenderer(Ref<Graphic>(graphic.Get())).GetRectClipping());
    EXPECT_EQ(NativeRenderer(Ref<Graphic>(graphic.Get())).GetClipRect().width, 3.0f);
    graphic->SetClipRect({1, 2, 3, 4}, false);
    EXPECT_FALSE(NativeRenderer(Ref<Graphic>(graphic.Get())).GetRectClipping());
    QuarnEngine::Object::DestroyImmediate(own);
}

// The graphic ray caster answers for the graphics its canvas holds in the registry, the one registered
// last first; graphics of a nested canvas are that canvas's, and a caster comes with a canvas.
TEST_F(GraphicTest, TheGraphicRayCasterHitsTheGraphicsItsCanvasRegistered)
{
    using QuarnEngine::UI::GraphicRaycaster;
    using QuarnEngine::UI::PointerEventData;
    using QuarnEngine::UI::RaycastResults;
    Ref<GraphicRaycaster> caster = Script(*m_CanvasObject)->AddComponent<GraphicRaycaster>();
    ASSERT_TRUE(static_cast<bool>(caster)) << "the canvas already there serves";
    Ref<Image> below = MakeImage("Below");
    Ref<Image> above = MakeImage("Above");
    ::GameObject& innerObject = MakeGameObject("Inner", m_CanvasObject->QueryComponent<::Transform>(), true);
    // With a canvas of its own on this object, the image below it registers there. It covers the
    // same point as the other two and must still not show up among the outer caster's hits.
    Script(innerObject)->AddComponent<ScriptCanvas>();
    Ref<Image> nested = MakeImage("Nested", innerObject.QueryComponent<::Transform>());
    // Casts once and writes each hit as name:depth, so one comparison covers which graphics were
    // hit, in which order and at which depth. The numbering runs first each time, because the test
    // switches graphics off and on between casts.
    auto hits = [this, &caster](Vector2 at) {
        NumberDepths();
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>();
        data->set_position(at);
        Ref<RaycastResults> results = ScriptRuntime::New<RaycastResults>();
        caster->Raycast(data, results);
        std::vector<std::string> names;
        for (int32_t i = 0; i < results->Count(); ++i)
            names.push_back((*results)[i].gameObject->get_name()->ToUtf8() + ":" + std::to_string((*results)[i].depth));
        return names;
    };
    // The later image has the greater depth, 1 against 0, and comes first. The nested image is
    // absent although the point lies inside it.
    EXPECT_EQ(hits(Vector2{10.0f, 10.0f}), (std::vector<std::string>{"Above:1", "Below:0"}));
    EXPECT_EQ(hits(Vector2{80.0f, 10.0f}), std::vector<std::string>{}) << "outside every rectangle";
    above->set_enabled(false);
    EXPECT_EQ(hits(Vector2{10.0f, 10.0f}), std::vector<std::string>{"Below:0"});
    above->set_enabled(true);
    // This only takes the lower image out of the hits. It is still drawn and still numbered, so
    // the upper one keeps depth 1.
    below->set_raycastTarget(false);
    EXPECT_EQ(hits(Vector2{10.0f, 10.0f}), std::vector<std::string>{"Above:1"}) << "no ray-cast target";
    above->get_canvasRenderer()->set_cull(true);
    EXPECT_EQ(hits(Vector2{10.0f, 10.0f}), std::vector<std::string>{}) << "culled";
    EXPECT_EQ(GraphicRegistry::GetGraphicsForCanvas(Script(innerObject)->GetComponent<ScriptCanvas>()).Count(), 1);
    EXPECT_EQ(nested->get_canvas().Get(), Script(innerObject)->GetComponent<ScriptCanvas>().Get());

    // An object without a canvas: adding the caster must bring one along, whereas on the fixture's
    // object it used the canvas already there.
    Ref<QuarnEngine::GameObject> plain = Script(MakeGameObject("Plain", nullptr, true));
    plain->AddComponent<GraphicRaycaster>();
    EXPECT_TRUE(static_cast<bool>(plain->GetComponent<ScriptCanvas>())) << "the canvas came with the caster";
}

// The caster's camera by render mode and world camera: none for an overlay and for a camera canvas
// without its camera, else the world camera, else the main camera; an overlay's priorities are its
// sorting order and its root's render order, other canvases' the lowest.
TEST_F(GraphicTest, TheGraphicRayCastersCameraAndPrioritiesFollowTheRenderMode)
{
    using QuarnEngine::RenderMode;
    using QuarnEngine::UI::BaseRaycaster;
    using QuarnEngine::UI::GraphicRaycaster;
    Ref<GraphicRaycaster> caster = Script(*m_CanvasObject)->AddComponent<GraphicRaycaster>();
    // Makes an active camera with the given tag. The object is switched off before the tag is set
    // and on again after, since only that activation enters it in the tagged list the main camera
    // is looked up in.
    auto makeCamera = [this](const char* name, uint16_t tag) {
        ::GameObject& object = MakeGameObject(name);
        Ref<QuarnEngine::Camera> camera = Script(object)->AddComponent<QuarnEngine::Camera>();
        // A tagged object joins the tagged list on activation.
        Script(object)->SetActive(false);
        object.SetTag(tag);
        Script(object)->SetActive(true);
        return camera;
    };
    constexpr uint16_t kMainCameraTag = 5;
    Ref<QuarnEngine::Camera> own = makeCamera("Own", 0);
    Ref<QuarnEngine::Camera> main = makeCamera("Main", kMainCameraTag);
    // Makes sure the tag was taken and that the camera with tag 0 isn't found instead. The world
    // canvas case without a camera depends on it.
    ASSERT_EQ(QuarnEngine::Camera::get_main().Get(), main.Get());
    // A render mode, whether the canvas is given the camera called Own, and the camera the caster
    // must answer with.
    struct Case
    {
        const char* name;
        RenderMode mode;
        bool worldCamera;
        QuarnEngine::Camera* expected;
    };
    // The first case hands an overlay canvas a camera and still expects none, so the mode outranks
    // the camera. Without a world camera the two other modes differ: the camera canvas answers
    // with none, the world canvas with the main camera.
    const Case cases[] = {
        {"overlay", RenderMode::ScreenSpaceOverlay, true, nullptr},
        {"camera canvas without its camera", RenderMode::ScreenSpaceCamera, false, nullptr},
        {"camera canvas", RenderMode::ScreenSpaceCamera, true, own.Get()},
        {"world canvas without a camera", RenderMode::WorldSpace, false, main.Get()},
        {"world canvas", RenderMode::WorldSpace, true, own.Get()},
    };
    // A number other than the default, so that the overlay case shows the canvas's own order
    // coming through and not a zero.
    m_Canvas->set_sortingOrder(7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Canvas->set_renderMode(c.mode);
        // The canvas is shared by all cases, so the camera is set or cleared each time and none is
        // left over from the case before.
        m_Canvas->set_worldCamera(c.worldCamera ? own : Ref<QuarnEngine::Camera>());
        EXPECT_EQ(caster->get_eventCamera().Get(), c.expected);
        const bool overlay = c.mode == RenderMode::ScreenSpaceOverlay;
        EXPECT_EQ(caster->get_sortOrderPriority(), overlay ? 7 : BaseRaycaster::kLowestPriority);
        EXPECT_EQ(caster->get_renderOrderPriority(), overlay ? m_Canvas->get_rootCanvas()->get_renderOrder() : BaseRaycaster::kLowestPriority);
    }
    // The loop's last case left the canvas in world space. With the world camera cleared and the
    // main camera's object inactive, neither source has a camera to give.
    main->get_gameObject()->SetActive(false);
    m_Canvas->set_worldCamera(Ref<QuarnEngine::Camera>());
    EXPECT_TRUE(caster->get_eventCamera().IsNull()) << "a world canvas without any camera";
}

// On an overlay canvas: hits at distance 0, deepest first, their indices continuing the list, each
// field filled; a graphic turned away is left out only while reversed graphics are ignored; one that
// takes no ray casts, is culled or has no depth (its canvas has not numbered it) never.
TEST_F(GraphicTest, TheGraphicRayCasterReportsOverlayHitsDeepestFirstWithEveryField)
{
    using QuarnEngine::UI::GraphicRaycaster;
    using QuarnEngine::UI::PointerEventData;
    using QuarnEngine::UI::RaycastResult;
    using QuarnEngine::UI::RaycastResults;
    // Sorting order 3 is looked for in each hit further down, so the field can be told from a
    // default.
    m_Canvas->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    m_Canvas->set_sortingOrder(3);
    Ref<GraphicRaycaster> caster = Script(*m_CanvasObject)->AddComponent<GraphicRaycaster>();
    EXPECT_TRUE(caster->get_ignoreReversedGraphics());
    EXPECT_EQ(caster->get_blockingObjects(), GraphicRaycaster::BlockingObjects::None);
    Ref<Image> below = MakeImage("Below");
    Ref<Image> above = MakeImage("Above");
    NumberDepths();
    Ref<QuarnEngine::RectTransform> rect = above->get_rectTransform();
    // Points are given relative to this centre, so the test doesn't depend on where the canvas
    // lies on the screen.
    const Vector3 centre = rect->get_position();
    auto cast = [&caster](Vector2 at) {
        Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>();
        data->set_position(at);
        Ref<RaycastResults> results = ScriptRuntime::New<RaycastResults>();
        results->Add(RaycastResult{}); // a hit of another caster already listed
        caster->Raycast(data, results);
        std::vector<RaycastResult> hits;
        // Starts at 1 to leave out the placeholder put in above, so the returned hits are only
        // this caster's.
        for (int32_t i = 1; i < results->Count(); ++i)
            hits.push_back((*results)[i]);
        return hits;
    };
    // 5 to the right and 3 down: well inside the half sizes of 50 and 25, but off the centre, so a
    // caster that reported the rectangle's position instead of the pointer's would show.
    const Vector2 at{centre.x + 5.0f, centre.y - 3.0f};
    std::vector<RaycastResult> hits = cast(at);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject.Get(), above->get_gameObject().Get());
    EXPECT_EQ(hits[1].gameObject.Get(), below->get_gameObject().Get());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The index continues from the length of the list: with one entry there beforehand, the
        // hits get 1 and 2 and not 0 and 1.
        EXPECT_EQ(hits[i].index, static_cast<float>(i + 1)) << "after the one listed";
        EXPECT_EQ(hits[i].distance, 0.0f);
        EXPECT_EQ(hits[i].depth, i == 0 ? above->get_depth() : below->get_depth());
        EXPECT_EQ(hits[i].sortingOrder, 3);
        EXPECT_EQ(hits[i].sortingLayer, m_Canvas->get_sortingLayerID());
        EXPECT_EQ(hits[i].raycaster.Get(), caster.Get());
        EXPECT_EQ(hits[i].screenPosition, at);
        EXPECT_EQ(hits[i].worldNormal, (Vector3{0.0f, 0.0f, -1.0f}));
        EXPECT_EQ(hits[i].displayIndex, 0);
    }
    EXPECT_GT(above->get_depth(), below->get_depth());

    // Turned half round about y: faces away from the viewer.
    rect->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    hits = cast(at);
    ASSERT_EQ(hits.size(), 1u) << "reversed graphics ignored";
    EXPECT_EQ(hits[0].gameObject.Get(), below->get_gameObject().Get());
    caster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(cast(at).size(), 2u) << "reversed graphics hit";
    // Turned back, as each exclusion below is tried alone and undone before the next. With only
    // one cause active, the count of 1 names it.
    rect->set_rotation(QuarnEngine::Quaternion::get_identity());

    above->set_raycastTarget(false);
    EXPECT_EQ(cast(at).size(), 1u) << "no ray-cast target";
    above->set_raycastTarget(true);
    above->get_canvasRenderer()->set_cull(true);
    EXPECT_EQ(cast(at).size(), 1u) << "culled";
    above->get_canvasRenderer()->set_cull(false);
    // Made after the last numbering, so it has depth -1 and the count stays at 2 although it
    // covers the point. After NumberDepths it has the greatest depth and leads the list.
    Ref<Image> fresh = MakeImage("Fresh");
    EXPECT_EQ(fresh->get_depth(), -1);
    EXPECT_EQ(cast(at).size(), 2u) << "no depth before the canvas numbers it";
    NumberDepths();
    hits = cast(at);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject.Get(), fresh->get_gameObject().Get()) << "drawn last, on top";
    // 80 to the right of the centre, beyond the half width of 50.
    EXPECT_TRUE(cast(Vector2{centre.x + 80.0f, centre.y}).empty()) << "outside every rectangle";
}

// Each case builds canvas, Outer, Inner and Target in one line and puts filters on that line.
// Raycast starts at Target and walks up, so the result shows which filters were asked.
TEST_F(GraphicTest, TheFilterWalkAsksTheFiltersUpToACanvasThatSortsOnItsOwn)
{
    struct Case
    {
        const char* setup;
        std::function<void(GraphicTest&, ::GameObject& outer, ::GameObject& inner, const Ref<Image>&)> apply;
        bool hit;
    };
    // Puts a canvas group on the object. A group whose blocksRaycasts is false refuses the cast;
    // one that ignores its parents keeps the walk from asking the groups above it. The ignore flag
    // is set on the native group, and only when wanted.
    auto group = [this](GraphicTest&, ::GameObject& on, bool blocks, bool ignoreParents) {
        ::GameObject& object = on;
        Ref<QuarnEngine::CanvasGroup> g = Script(object)->AddComponent<QuarnEngine::CanvasGroup>();
        g->set_blocksRaycasts(blocks);
        if (ignoreParents)
            static_cast<::CanvasGroup*>(g->GetCachedPtr())->SetIgnoreParentGroups(true);
    };
    const std::vector<Case> cases{
        {"no filters", [](GraphicTest&, ::GameObject&, ::GameObject&, const Ref<Image>&) {}, true},
        {"the graphic's own filter rejects",
         [](GraphicTest&, ::GameObject&, ::GameObject&, const Ref<Image>& g) { g->get_gameObject()->AddComponent<FixedFilter>()->m_Valid = false; },
         false},
        {"a blocking group above", [&](GraphicTest&, ::GameObject& outer, ::GameObject&, const Ref<Image>&) { group(*this, outer, false, false); }, false},
        {"a group ignoring its parents stops the group checks",
         [&](GraphicTest&, ::GameObject& outer, ::GameObject& inner, const Ref<Image>&) {
             // The outer group alone would refuse, as the case before shows. The inner one accepts
             // and ignores its parents, so the outer one isn't asked and the graphic is hit.
             group(*this, outer, false, false);
             group(*this, inner, true, true);
         },
         true},
        {"but not other filters further up",
         [&](GraphicTest&, ::GameObject& outer, ::GameObject& inner, const Ref<Image>&) {
             // Ignoring the parents holds for groups only: a filter of another kind on the outer
             // object is still asked, and it refuses.
             group(*this, inner, true, true);
             Script(outer)->AddComponent<FixedFilter>()->m_Valid = false;
         },
         false},
        {"the walk ends at a canvas with override sorting",
         [&](GraphicTest&, ::GameObject& outer, ::GameObject& inner, const Ref<Image>&) {
             // The same refusing outer group, now above a canvas that sorts on its own. The walk
             // stops at that canvas, so the outer group has no say.
             group(*this, outer, false, false);
             Script(inner)->AddComponent<ScriptCanvas>()->set_overrideSorting(true);
         },
         true},
    };
    // Every case gets a new line of objects. Those of earlier cases stay under the canvas, but the
    // walk only goes up from its own target and never meets them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setup);
        ::GameObject& outer = MakeGameObject("Outer", m_CanvasObject->QueryComponent<::Transform>(), true);
        ::GameObject& inner = MakeGameObject("Inner", outer.QueryComponent<::Transform>(), true);
        Ref<Image> graphic = MakeImage("Target", inner.QueryComponent<::Transform>());
        c.apply(*this, outer, inner, graphic);
        EXPECT_EQ(graphic->Raycast(Vector2{0, 0}, Ref<QuarnEngine::Camera>()), c.hit);
    }
}

// Fades act on the renderer's colour. The inactive object lets the end values be checked without
// letting time pass.
TEST_F(GraphicTest, CrossFadesRunOnTheRendererColour)
{
    Ref<Image> graphic = MakeImage("Fading");
    Ref<ScriptRenderer> renderer = graphic->get_canvasRenderer();
    renderer->SetColor(Color{1, 1, 1, 1});
    // The target is the colour the renderer already has, so there is nothing to fade.
    graphic->CrossFadeColor(Color{1, 1, 1, 1}, 1.0f, true, true);
    EXPECT_EQ(renderer->GetColor(), (Color{1, 1, 1, 1})) << "towards the current colour starts nothing";

    // On an inactive object the end colour arrives at once; alpha-only keeps the channels.
    graphic->get_gameObject()->SetActive(false);
    renderer->SetColor(Color{0.2f, 0.4f, 0.6f, 1.0f});
    // Only alpha is faded: 0.2, 0.4 and 0.6 stay while alpha goes from 1 to 0.5.
    graphic->CrossFadeAlpha(0.5f, 1.0f, true);
    EXPECT_EQ(renderer->GetColor(), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    // The last argument leaves alpha out, so the target's alpha of 0 is ignored and the 0.5 from
    // the step before remains.
    graphic->CrossFadeColor(Color{1, 0, 0, 0}, 1.0f, true, false);
    EXPECT_EQ(renderer->GetColor(), (Color{1, 0, 0, 0.5f})) << "rgb only";
    EXPECT_EQ(graphic->get_color(), (Color{1, 1, 1, 1})) << "the graphic's own colour is not faded";
}

// With no renderer there is nowhere to upload to or to fade. Both must pass quietly, and the
// vertices stay marked because no rebuild was done.
TEST_F(GraphicTest, WithoutACanvasRendererAGraphicSkipsRebuildsAndFades)
{
    Ref<Image> graphic = MakeImage("Bare", nullptr, false);
    graphic->set_color(Color{0, 0, 1, 1});
    ScriptCanvas::SendWillRenderCanvases();
    graphic->CrossFadeAlpha(0.0f, 1.0f, true);
    // An exception raised during the frame or the fade would be found in the log, not in the
    // test's own call stack, so the log is searched.
    EXPECT_FALSE(m_Log.HasEntryContaining("Exception"));
    EXPECT_TRUE(graphic->IsVerticesDirty());

    // A mesh effect without a graphic only keeps its values.
    ::GameObject& alone = MakeGameObject("Alone", nullptr, true);
    Ref<ShiftEffect> effect = Script(alone)->AddComponent<ShiftEffect>();
    // Disabling is a change that would mark the graphic's vertices. Here there is no graphic on
    // the object, so it has to cope with none.
    effect->set_enabled(false);
    EXPECT_TRUE(effect->get_graphic().IsNull());
}

TEST_F(GraphicTest, ARawImageMapsItsUvRectangleAndSizesToItsTexture)
{
    Ref<QuarnEngine::UI::RawImage> image = MakeGraphic<QuarnEngine::UI::RawImage>("Raw");
    // Compared with whatever get_whiteTexture returns, so the check is on the fallback chosen and
    // not on the texture being there.
    EXPECT_EQ(image->get_mainTexture().Get(), QuarnEngine::Texture2D::get_whiteTexture().Get()) << "no texture: the white one";
    Ref<QuarnEngine::Texture2D> texture =
        ScriptRuntime::New<QuarnEngine::Texture2D>(100, 50, QuarnEngine::TextureFormat::RGBA32, false);
    image->set_texture(texture);
    // Clears the marks left by creating the image and setting its texture; what is read below then
    // belongs to the uv rectangle alone.
    ScriptCanvas::SendWillRenderCanvases();
    image->set_uvRect(QuarnEngine::Rect{0.0f, 0.0f, 2.0f, 2.0f});
    EXPECT_TRUE(image->IsVerticesDirty());
    EXPECT_FALSE(image->IsMaterialDirty());
    const std::vector<QuarnEngine::UIVertex> quad = Stream(Ref<Graphic>(image.Get()));
    ASSERT_EQ(quad.size(), 6u);
    // The stream runs through the corners as 0, 1, 2, 2, 3, 0, so entry 2 is the upper right one,
    // where uv x and y both reach the rectangle's size of 2.
    EXPECT_EQ(quad[2].uv0, (Vector2{2, 2})) << "the texture repeats twice each way";

    struct Case
    {
        float uvWidth;
        Vector2 size;
    };
    // The native size is the texture's size times the uv size, in whole units: 100 * 0.5 = 50
    // wide, and 100 * 0.025 = 2.5, which ends as 2. The height is 50 * 1 = 50 in both.
    for (const Case& c : {Case{0.5f, {50, 50}}, Case{0.025f, {2, 50}}})
    {
        SCOPED_TRACE(c.uvWidth);
        image->set_uvRect(QuarnEngine::Rect{0.0f, 0.0f, c.uvWidth, 1.0f});
        image->SetNativeSize();
        EXPECT_EQ(ScriptRuntime::Cast<QuarnEngine::RectTransform>(image->get_transform())->get_sizeDelta(), c.size);
    }
    ScriptCanvas::SendWillRenderCanvases();
    image->set_texture(texture);
    EXPECT_FALSE(image->IsVerticesDirty()) << "the same texture marks nothing";
    EXPECT_FALSE(image->IsMaterialDirty());
    QuarnEngine::Object::DestroyImmediate(texture);
}

// Reads the mesh through Stream, so each effect shows without a frame. The shadow comes first,
// then an outline on the same object with the shadow switched off, then PositionAsUV1.
TEST_F(GraphicTest, ShadowsAndOutlinesCopyTheStreamAndPositionAsUv1WritesEvenWhenDisabled)
{
    Ref<QuarnEngine::UI::RawImage> image = MakeTexturedRawImage("Shadowed");
    Ref<QuarnEngine::UI::Shadow> shadow = image->get_gameObject()->AddComponent<QuarnEngine::UI::Shadow>();
    std::vector<QuarnEngine::UIVertex> stream = Stream(Ref<Graphic>(image.Get()));
    ASSERT_EQ(stream.size(), 12u);
    // The copy comes first and the original after it, so the original is drawn on top. Entry i + 6
    // is the source of entry i, moved by the default distance of (1, -1). The default shadow is
    // black at half alpha, which is cut to 127.
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(stream[i].position.x, stream[i + 6].position.x + 1.0f);
        EXPECT_EQ(stream[i].position.y, stream[i + 6].position.y - 1.0f);
        EXPECT_TRUE((stream[i].color == Color32{0, 0, 0, 127}));
        EXPECT_TRUE((stream[i + 6].color == Color32{255, 255, 255, 255}));
    }
    struct AlphaCase
    {
        float sourceAlpha;
        bool useGraphicAlpha;
        uint8_t shadowAlpha;
    };
    // With the graphic's alpha in use, the shadow's 127 is scaled by the vertex alpha: 127 * 128 /
    // 255 = 63.7, cut to 63. An opaque source leaves 127, and so does any source once
    // useGraphicAlpha is off.
    for (const AlphaCase& c : {AlphaCase{128.0f / 255.0f, true, 63}, AlphaCase{1.0f, true, 127}, AlphaCase{128.0f / 255.0f, false, 127}})
    {
        SCOPED_TRACE(c.sourceAlpha);
        image->set_color(Color{1, 1, 1, c.sourceAlpha});
        shadow->set_useGraphicAlpha(c.useGraphicAlpha);
        EXPECT_EQ(Stream(Ref<Graphic>(image.Get()))[0].color.a, c.shadowAlpha);
    }
    // Each axis is held to the range -600 to 600, so (700, -800) becomes (600, -600). The setter
    // compares after this, which is why setting (600, -600) later is no change.
    shadow->set_effectDistance(Vector2{700, -800});
    EXPECT_EQ(shadow->get_effectDistance(), (Vector2{600, -600}));
    ScriptCanvas::SendWillRenderCanvases();
    shadow->set_effectDistance(Vector2{600, -600});
    EXPECT_FALSE(image->IsVerticesDirty()) << "the same clamped distance marks nothing";
    // Unlike the distance, the colour isn't compared with the old one: handing back the same value
    // still marks the vertices.
    shadow->set_effectColor(shadow->get_effectColor());
    EXPECT_TRUE(image->IsVerticesDirty()) << "a colour always marks";
    shadow->set_effectDistance(Vector2{1, -1});
    shadow->set_enabled(false);
    EXPECT_EQ(Stream(Ref<Graphic>(image.Get())).size(), 6u) << "a disabled shadow leaves the mesh alone";

    image->get_gameObject()->AddComponent<QuarnEngine::UI::Outline>()->set_effectDistance(Vector2{2, 3});
    stream = Stream(Ref<Graphic>(image.Get()));
    // The disabled shadow adds nothing. The outline makes 4 copies of the 6 vertices and keeps the
    // original: 5 * 6 = 30.
    ASSERT_EQ(stream.size(), 30u);
    // One row per copy in stream order, the signs of x and y running through all four pairs. The
    // last row is the original at entries 24 to 29, compared with itself.
    const float offsets[5][2] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}, {0, 0}};
    for (int32_t copy = 0; copy < 5; ++copy)
        for (int32_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(copy * 6 + i);
            EXPECT_EQ(stream[copy * 6 + i].position.x, stream[24 + i].position.x + offsets[copy][0]);
            EXPECT_EQ(stream[copy * 6 + i].position.y, stream[24 + i].position.y + offsets[copy][1]);
        }

    Ref<QuarnEngine::UI::PositionAsUV1> uv1 = image->get_gameObject()->AddComponent<QuarnEngine::UI::PositionAsUV1>();
    // This effect doesn't look at its own enabled state, so after being disabled it still writes x
    // and y of the position into uv1, here for the outline's copies too.
    uv1->set_enabled(false);
    for (const QuarnEngine::UIVertex& v : Stream(Ref<Graphic>(image.Get())))
        EXPECT_EQ(v.uv1, (Vector2{v.position.x, v.position.y}));
}

// Covers what the tests on Stream leave out: that the effect's copy really reaches the renderer,
// and in which frame.
TEST_F(GraphicTest, TheRendererHoldsTheShadowAndTheQuadAndAColourChangeUploadsInTheNextFrameOnly)
{
    Ref<QuarnEngine::UI::RawImage> image = MakeTexturedRawImage("Behind");
    image->get_gameObject()->AddComponent<QuarnEngine::UI::Shadow>();
    ScriptCanvas::SendWillRenderCanvases();
    const std::vector<Vector3> uploaded = UploadedPositions(Ref<Graphic>(image.Get()));
    ASSERT_EQ(uploaded.size(), 12u);
    // The quad's corner (-50, -25) moved by the shadow's (1, -1) gives (-49, -26).
    EXPECT_EQ(uploaded[0], (Vector3{-49, -26, 0})) << "the shadow first";
    EXPECT_EQ(uploaded[6], (Vector3{-50, -25, 0})) << "then the quad at the rectangle's corners";
    // Held, so that a new upload cannot reuse its address.
    SharedMeshData* first = NativeRenderer(Ref<Graphic>(image.Get())).GetMeshData();
    // The extra reference must be paired with the Release below. Until then a different address is
    // sure to mean different data.
    first->Acquire();
    image->set_color(Color{0, 0, 1, 1});
    EXPECT_EQ(NativeRenderer(Ref<Graphic>(image.Get())).GetMeshData(), first) << "nothing before the frame";
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_NE(NativeRenderer(Ref<Graphic>(image.Get())).GetMeshData(), first);
    first->Release();
    const SharedMeshData* second = NativeRenderer(Ref<Graphic>(image.Get())).GetMeshData();
    // Nothing was changed since the last frame, so the renderer must still hold the same data at
    // the same address.
    ScriptCanvas::SendWillRenderCanvases();
    EXPECT_EQ(NativeRenderer(Ref<Graphic>(image.Get())).GetMeshData(), second) << "an unchanged frame uploads nothing";
}

// Each case puts several layout elements on one object and asks for its sizes along axis 0, the
// horizontal one.
TEST_F(GraphicTest, LayoutQueriesTakeTheHighestPriorityOpinionAndTheLargestAmongEquals)
{
    struct Element
    {
        int32_t priority;
        float min;
        float preferred;
        bool enabled = true;
    };
    struct Case
    {
        const char* elements;
        std::vector<Element> on;
        float minWidth;
        float preferredWidth;
    };
    // The order of the rules shows in the numbers. Priority 2 wins with 20 and 30 although
    // priority 1 prefers 90; its -1 counts as no answer and lets 10 and 90 through; among equals
    // the largest wins. Preferred is raised to the minimum: 60 against 40 gives 60.
    const std::vector<Case> cases{
        {"none: the default", {}, 0, 0},
        {"priority 2 over 1", {{1, 10, 90}, {2, 20, 30}}, 20, 30},
        {"a negative value is no opinion, even at a higher priority", {{1, 10, 90}, {2, -1, -1}}, 10, 90},
        {"equal priorities: 50 and 80 give 80", {{1, 50, 50}, {1, 80, 80}}, 80, 80},
        {"preferred never below minimum", {{1, 60, 40}}, 60, 60},
        {"a disabled element is left out", {{1, 10, 10}, {5, 70, 70, false}}, 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elements);
        ::GameObject& gameObject = MakeGameObject("Laid out", m_CanvasObject->QueryComponent<::Transform>(), true);
        Ref<QuarnEngine::GameObject> object = Script(gameObject);
        for (const Element& e : c.on)
        {
            Ref<FixedLayoutElement> element = object->AddComponent<FixedLayoutElement>();
            element->m_Priority = e.priority;
            element->m_Min = e.min;
            element->m_Preferred = e.preferred;
            // Set last, after the element has its values. A disabled element must not count even
            // with the highest priority, 5 in the last case.
            element->set_enabled(e.enabled);
        }
        Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
        EXPECT_EQ(QuarnEngine::UI::LayoutUtility::GetMinSize(rect, 0), c.minWidth);
        EXPECT_EQ(QuarnEngine::UI::LayoutUtility::GetPreferredSize(rect, 0), c.preferredWidth);
        EXPECT_EQ(QuarnEngine::UI::LayoutUtility::GetFlexibleSize(rect, 0), 0.0f);
    }
    // A null rectangle answers 0 and doesn't raise.
    EXPECT_EQ(QuarnEngine::UI::LayoutUtility::GetMinWidth(Ref<QuarnEngine::RectTransform>()), 0.0f);
}

using VertexHelperTest = ScriptAPIFixtures::ScriptAPIFixture;

// Checks the values the short form of AddVert fills in, a quad added behind vertices that no
// triangle uses, and reading past the end.
TEST_F(VertexHelperTest, BuildsChannelsQuadsAndMeshes)
{
    Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
    vh->Clear();
    EXPECT_EQ(vh->get_currentVertCount(), 0);
    EXPECT_EQ(vh->get_currentIndexCount(), 0);

    for (int32_t i = 0; i < 4; ++i)
        vh->AddVert(Vector3{float(i), 0, 0}, Color32{1, 2, 3, 4}, Vector2{0, 0});
    QuarnEngine::UIVertex v{};
    // Only position, colour and uv0 were passed. The normal of (0, 0, -1), the tangent and the
    // zero uvs are the builder's own defaults.
    vh->PopulateUIVertex(v, 3);
    EXPECT_EQ(v.normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(v.tangent, (QuarnEngine::Vector4{1, 0, 0, -1}));
    EXPECT_EQ(v.uv1, (Vector2{0, 0}));
    EXPECT_EQ(v.uv2, (Vector2{0, 0}));
    EXPECT_EQ(v.uv3, (Vector2{0, 0}));

    Ref<System::Array<QuarnEngine::UIVertex>> quad = System::Array<QuarnEngine::UIVertex>::New(4);
    // An empty message means that nothing was raised. The quad brings 4 vertices, 8 in all, and 6
    // indices; the four single vertices have no indices, so the stream below holds 6 entries and
    // not 10.
    EXPECT_EQ(RaisedBy([&] { vh->AddUIVertexQuad(quad); }).message, "");
    Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> stream =
        ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::UIVertex>>();
    EXPECT_EQ(RaisedBy([&] { vh->GetUIVertexStream(stream); }).message, "");
    ASSERT_EQ(stream->Count(), 6);
    EXPECT_EQ((*stream)[0].position, (Vector3{0, 0, 0})) << "the stream expands indices 4, 5, 6, 6, 7, 4";
    // The 8 vertices are numbered 0 to 7, so 8 is the first index outside.
    EXPECT_EQ(RaisedBy([&] { vh->PopulateUIVertex(v, 8); }).className, "IndexOutOfRangeException");
    vh->Dispose();
}

// A quad lands in every channel as four single vertices would (its uv2 and uv3 dropped), with its two
// triangles offset by the vertices already there; a short array appends what it has, then raises. The
// filled mesh's bounds and its sub-mesh's box cover the vertices.
TEST_F(VertexHelperTest, QuadsFillEveryChannelAndTheMeshBoundsCoverThem)
{
    Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
    // One vertex ahead of the quad makes its indices start at 1. With an empty builder a missing
    // offset would go unnoticed. It also lies outside the quad, which tells the two boxes apart
    // further down.
    vh->AddVert(Vector3{-1, -2, 0}, Color32{9, 9, 9, 9}, Vector2{0, 0});
    Ref<System::Array<QuarnEngine::UIVertex>> quad = System::Array<QuarnEngine::UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        // Each vertex and channel gets values that depend on i or differ from the defaults, so a
        // swapped or skipped channel shows. The values for uv2 and uv3 are there to be dropped.
        QuarnEngine::UIVertex& v = quad->Data()[i];
        const float f = float(i);
        v.position = Vector3{f, 2 * f, 3 * f};
        v.color = Color32{uint8_t(i), 2, 3, 4};
        v.uv0 = Vector2{f, 1};
        v.uv1 = Vector2{2, f};
        v.uv2 = Vector2{5, 5};
        v.uv3 = Vector2{6, 6};
        v.normal = Vector3{0, f, 1};
        v.tangent = QuarnEngine::Vector4{f, 0, 0, 1};
    }
    vh->AddUIVertexQuad(quad);
    ASSERT_EQ(vh->get_currentVertCount(), 5);
    ASSERT_EQ(vh->get_currentIndexCount(), 6);
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        QuarnEngine::UIVertex v{};
        // One further on, past the single vertex added first.
        vh->PopulateUIVertex(v, i + 1);
        const QuarnEngine::UIVertex& in = quad->Data()[i];
        EXPECT_EQ(v.position, in.position);
        EXPECT_EQ(v.color.r, in.color.r);
        EXPECT_EQ(v.uv0, in.uv0);
        EXPECT_EQ(v.uv1, in.uv1);
        EXPECT_EQ(v.uv2, (Vector2{0, 0}));
        EXPECT_EQ(v.uv3, (Vector2{0, 0}));
        EXPECT_EQ(v.normal, in.normal);
        EXPECT_EQ(v.tangent, in.tangent);
    }
    Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> stream =
        ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::UIVertex>>();
    vh->GetUIVertexStream(stream);
    // The x positions equal the position in the quad, so indices 1, 2, 3, 3, 4, 1 less the offset
    // of 1 read as 0, 1, 2, 2, 3, 0.
    const float expected[] = {0, 1, 2, 2, 3, 0};
    ASSERT_EQ(stream->Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ((*stream)[i].position.x, expected[i]) << "indices 1, 2, 3, 3, 4, 1";

    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    vh->FillMesh(mesh);
    const ::Mesh& native = GetNativeOfScriptObject<::Mesh>(mesh.Get());
    // The mesh's box covers every vertex, so it reaches down to the lone one at (-1, -2, 0). The
    // sub-mesh's box covers only what its triangles use and starts at (0, 0, 0). Both end at (3,
    // 6, 9), the quad's vertex 3.
    EXPECT_EQ(native.GetBounds().GetMin(), (Vector3f(-1, -2, 0)));
    EXPECT_EQ(native.GetBounds().GetMax(), (Vector3f(3, 6, 9)));
    EXPECT_EQ(native.GetSubMesh(0).localAABB.GetMin(), (Vector3f(0, 0, 0))) << "the triangles' vertices only";
    EXPECT_EQ(native.GetSubMesh(0).localAABB.GetMax(), (Vector3f(3, 6, 9)));

    Ref<System::Array<QuarnEngine::UIVertex>> shorter = System::Array<QuarnEngine::UIVertex>::New(2);
    EXPECT_EQ(RaisedBy([&] { vh->AddUIVertexQuad(shorter); }).className, "IndexOutOfRangeException");
    // The two vertices the short array had were appended before the raise, 5 + 2 = 7. The indices
    // come after the vertices, so none were added and the count stays 6.
    EXPECT_EQ(vh->get_currentVertCount(), 7);
    EXPECT_EQ(vh->get_currentIndexCount(), 6);
    vh->Dispose();
    QuarnEngine::Object::DestroyImmediate(mesh);
}

// A run of quads in one call fills every channel and index as the same quads added one at a time,
// across more quads than one gathered run holds, and drops a last partial quad.
TEST_F(VertexHelperTest, QuadsAddedInRunsMatchQuadsAddedOneAtATime)
{
    // 151 vertices: 37 whole quads and 3 left over, which are too few for another quad and must be
    // dropped.
    constexpr int32_t kVertices = 4 * 37 + 3;
    std::vector<QuarnEngine::UIVertex> vertices(kVertices);
    for (int32_t i = 0; i < kVertices; ++i)
    {
        QuarnEngine::UIVertex& v = vertices[size_t(i)];
        const float f = float(i);
        v.position = Vector3{f, -f, 0.5f * f};
        v.color = Color32{uint8_t(i), uint8_t(2 * i), 3, 4};
        v.uv0 = Vector2{f, 1};
        v.uv1 = Vector2{2, f};
        v.uv2 = Vector2{5, 5};
        v.uv3 = Vector2{6, 6};
        v.normal = Vector3{0, f, 1};
        v.tangent = QuarnEngine::Vector4{f, 0, 0, 1};
    }
    Ref<VertexHelper> inRuns = ScriptRuntime::New<VertexHelper>();
    Ref<VertexHelper> oneByOne = ScriptRuntime::New<VertexHelper>();
    // Both builders start with one vertex, so the runs have to carry the index offset just as the
    // single quads do.
    inRuns->AddVert(Vector3{-1, -2, 0}, Color32{9, 9, 9, 9}, Vector2{0, 0});
    oneByOne->AddVert(Vector3{-1, -2, 0}, Color32{9, 9, 9, 9}, Vector2{0, 0});
    inRuns->AddUIVertexQuads(vertices.data(), kVertices);
    Ref<System::Array<QuarnEngine::UIVertex>> quad = System::Array<QuarnEngine::UIVertex>::New(4);
    // The condition leaves the partial quad out here too: the last round has q = 144, and 148 + 4
    // = 152 exceeds 151.
    for (int32_t q = 0; q + 4 <= kVertices; q += 4)
    {
        // One array serves all the quads and is overwritten each round, so the comparison also
        // relies on AddUIVertexQuad having copied the values out.
        for (int32_t k = 0; k < 4; ++k)
            quad->Data()[k] = vertices[size_t(q + k)];
        oneByOne->AddUIVertexQuad(quad);
    }
    // 1 + 148 = 149. The fixed number matters because the other checks only compare the two
    // builders and would miss an error common to both.
    ASSERT_EQ(inRuns->get_currentVertCount(), 1 + 4 * 37);
    ASSERT_EQ(inRuns->get_currentVertCount(), oneByOne->get_currentVertCount());
    ASSERT_EQ(inRuns->get_currentIndexCount(), oneByOne->get_currentIndexCount());
    for (int32_t i = 0; i < inRuns->get_currentVertCount(); ++i)
    {
        SCOPED_TRACE(i);
        QuarnEngine::UIVertex a{}, b{};
        inRuns->PopulateUIVertex(a, i);
        oneByOne->PopulateUIVertex(b, i);
        EXPECT_EQ(a.position, b.position);
        // Red and green vary with the vertex; blue and alpha are the same throughout and could
        // tell nothing apart.
        EXPECT_EQ(a.color.r, b.color.r);
        EXPECT_EQ(a.color.g, b.color.g);
        EXPECT_EQ(a.uv0, b.uv0);
        EXPECT_EQ(a.uv1, b.uv1);
        EXPECT_EQ(a.uv2, b.uv2);
        EXPECT_EQ(a.uv3, b.uv3);
        EXPECT_EQ(a.normal, b.normal);
        EXPECT_EQ(a.tangent, b.tangent);
    }
    using Stream = System::Collections::Generic::List<QuarnEngine::UIVertex>;
    Ref<Stream> runStream = ScriptRuntime::New<Stream>();
    Ref<Stream> oneStream = ScriptRuntime::New<Stream>();
    inRuns->GetUIVertexStream(runStream);
    oneByOne->GetUIVertexStream(oneStream);
    ASSERT_EQ(runStream->Count(), 6 * 37);
    ASSERT_EQ(runStream->Count(), oneStream->Count());
    // Streams are expanded by the indices, so equal positions all along show that both builders
    // made the same triangles. 37 quads give 222 entries.
    for (int32_t i = 0; i < runStream->Count(); ++i)
        EXPECT_EQ((*runStream)[i].position, (*oneStream)[i].position) << "index " << i;
    inRuns->Dispose();
    oneByOne->Dispose();
}

// Scaled quads land as the same quads scaled (all three axes) and then moved in x and y beforehand.
TEST_F(VertexHelperTest, ScaledQuadsMatchQuadsScaledAndMovedBeforehand)
{
    constexpr int32_t kVertices = 4 * 20;
    std::vector<QuarnEngine::UIVertex> vertices(kVertices);
    for (int32_t i = 0; i < kVertices; ++i)
    {
        QuarnEngine::UIVertex& v = vertices[size_t(i)];
        const float f = float(i);
        v.position = Vector3{f * 1.5f, -f, 0.25f * f};
        v.color = Color32{uint8_t(i), 7, 3, 4};
        v.uv0 = Vector2{f, 1};
        v.uv1 = Vector2{2, f};
        v.normal = Vector3{0, f, 1};
        v.tangent = QuarnEngine::Vector4{f, 0, 0, 1};
    }
    struct Case
    {
        float scale;
        Vector2 offset;
    };
    // The first case scales only, the second also moves, by a different amount in x and y.
    for (const Case& c : {Case{0.5f, Vector2{0.0f, 0.0f}}, Case{0.3f, Vector2{0.25f, -0.125f}}})
    {
        SCOPED_TRACE(c.scale);
        std::vector<QuarnEngine::UIVertex> placed = vertices;
        for (QuarnEngine::UIVertex& v : placed)
        {
            // Scale first and move after, so the offset itself isn't scaled. Vertex 1 at (1.5, -1,
            // 0.25) with scale 0.3 and offset (0.25, -0.125) lands at (0.7, -0.425, 0.075); z is
            // scaled but never moved.
            v.position = Vector3{v.position.x * c.scale, v.position.y * c.scale, v.position.z * c.scale};
            v.position.x += c.offset.x;
            v.position.y += c.offset.y;
        }
        Ref<VertexHelper> scaled = ScriptRuntime::New<VertexHelper>();
        Ref<VertexHelper> before = ScriptRuntime::New<VertexHelper>();
        scaled->AddScaledUIVertexQuads(vertices.data(), kVertices, c.scale, c.offset);
        before->AddUIVertexQuads(placed.data(), kVertices);
        ASSERT_EQ(scaled->get_currentVertCount(), kVertices);
        ASSERT_EQ(scaled->get_currentIndexCount(), before->get_currentIndexCount());
        for (int32_t i = 0; i < kVertices; ++i)
        {
            QuarnEngine::UIVertex a{}, b{};
            scaled->PopulateUIVertex(a, i);
            before->PopulateUIVertex(b, i);
            EXPECT_EQ(a.position, b.position) << i;
            // The other channels must come through as they were: scaling concerns the position
            // alone.
            EXPECT_EQ(a.uv1, b.uv1) << i;
            EXPECT_EQ(a.tangent, b.tangent) << i;
        }
        scaled->Dispose();
        before->Dispose();
    }
}

TEST_F(VertexHelperTest, FillsMeshesBelow65000VerticesOnly)
{
    struct Case
    {
        int32_t vertices;
        bool fills;
    };
    // The two counts on either side of the limit: 64999 is the last that fills, and 65000 already
    // raises.
    for (const Case& c : {Case{64999, true}, Case{65000, false}})
    {
        SCOPED_TRACE(c.vertices);
        Ref<VertexHelper> vh = ScriptRuntime::New<VertexHelper>();
        for (int32_t i = 0; i < c.vertices; ++i)
            vh->AddVert(Vector3{float(i), 0, 0}, Color32{255, 255, 255, 255}, Vector2{0, 0});
        vh->AddTriangle(0, 1, 2);
        Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        EXPECT_EQ(RaisedBy([&] { vh->FillMesh(mesh); }).className, c.fills ? "" : "ArgumentException");
        // A refused fill leaves the new mesh as it was, with no vertices, and not half written.
        EXPECT_EQ(mesh->get_vertexCount(), c.fills ? c.vertices : 0);
        vh->Dispose();
        QuarnEngine::Object::DestroyImmediate(mesh);
    }
}

// The mesh form of ModifyMesh borrows pooled lists while it works. The test lets the effect raise
// in the middle and compares the pool's count of lists in use before and after.
TEST_F(VertexHelperTest, AnEffectThatRaisesStillGivesItsListsBack)
{
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    Ref<VertexHelper> source = ScriptRuntime::New<VertexHelper>();
    for (int32_t i = 0; i < 4; ++i)
        source->AddVert(Vector3{float(i), 0, 0}, Color32{255, 255, 255, 255}, Vector2{0, 0});
    source->AddTriangle(0, 1, 2);
    source->FillMesh(mesh);
    source->Dispose();

    Ref<ShiftEffect> effect = ScriptRuntime::New<ShiftEffect>();
    effect->m_Throw = true;
    auto& pool = QuarnEngine::UI::ListStash<Vector3>::Pool();
    // Taken as the starting point instead of assuming zero, since the pool is shared and others
    // may hold lists at this moment.
    const int32_t inUse = pool.get_inUseCount();
    EXPECT_EQ(RaisedBy([&] { effect->ModifyMesh(mesh); }).className, "InvalidOperationException");
    EXPECT_EQ(pool.get_inUseCount(), inUse);

    effect->m_Throw = false;
    // The same effect without the raise: the mesh is read, shifted by 1 in x and written back, so
    // vertex 0 goes from x = 0 to x = 1.
    effect->ModifyMesh(mesh);
    EXPECT_EQ((*mesh->get_vertices().Get())[0], (Vector3{1, 0, 0})) << "the mesh form rewrites the mesh";
    QuarnEngine::Object::DestroyImmediate(mesh);
}

namespace
{
using CanvasUpdateTestScripts::CallLog;
using CanvasUpdateTestScripts::RecordingLayoutGroup;
using CanvasUpdateTestScripts::RecordingSelfController;
using QuarnEngine::UI::LayoutRebuilder;
using Log = std::vector<std::string>;
} // namespace

// Adds the layout side to the canvas fixture. The recording components write object:pass entries
// into one shared log, and Frame returns what a single frame added to it, so a test compares the
// calls and their order as one list.
class LayoutRebuilderTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        // The log is shared by all tests and outlives each, so it is emptied before a test starts.
        CallLog().clear();
    }
    // Makes a bare rectangle without graphic or renderer, so that only the layout components a
    // test adds can have an effect. An empty parent means the canvas.
    Ref<QuarnEngine::GameObject> MakeRect(const char* name, const Ref<QuarnEngine::GameObject>& parent = {})
    {
        ::Transform* parentTransform = parent ? static_cast<::Transform*>(parent->get_transform()->GetCachedPtr())
                                              : m_CanvasObject->QueryComponent<::Transform>();
        return Script(MakeGameObject(name, parentTransform, true));
    }
    static Ref<QuarnEngine::RectTransform> RectOf(const Ref<QuarnEngine::GameObject>& object)
    {
        return ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform());
    }
    // What one frame's layout stage did.
    static Log Frame()
    {
        // Clears before the frame and returns a copy after it, so entries made in between two
        // frames are lost. Tests that lay out at once read CallLog directly. Called with its
        // result dropped, it uses up the marks left by building a tree.
        CallLog().clear();
        ScriptCanvas::SendWillRenderCanvases();
        return CallLog();
    }
};

// The root is the outermost ancestor reached through parents with a live layout group; a rectangle
// without such a parent is queued only when it carries a live controller itself.
TEST_F(LayoutRebuilderTest, AMarkedRectangleQueuesItsLayoutRoot)
{
    // What stands on the parent and on the child, and the log expected after marking the child.
    // parentGroupEnabled has no effect without parentGroup.
    struct Case
    {
        const char* tree;
        bool parentGroup;
        bool parentGroupEnabled;
        bool ownController;
        Log frame;
    };
    // Where the parent's live group is the root, the child has no entries, as it carries no layout
    // component. With the group disabled the walk stops at the child, which is laid out only for
    // its own controller and otherwise not queued.
    const std::vector<Case> cases{
        {"own controller, no group above", false, false, true, {"Child:SelfH", "Child:SelfV"}},
        {"nothing live", false, false, false, {}},
        {"a disabled group above ends the walk", true, false, false, {}},
        {"a disabled group above, own controller", true, false, true, {"Child:SelfH", "Child:SelfV"}},
        {"a live group above",
         true,
         true,
         false,
         {"Parent:CalcH", "Parent:GroupH", "Parent:CalcV", "Parent:GroupV"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tree);
        Ref<QuarnEngine::GameObject> parent = MakeRect("Parent");
        Ref<QuarnEngine::GameObject> child = MakeRect("Child", parent);
        if (c.parentGroup)
            parent->AddComponent<RecordingLayoutGroup>()->set_enabled(c.parentGroupEnabled);
        if (c.ownController)
            child->AddComponent<RecordingSelfController>();
        // Adding components marks rectangles too. This frame uses those marks up, so the next one
        // shows only the explicit mark.
        Frame();
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(child));
        EXPECT_EQ(Frame(), c.frame);
        EXPECT_EQ(LayoutRebuilder::Pool().get_inUseCount(), 0) << "every rebuilder went back";
        QuarnEngine::Object::DestroyImmediate(parent);
    }
    // Marking a null rectangle does nothing and queues nothing.
    LayoutRebuilder::MarkLayoutForRebuild(Ref<QuarnEngine::RectTransform>());
    EXPECT_EQ(Frame(), Log{});
}

// A mark reads the rectangles' kept layout components: marks of the same rectangle follow a group added
// above it, disabled, enabled and destroyed, and a controller added to it.
TEST_F(LayoutRebuilderTest, MarksOfOneRectangleFollowItsAndItsParentsComponentChanges)
{
    // Parent and child stay the same throughout while components come and go, so a kept list that
    // wasn't refreshed after one of the changes would show as the previous step's log.
    Ref<QuarnEngine::GameObject> parent = MakeRect("Parent");
    Ref<QuarnEngine::GameObject> child = MakeRect("Child", parent);
    Frame();
    const Log parentPasses{"Parent:CalcH", "Parent:GroupH", "Parent:CalcV", "Parent:GroupV"};
    // Marks the child again and runs a frame. Each step below changes one component and expects
    // the matching log.
    const auto mark = [&] {
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(child));
        return Frame();
    };
    EXPECT_EQ(mark(), Log{}) << "no group, no controller";
    Ref<RecordingLayoutGroup> group = parent->AddComponent<RecordingLayoutGroup>();
    EXPECT_EQ(mark(), parentPasses) << "a group added above";
    group->set_enabled(false);
    EXPECT_EQ(mark(), Log{}) << "the group disabled";
    group->set_enabled(true);
    EXPECT_EQ(mark(), parentPasses) << "the group enabled again";
    // Destroys only the component. The parent rectangle stays, now without a group, so the walk
    // must stop below it again.
    QuarnEngine::Object::DestroyImmediate(group);
    EXPECT_EQ(mark(), Log{}) << "the group destroyed";
    child->AddComponent<RecordingSelfController>();
    EXPECT_EQ(mark(), (Log{"Child:SelfH", "Child:SelfV"})) << "a controller added to the rectangle";
    EXPECT_EQ(LayoutRebuilder::Pool().get_inUseCount(), 0);
    QuarnEngine::Object::DestroyImmediate(parent);
}

// Sizes bottom-up and placements top-down, all horizontal work before the vertical; on one object the
// self controller before the group; one rebuilder per root however many rectangles under it changed.
TEST_F(LayoutRebuilderTest, NestedGroupsAreLaidOutOncePerFrameInPassOrder)
{
    // Outer holds Inner, and Inner holds LeafA, LeafB and Plain. LeafA has a group and LeafB only
    // a self controller, which is why LeafB has no Calc entries below.
    Ref<QuarnEngine::GameObject> outer = MakeRect("Outer");
    outer->AddComponent<RecordingLayoutGroup>();
    Ref<QuarnEngine::GameObject> inner = MakeRect("Inner", outer);
    inner->AddComponent<RecordingSelfController>();
    inner->AddComponent<RecordingLayoutGroup>();
    Ref<QuarnEngine::GameObject> leafA = MakeRect("LeafA", inner);
    leafA->AddComponent<RecordingLayoutGroup>();
    Ref<QuarnEngine::GameObject> leafB = MakeRect("LeafB", inner);
    leafB->AddComponent<RecordingSelfController>();
    // Neither an element nor a group nor a controller: its subtree is skipped by every pass.
    Ref<QuarnEngine::GameObject> plain = MakeRect("Plain", inner);
    // Carries a live group, yet must never appear in a log: the passes turn back at Plain, which
    // has no layout component, and don't get this far.
    MakeRect("Hidden", plain)->AddComponent<RecordingLayoutGroup>();
    Frame();

    // Rebuilders already made before the marks. The bound below starts from this, because the pool
    // is shared and may have grown earlier.
    const int32_t made = LayoutRebuilder::Pool().get_totalCount();
    // Three marks at different heights, all leading up to Outer. The first queues a rebuilder; the
    // other two find an equal one waiting and give theirs back.
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(leafA));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(leafB));
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(inner));
    EXPECT_EQ(LayoutRebuilder::Pool().get_inUseCount(), 1) << "one rebuilder queued for the root";
    // Calculation climbs from LeafA over Inner to Outer, because a group needs its children's
    // sizes. Placement then goes down from Outer, as a child needs the size its parent gave it. On
    // Inner the self controller runs before the group. The eight horizontal entries are followed
    // by the same eight for the vertical.
    const Log expected{"LeafA:CalcH", "Inner:CalcH",  "Outer:CalcH",  "Outer:GroupH", "Inner:SelfH",
                       "Inner:GroupH", "LeafA:GroupH", "LeafB:SelfH", "LeafA:CalcV",  "Inner:CalcV",
                       "Outer:CalcV",  "Outer:GroupV", "Inner:SelfV",  "Inner:GroupV", "LeafA:GroupV",
                       "LeafB:SelfV"};
    EXPECT_EQ(Frame(), expected);
    EXPECT_EQ(LayoutRebuilder::Pool().get_inUseCount(), 0);
    // One queued and one refused at a time, whatever the pool held free before the marks.
    EXPECT_LE(LayoutRebuilder::Pool().get_totalCount(), std::max(made, 2)) << "the refused rebuilders were reused";

    // At once, without the registry: the same passes, nothing queued.
    CallLog().clear();
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(outer));
    EXPECT_EQ(CallLog(), expected);
    // The rebuild at once must leave nothing behind in the registry, so the next frame has no
    // layout work.
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(LayoutRebuilder::Pool().get_inUseCount(), 0);

    // A disabled element and controller leave their object's calls out; a disabled group below a live
    // one still lets the calculation pass into its subtree.
    leafA->GetComponent<RecordingLayoutGroup>()->set_enabled(false);
    inner->GetComponent<RecordingSelfController>()->set_enabled(false);
    // Emptied after the two components were disabled, so the comparison holds only the forced
    // rebuild. It starts at Inner, so Outer has no entries; LeafA and the self controller on Inner
    // are silent, and LeafB still runs.
    CallLog().clear();
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(inner));
    EXPECT_EQ(CallLog(), (Log{"Inner:CalcH", "Inner:GroupH", "LeafB:SelfH", "Inner:CalcV", "Inner:GroupV", "LeafB:SelfV"}));
}

// A root destroyed while queued is dropped with its rebuilder given back; the engine's call to reapply
// driven properties marks the rectangle; a graphic's layout mark reaches its root.
TEST_F(LayoutRebuilderTest, DestroyedRootsAreSkippedAndEveryMarkReachesTheRegistry)
{
    Ref<QuarnEngine::GameObject> group = MakeRect("Group");
    group->AddComponent<RecordingLayoutGroup>();
    Ref<QuarnEngine::GameObject> child = MakeRect("Child", group);
    Frame();
    LayoutRebuilder::MarkLayoutForRebuild(RectOf(child));
    EXPECT_EQ(LayoutRebuilder::Pool().get_inUseCount(), 1);
    // The root goes while its rebuilder is waiting. The frame must neither call its components nor
    // keep the rebuilder: the count in use falls from 1 to 0.
    QuarnEngine::Object::DestroyImmediate(group);
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(LayoutRebuilder::Pool().get_inUseCount(), 0);

    Ref<QuarnEngine::GameObject> driven = MakeRect("Driven");
    driven->AddComponent<RecordingSelfController>();
    Frame();
    // Raises the call the engine makes for driven rectangles, with no mark made by the test
    // itself. The log of the next frame shows that it became one.
    QuarnEngine::RectTransform::SendReapplyDrivenProperties(RectOf(driven));
    EXPECT_EQ(Frame(), (Log{"Driven:SelfH", "Driven:SelfV"}));

    Ref<QuarnEngine::GameObject> row = MakeRect("Row");
    row->AddComponent<RecordingLayoutGroup>();
    Ref<Image> image = MakeImage("Image", static_cast<::Transform*>(row->get_transform()->GetCachedPtr()));
    Frame();
    // The image has no recording component, so it leaves no entry. Its mark shows through the
    // group on the row above it, the layout root.
    image->SetLayoutDirty();
    EXPECT_EQ(Frame(), (Log{"Row:CalcH", "Row:GroupH", "Row:CalcV", "Row:GroupV"}));

    // A size its own controller sets during the layout stage marks the vertices, not the layout again.
    image->get_gameObject()->AddComponent<RecordingSelfController>()->m_Resize = Vector2{30.0f, 30.0f};
    image->SetLayoutDirty();
    EXPECT_EQ(Frame(), (Log{"Row:CalcH", "Row:GroupH", "Image:SelfH", "Row:CalcV", "Row:GroupV", "Image:SelfV"}));
    // Layout runs before the graphics are rebuilt, so the resize made in this frame is also
    // uploaded in it and no mark remains.
    EXPECT_FALSE(image->IsVerticesDirty());
    // 30 x 30 about the centre, so each corner lies 15 away on both axes.
    const std::vector<Vector3> quad{{-15, -15, 0}, {-15, 15, 0}, {15, 15, 0}, {15, -15, 0}};
    EXPECT_EQ(UploadedPositions(Ref<Graphic>(image.Get())), quad);
    // Had the resize marked the layout again, this frame would repeat the passes above.
    EXPECT_EQ(Frame(), Log{});
}
} // namespace GraphicTests
