// The canvas UI's graphic rebuild: 500 raw images on one canvas whose colours changed, rebuilt by the
// canvas update registry's graphic stage (each image's quad through the shared vertex stream builder,
// the mesh modifier lookup on its object, the worker mesh filled and handed to its canvas renderer), in
// microseconds per frame, against a plain loop building the same quads into one mesh and calling the
// same canvas-renderer natives (SetMesh, SetMaterial, SetTexture) directly. Goal: within 2x of the loop.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace CanvasRebuildBench
{
using ScriptRuntime::Ref;
// Also the item count per iteration in both benchmarks, so the reported rates are per image, not
// per frame.
constexpr int32_t kImageCount = 500;

// Shared by both benchmarks, which write into the same renderers. Entry i of images, rects and
// renderers belongs to the same game object, and the peer and the check index them on that basis.
struct Scene
{
    Ref<QuarnEngine::Canvas> canvas;
    Ref<QuarnEngine::Texture2D> texture;
    std::vector<Ref<QuarnEngine::UI::RawImage>> images;
    std::vector<Ref<QuarnEngine::RectTransform>> rects;
    std::vector<Ref<QuarnEngine::CanvasRenderer>> renderers;
    // The peer's mesh and channel arrays, made once.
    Ref<QuarnEngine::Mesh> peerMesh;
    Ref<System::Array<QuarnEngine::Vector3>> positions;
    Ref<System::Array<QuarnEngine::Color>> colors;
    Ref<System::Array<QuarnEngine::Vector2>> uvs;
    Ref<System::Array<int32_t>> triangles;
    // Carries over from one benchmark to the other, since both draw their colours from the one
    // scene.
    bool flip = false;

    // The fixed size of 20 x 10 is what the final check relies on: a quad centred on its origin
    // has its lower left corner at (-10, -5). Changing the size here means changing those numbers
    // too.
    static Ref<QuarnEngine::GameObject> MakeRect(const char* name, float x, float y)
    {
        Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        Ref<QuarnEngine::RectTransform> rect = made->AddComponent<QuarnEngine::RectTransform>();
        rect->set_anchoredPosition(QuarnEngine::Vector2{x, y});
        rect->set_sizeDelta(QuarnEngine::Vector2{20.0f, 10.0f});
        return made;
    }

    // Runs in three steps: the engine and script modules come up, then the canvas with its images
    // is built and rebuilt once, then the peer's mesh and arrays are made.
    void Create()
    {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterTextRenderingModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        RegisterAllBindings();
        MonoManager* manager = Object::Produce<MonoManager>();
        manager->Reset();
        SetManagerInContext(kMonoManagerSlot, manager);
        dynamic_array<core::string> names;
        dynamic_array<int32_t> kinds;
        for (const char* image : {"QuarnEngine.dll", "QuarnEngine.CoreModule.dll", "QuarnEngine.UIModule.dll", "QuarnEngine.UI.dll"})
        {
            names.push_back(core::string(image));
            // The size is read after the push, so 1 and 4 mean the first and last names:
            // QuarnEngine.dll and QuarnEngine.UI.dll get 0, the two between them get the engine
            // module flag.
            kinds.push_back(names.size() == 1 || names.size() == 4 ? 0 : kScriptingAssemblyEngineModule);
        }
        manager->SetAssemblyList(names, kinds);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        // Called for its effect alone, before any image exists; the result is dropped.
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();

        Ref<QuarnEngine::GameObject> canvasObject = MakeRect("Canvas", 0.0f, 0.0f);
        canvas = canvasObject->AddComponent<QuarnEngine::Canvas>();
        texture = ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false);
        for (int32_t i = 0; i < kImageCount; ++i)
        {
            // A grid of 25 columns and 20 rows, with a gap of 2 between neighbours. Image 27 is in
            // column 2, row 1, so it sits at (44, 12).
            Ref<QuarnEngine::GameObject> object = MakeRect("Image", static_cast<float>(i % 25) * 22.0f, static_cast<float>(i / 25) * 12.0f);
            object->get_transform()->SetParent(canvasObject->get_transform());
            renderers.push_back(object->AddComponent<QuarnEngine::CanvasRenderer>());
            images.push_back(object->AddComponent<QuarnEngine::UI::RawImage>());
            images.back()->set_texture(texture);
            // Cast once here, so that the peer's timed loop can ask for the rectangle directly.
            rects.push_back(ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform()));
        }
        // The new images get their first rebuild here, which keeps it out of the timed frames.
        QuarnEngine::Canvas::SendWillRenderCanvases();

        peerMesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        positions = System::Array<QuarnEngine::Vector3>::New(4);
        colors = System::Array<QuarnEngine::Color>::New(4);
        uvs = System::Array<QuarnEngine::Vector2>::New(4);
        triangles = System::Array<int32_t>::New(6);
        // Two triangles sharing the diagonal from corner 0 to corner 2. They fit the order in
        // which the peer writes its corners: lower left, upper left, upper right, lower right.
        const int32_t quad[6] = {0, 1, 2, 2, 3, 0};
        for (int32_t i = 0; i < 6; ++i)
            (*triangles)[i] = quad[i];
        ScriptingReachSafePoint();
    }

    // Alternates two colours that differ in red and blue, so successive calls never return the
    // same one and every frame has a real change to process.
    QuarnEngine::Color NextColor()
    {
        flip = !flip;
        return flip ? QuarnEngine::Color{1.0f, 0.5f, 0.0f, 1.0f} : QuarnEngine::Color{0.0f, 0.5f, 1.0f, 1.0f};
    }
};

// Both benchmarks call this ahead of their timed loop, so building the scene is not measured.
Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// Every renderer holds a quad of four vertices whose first one sits at its rectangle's lower left.
void CheckEveryRendererHoldsItsQuad(const Scene& scene)
{
    for (int32_t i = 0; i < kImageCount; ++i)
    {
        // The script object wraps a native one; the leading colons name the native class, not the
        // script class of the same name.
        const auto* renderer = static_cast<const ::CanvasRenderer*>(scene.renderers[i]->GetCachedPtr());
        const SharedMeshData* data = renderer != nullptr ? renderer->GetMeshData() : nullptr;
        CheckResult(data != nullptr && data->m_VertexData.GetVertexCount() == 4 && data->GetIndexCount() == 6,
                    "a renderer does not hold a quad");
        QuarnEngine::Vector3 first;
        // Channel 0 holds the positions. Vertex 0 starts right at the channel's offset, so no
        // stride is needed; any other vertex would need it.
        std::memcpy(&first, data->m_VertexData.GetData() + data->m_VertexData.GetChannelOffset(0), sizeof first);
        // Exact comparison works because both values are whole numbers that a float holds exactly.
        // Vertices are relative to their own rectangle, so the grid position does not enter and
        // all images share the same corner.
        CheckResult(first.x == -10.0f && first.y == -5.0f, "a quad is not at its rectangle");
    }
}

// Setting the colour only marks the images; the quads are rebuilt inside SendWillRenderCanvases,
// so both belong in the timed loop.
void BM_GraphicRebuild(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const QuarnEngine::Color color = scene.NextColor();
        for (const Ref<QuarnEngine::UI::RawImage>& image : scene.images)
            image->set_color(color);
        QuarnEngine::Canvas::SendWillRenderCanvases();
    }
    CheckEveryRendererHoldsItsQuad(scene);
    // A cleared flag shows that the last frame's rebuild really reached the image.
    CheckResult(!scene.images[0]->IsVerticesDirty(), "an image was left dirty");
    state.SetItemsProcessed(state.iterations() * kImageCount);
}
BENCHMARK(BM_GraphicRebuild)->Unit(benchmark::kMicrosecond);

void BM_PlainQuadUpload(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const QuarnEngine::Color color = scene.NextColor();
        // Converts to Color32 and back, so the peer's vertices carry the colour at the precision
        // of the smaller type. Once a frame is enough, as all images share it.
        const QuarnEngine::Color stored = QuarnEngine::Color32::op_Implicit(QuarnEngine::Color32::op_Implicit(color));
        for (int32_t i = 0; i < kImageCount; ++i)
        {
            // For these rectangles the corners come out as x from -10 to 10 and y from -5 to 5.
            const QuarnEngine::Rect r = scene.rects[i]->get_rect();
            const float x0 = r.get_x(), y0 = r.get_y(), x1 = x0 + r.get_width(), y1 = y0 + r.get_height();
            QuarnEngine::Vector3* p = scene.positions.Get()->Data();
            p[0] = {x0, y0, 0.0f};
            p[1] = {x0, y1, 0.0f};
            p[2] = {x1, y1, 0.0f};
            p[3] = {x1, y0, 0.0f};
            QuarnEngine::Vector2* uv = scene.uvs.Get()->Data();
            uv[0] = {0.0f, 0.0f};
            uv[1] = {0.0f, 1.0f};
            uv[2] = {1.0f, 1.0f};
            uv[3] = {1.0f, 0.0f};
            for (int32_t v = 0; v < 4; ++v)
                scene.colors.Get()->Data()[v] = stored;
            // One mesh serves all the renderers in turn, so it is emptied and refilled before each
            // hand-over. The triangles go in last because their indices refer to the vertices set
            // above.
            scene.peerMesh->Clear();
            scene.peerMesh->set_vertices(scene.positions);
            scene.peerMesh->set_colors(scene.colors);
            scene.peerMesh->set_uv(scene.uvs);
            scene.peerMesh->SetTriangles(scene.triangles, 0);
            const Ref<QuarnEngine::CanvasRenderer>& renderer = scene.renderers[i];
            renderer->SetMesh(scene.peerMesh);
            // An empty reference, so no material is assigned to slot 0; the cost of the call still
            // counts.
            renderer->SetMaterial(Ref<QuarnEngine::Material>(), 0);
            renderer->SetTexture(scene.texture);
        }
        // Makes the compiler assume memory is read and written here, so it cannot drop the stores
        // of a frame.
        benchmark::ClobberMemory();
    }
    // The peer passes the same check as the rebuild because its corner 0 is also the lower left
    // one.
    CheckEveryRendererHoldsItsQuad(scene);
    state.SetItemsProcessed(state.iterations() * kImageCount);
}
BENCHMARK(BM_PlainQuadUpload)->Unit(benchmark::kMicrosecond);
} // namespace CanvasRebuildBench

// Pinning comes first so that both sides are timed on the same core. The goal finds its benchmarks
// by name, so renaming either function means changing its string here; 2.0 is the highest ratio of
// the first to the second.
int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv, {{"BM_GraphicRebuild", "BM_PlainQuadUpload", 2.0}});
}
