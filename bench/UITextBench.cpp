// The UI text's rebuild after a text change: a 200-character text wrapped at 300 units (DejaVu Sans at
// 16 pixels, embedded; its glyphs cached before timing), set to one of two strings that differ in one
// character and rebuilt by the canvas update registry's graphic stage (generation settings from the
// rectangle, the generator's layout, the quads copied into the vertex stream, the worker mesh handed to
// the canvas renderer), against a plain loop over the same glyphs' metrics (read once from the font)
// that advances the pen, wraps at the last space and writes four vertices a character into an array.
// Goal: within 5x of the loop. Also reported, without a goal (the generator is our own layer, so it
// has no peer): TextGenerator.Populate called directly with the same settings.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/CoreText/CoreText.h"
#include "bench/CheckResult.h"
#include "bench/DejaVuFont.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace UITextBench
{
using ScriptRuntime::Ref;
// The font, the text component and the glyph lookup share this size; a lookup at another size
// would ask for other glyphs than the ones the rebuild cached.
constexpr int32_t kSize = 16;
// Shared by the text's rectangle and the peer loop, so both wrap at the same width.
constexpr float kWrapWidth = 300.0f;
constexpr size_t kLength = 200;

// Two texts of 200 characters that differ in their last letter.
std::string Paragraph(bool second)
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog; Sphinx of black quartz, judge my vow. ";
    std::string out;
    // The sentence has 83 characters, so 200 take two whole copies and the first 34 characters of
    // a third, which end in "the". The inner test stops the copy in mid-sentence.
    while (out.size() < kLength)
        for (char c : sentence)
            if (out.size() < kLength)
                out.push_back(c);
    // Replaces the final e, so the texts end in "thx" or "thy". Both letters also occur in the
    // sentence, so the change brings in no new glyph.
    out.back() = second ? 'y' : 'x';
    return out;
}

// Six fields of four bytes, 24 bytes a vertex: the 800 vertices of a 200-character text take
// 19,200 bytes.
struct PeerVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Holds the state of both sides, so they work on the same font, texts and width. Create has to
// finish before the other methods are used: PeerRun indexes `glyphs` and `vertices`, which it
// fills.
struct Scene
{
    TextRendering::Font* nativeFont = nullptr;
    Ref<QuarnEngine::Font> font;
    Ref<QuarnEngine::Canvas> canvas;
    Ref<QuarnEngine::UI::Text> text;
    Ref<QuarnEngine::CanvasRenderer> renderer;
    Ref<System::String> texts[2];
    Ref<QuarnEngine::TextGenerator> generator;
    QuarnEngine::TextGenerationSettings settings{};
    std::string plain[2];
    std::vector<TextRendering::CharacterInfo> glyphs;
    std::vector<PeerVertex> vertices;
    bool flip = false;

    // Builds from the bottom up: engine and graphics device, script runtime, script classes and
    // bindings, text module, script manager, and last the font and the canvas objects that depend
    // on them.
    void Create()
    {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        GetMessageHandler().ResolveCallbacks();
        // Static because the device is registered by address and has to outlive this call.
        static GfxDeviceNull s_Device;
        SetGfxDevice(&s_Device);
        FillNullDeviceCaps(GetGraphicsCaps(), false);
        CoreText::SetFontFolders({"/nonexistent/fonts"});
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterTextRenderingModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        RegisterAllBindings();
        RegisterModule_TextRendering();
        FindModule("TextRendering")->initialize();
        MonoManager* manager = Object::Produce<MonoManager>();
        manager->Reset();
        SetManagerInContext(kMonoManagerSlot, manager);
        // Parallel arrays: entry i of `kinds` classifies entry i of `names`.
        dynamic_array<core::string> names;
        dynamic_array<int32_t> kinds;
        for (const char* image :
             {"QuarnEngine.dll", "QuarnEngine.CoreModule.dll", "QuarnEngine.TextRenderingModule.dll",
              "QuarnEngine.UIModule.dll", "QuarnEngine.UI.dll"})
        {
            // Matches QuarnEngine.CoreModule.dll, for example, but neither QuarnEngine.dll nor
            // QuarnEngine.UI.dll, which get kind 0.
            const bool module = std::strstr(image, "Module.dll") != nullptr;
            names.push_back(core::string(image));
            kinds.push_back(module ? kScriptingAssemblyEngineModule : 0);
        }
        // The list is handed over before AwakeFromLoad, so the manager has it when it wakes.
        manager->SetAssemblyList(names, kinds);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        // Called for its effect, with the result dropped: the registry has to exist before the
        // canvas send below can rebuild anything through it.
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();

        nativeFont = &MakeDejaVuSans(kSize);
        font = ScriptRuntime::Cast<QuarnEngine::Font>(GetOrCreateScriptingWrapper(nativeFont));

        Ref<QuarnEngine::GameObject> canvasObject =
            ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Canvas"));
        canvasObject->AddComponent<QuarnEngine::RectTransform>();
        canvas = canvasObject->AddComponent<QuarnEngine::Canvas>();
        Ref<QuarnEngine::GameObject> textObject =
            ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Text"));
        Ref<QuarnEngine::RectTransform> rect = textObject->AddComponent<QuarnEngine::RectTransform>();
        rect->set_sizeDelta(QuarnEngine::Vector2{kWrapWidth, 400.0f});
        // The text's object is put under the canvas before it gets its renderer and text
        // components.
        textObject->get_transform()->SetParent(canvasObject->get_transform());
        renderer = textObject->AddComponent<QuarnEngine::CanvasRenderer>();
        text = textObject->AddComponent<QuarnEngine::UI::Text>();
        text->set_font(font);
        text->set_fontSize(kSize);
        // Index 0 ends in x and index 1 in y; `plain` and `texts` hold the same characters at the
        // same index.
        for (int i = 0; i < 2; ++i)
        {
            plain[i] = Paragraph(i == 1);
            texts[i] = System::String::FromUtf8(plain[i]);
        }
        text->set_text(texts[1]);
        QuarnEngine::Canvas::SendWillRenderCanvases(); // caches the glyphs
        // Taken from the finished rectangle, so the direct Populate benchmark lays out with the
        // settings the component itself derives for that size.
        settings = text->GetGenerationSettings(rect->get_rect().get_size());
        generator = ScriptRuntime::New<QuarnEngine::TextGenerator>(static_cast<int32_t>(kLength));

        TextRendering::FontImpl& impl = nativeFont->GetImpl();
        // Has to follow the canvas send above, which puts the glyphs into the font's cache;
        // FindCharacter would otherwise have nothing to find.
        for (char c : plain[0])
        {
            // The cast through uint8_t keeps the code non-negative where char is signed.
            TextRendering::CharacterInfo key = impl.MakeLookupKey(static_cast<uint8_t>(c), kSize, 0, nullptr, 1.0f);
            const TextRendering::CharacterInfo* found = impl.FindCharacter(key);
            // A missing glyph still takes a default entry, so glyph i stays the glyph of character
            // i.
            glyphs.push_back(found != nullptr ? *found : TextRendering::CharacterInfo());
        }
        // Sized once for four vertices a glyph, so PeerRun writes in place and its timing contains
        // no allocation.
        vertices.resize(glyphs.size() * 4);
        ScriptingReachSafePoint();
    }

    // Flips before it picks, so successive calls alternate between the texts. Afterwards `flip`
    // names the text just returned, which PeerRun reads.
    const Ref<System::String>& Next()
    {
        flip = !flip;
        return texts[flip ? 1 : 0];
    }

    // Lays the text out in one pass: glyphs are placed as if the line went on, and a word that
    // crosses the edge is moved to the next line afterwards. Returns the number of lines, starting
    // at 1 for the first.
    int32_t PeerRun()
    {
        // `x` and `y` are the pen. `breakX` is the pen position just after the last space and
        // `breakIndex` the character there, which is where a wrapped line would start.
        float x = 0.0f, y = 0.0f, breakX = 0.0f;
        size_t lineStart = 0, breakIndex = 0;
        int32_t lines = 1;
        const std::string& chars = plain[flip ? 1 : 0];
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const TextRendering::CharacterInfo& g = glyphs[i];
            if (chars[i] == ' ')
            {
                // A space records a break and never wraps, so it may itself stick out past the
                // width.
                breakIndex = i + 1;
                breakX = x + g.advance;
            }
            else if (x + g.advance > kWrapWidth && breakIndex > lineStart)
            {
                // Moves the part of the word already written. With breakX = 270, the pen at 295
                // and an advance of 8, 303 exceeds 300: the word shifts left by 270 and the pen
                // goes to 25. A word with no space before it on its line has breakIndex equal to
                // lineStart and runs over the edge instead.
                for (size_t k = breakIndex * 4; k < i * 4; ++k)
                {
                    vertices[k].x -= breakX;
                    vertices[k].y += 19.0f;
                }
                // The pen takes the same shift as the vertices, so the current glyph joins the
                // moved word without a gap.
                x -= breakX;
                y += 19.0f;
                // Makes lineStart equal to breakIndex, which prevents a second wrap at the same
                // space.
                lineStart = breakIndex;
                ++lines;
            }
            PeerVertex* quad = &vertices[i * 4];
            const float left = x + g.vert.x, right = left + g.vert.width;
            const float top = y - g.vert.y, bottom = top - g.vert.height;
            // Corners run left-top, right-top, right-bottom, left-bottom; the top pair takes the
            // upper v, uv.y + uv.height. All color bits set means opaque white.
            quad[0] = {left, top, 0.0f, 0xFFFFFFFFu, g.uv.x, g.uv.y + g.uv.height};
            quad[1] = {right, top, 0.0f, 0xFFFFFFFFu, g.uv.x + g.uv.width, g.uv.y + g.uv.height};
            quad[2] = {right, bottom, 0.0f, 0xFFFFFFFFu, g.uv.x + g.uv.width, g.uv.y};
            quad[3] = {left, bottom, 0.0f, 0xFFFFFFFFu, g.uv.x, g.uv.y};
            // Advances after the quad is written, as the quad starts from the pen position before
            // this glyph.
            x += g.advance;
        }
        return lines;
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// The text was generated whole and wrapped into as many lines as the peer's.
void CheckSameWork(Scene& scene)
{
    Ref<QuarnEngine::TextGenerator> drawn = scene.text->get_cachedTextGenerator();
    // The expected count is one above the text's length: 201 for 200 characters.
    CheckResult(drawn->get_characterCount() == static_cast<int32_t>(kLength) + 1, "the text was not laid out whole");
    // PeerRun looks at the characters just to find spaces, which both texts have in the same
    // places, so its line count does not depend on `flip`.
    CheckResult(drawn->get_lineCount() == scene.PeerRun(), "the peer broke into another number of lines");
}

void BM_UITextRebuildAfterTextChange(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.text->set_text(scene.Next());
        // The rebuild happens inside this call; without it the loop would time little more than
        // setting the string.
        QuarnEngine::Canvas::SendWillRenderCanvases();
    }
    CheckSameWork(scene);
}
BENCHMARK(BM_UITextRebuildAfterTextChange)->Unit(benchmark::kMicrosecond);

void BM_PlainGlyphLoopPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        // Switches the text as the subject's loop does, so both sides alternate their input.
        scene.Next();
        benchmark::DoNotOptimize(scene.PeerRun());
        // Makes the compiler treat the vertex array as observed, so the writes of a pass cannot be
        // dropped in favor of the next.
        benchmark::ClobberMemory();
    }
    CheckSameWork(scene);
}
BENCHMARK(BM_PlainGlyphLoopPeer)->Unit(benchmark::kMicrosecond);

void BM_TextGeneratorPopulateDirect(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.generator->Populate(scene.Next(), scene.settings));
    CheckResult(scene.generator->get_characterCount() == static_cast<int32_t>(kLength) + 1,
                "the generator did not lay out the text");
}
BENCHMARK(BM_TextGeneratorPopulateDirect)->Unit(benchmark::kMicrosecond);
} // namespace UITextBench

int main(int argc, char** argv)
{
    // Pinned before the benchmarks run, so both sides of the ratio are timed on the same core.
    PinToOneCore();
    // The ratio is the whole rebuild over the plain loop, and 5.0 is its upper bound. The direct
    // Populate benchmark is not in the list, so it carries no goal.
    return RunBenchmarksOrGoals(argc, argv, {{"BM_UITextRebuildAfterTextChange", "BM_PlainGlyphLoopPeer", 5.0}});
}
