// The canvas UI's layout rebuild: a vertical layout group of 500 items (each a raw image with a layout
// element) laid out again after one item's preferred height changed, through the canvas update
// registry's layout stage (the rebuilder's four passes, which keep each rectangle's layout components
// from one rebuild to the next), in microseconds per frame, against a plain loop computing the same sizes and
// positions from the same numbers into a plain array of rectangles (checked against the group's once,
// outside the timed loop).
// Goal: within 3x of the loop.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/LayoutGroup.h"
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

#include <cmath>
#include <vector>

namespace LayoutRebuildBench
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
constexpr int32_t kItemCount = 500;
constexpr float kGroupWidth = 400.0f;
constexpr float kItemHeight = 30.0f;
constexpr float kSpacing = 2.0f;

struct Scene
{
    Ref<QuarnEngine::UI::VerticalLayoutGroup> group;
    std::vector<Ref<QuarnEngine::UI::LayoutElement>> elements;
    std::vector<Ref<QuarnEngine::RectTransform>> rects;
    // The numbers both sides lay out from: each item's preferred height.
    std::vector<float> heights;
    // The changed item's height alternates, so that every frame moves the items after it.
    bool taller = false;

    static Ref<QuarnEngine::GameObject> MakeRect(const char* name, const Ref<QuarnEngine::GameObject>& parent, Vector2 size)
    {
        Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        Ref<QuarnEngine::RectTransform> rect = made->AddComponent<QuarnEngine::RectTransform>();
        if (parent)
            made->get_transform()->SetParent(parent->get_transform());
        rect->set_sizeDelta(size);
        return made;
    }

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
            kinds.push_back(names.size() == 1 || names.size() == 4 ? 0 : kScriptingAssemblyEngineModule);
        }
        manager->SetAssemblyList(names, kinds);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();

        Ref<QuarnEngine::GameObject> canvasObject = MakeRect("Canvas", {}, Vector2{1280.0f, 720.0f});
        canvasObject->AddComponent<QuarnEngine::Canvas>();
        Ref<QuarnEngine::GameObject> list = MakeRect("List", canvasObject, Vector2{kGroupWidth, 20000.0f});
        group = list->AddComponent<QuarnEngine::UI::VerticalLayoutGroup>();
        group->set_spacing(kSpacing);
        group->set_childForceExpandHeight(false);
        for (int32_t i = 0; i < kItemCount; ++i)
        {
            Ref<QuarnEngine::GameObject> item = MakeRect("Item", list, Vector2{10.0f, 10.0f});
            item->AddComponent<QuarnEngine::CanvasRenderer>();
            item->AddComponent<QuarnEngine::UI::RawImage>();
            Ref<QuarnEngine::UI::LayoutElement> element = item->AddComponent<QuarnEngine::UI::LayoutElement>();
            element->set_minHeight(kItemHeight);
            element->set_preferredHeight(kItemHeight);
            elements.push_back(element);
            heights.push_back(kItemHeight);
            rects.push_back(ScriptRuntime::Cast<QuarnEngine::RectTransform>(item->get_transform()));
        }
        QuarnEngine::Canvas::SendWillRenderCanvases();
        ScriptingReachSafePoint();
    }

    float ChangeFirstHeight()
    {
        taller = !taller;
        heights[0] = taller ? kItemHeight + 5.0f : kItemHeight;
        return heights[0];
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// Every item spans the group's width, the first one is as tall as its element says, and the last one
// sits where the heights and spacings before it end.
void CheckTheItemsAreLaidOut(const Scene& scene)
{
    float top = 0.0f;
    for (int32_t i = 0; i < kItemCount - 1; ++i)
        top += scene.heights[i] + kSpacing;
    const Ref<QuarnEngine::RectTransform>& last = scene.rects.back();
    const float lastTop = -(last->get_anchoredPosition().y + last->get_sizeDelta().y * (1.0f - last->get_pivot().y));
    CheckResult(std::fabs(lastTop - top) < 0.01f, "the last item is not where the sizes before it end");
    CheckResult(scene.rects[0]->get_sizeDelta().x == kGroupWidth, "an item does not span the group");
    CheckResult(scene.rects[0]->get_sizeDelta().y == scene.heights[0], "an item is not at its height");
}

void BM_LayoutRebuild(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.elements[0]->set_preferredHeight(scene.ChangeFirstHeight());
        QuarnEngine::Canvas::SendWillRenderCanvases();
    }
    CheckTheItemsAreLaidOut(scene);
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_LayoutRebuild)->Unit(benchmark::kMicrosecond);

// What the layout decides for one item: its anchors, size and anchored position in the group.
struct PlainRect
{
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 size;
    Vector2 position;
};

// The same sizes from the same numbers (each item's preferred height and pivot, the group's width, the
// spacing) into a plain array of rectangles.
void PlainLayout(const std::vector<float>& heights, const std::vector<Vector2>& pivots, std::vector<PlainRect>& out)
{
    float top = 0.0f;
    for (size_t i = 0; i < heights.size(); ++i)
    {
        const float height = heights[i];
        out[i] = PlainRect{Vector2{0.0f, 1.0f}, Vector2{0.0f, 1.0f}, Vector2{kGroupWidth, height},
                           Vector2{kGroupWidth * pivots[i].x, -top - height * (1.0f - pivots[i].y)}};
        top += height + kSpacing;
    }
}

bool Near(Vector2 a, Vector2 b)
{
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

// The plain rectangles against the subject's, once laid out from the same heights.
void CheckThePlainLayoutAgrees(Scene& scene, const std::vector<PlainRect>& plain)
{
    scene.elements[0]->set_preferredHeight(scene.heights[0]);
    QuarnEngine::Canvas::SendWillRenderCanvases();
    CheckTheItemsAreLaidOut(scene);
    for (int32_t i = 0; i < kItemCount; ++i)
    {
        const Ref<QuarnEngine::RectTransform>& rect = scene.rects[i];
        CheckResult(Near(rect->get_anchorMin(), plain[i].anchorMin) && Near(rect->get_anchorMax(), plain[i].anchorMax) &&
                        Near(rect->get_sizeDelta(), plain[i].size) && Near(rect->get_anchoredPosition(), plain[i].position),
                    "the plain loop's rectangle differs from the layout group's");
    }
}

void BM_PlainLayoutLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<Vector2> pivots;
    for (const Ref<QuarnEngine::RectTransform>& rect : scene.rects)
        pivots.push_back(rect->get_pivot());
    std::vector<PlainRect> plain(kItemCount);
    for (auto _ : state)
    {
        scene.ChangeFirstHeight();
        PlainLayout(scene.heights, pivots, plain);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    // The element follows, so that the next rebuild starts from the numbers both sides hold.
    CheckThePlainLayoutAgrees(scene, plain);
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_PlainLayoutLoop)->Unit(benchmark::kMicrosecond);
} // namespace LayoutRebuildBench

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv, {{"BM_LayoutRebuild", "BM_PlainLayoutLoop", 3.0}});
}
