// One GUI pass of the developer console (the GUI module's repaint of display 0: a layout event and a
// repaint event, each running DebugConsole.OnGUI: the content measured, then the panel drawn) over 30
// inspected components of 10 marked members each (six fields, four properties: integers, singles, texts,
// booleans, 2-vectors), every block open, and a log of 2,000 lines (one in ten a warning with a two-line
// stack trace), in microseconds a pass, against a plain C++ loop that formats the same values and
// measures the same texts with the same measuring calls in the console's styles, as often as the pass
// does (per event: every value formatted twice, every member name and header measured, every log line
// measured twice). The same with the log hidden. Each pass is a frame of its own: its end purges the
// text layouts unused for their lifetime, as a running game's does. DejaVu Sans, a 1280 x 720 screen,
// the null device.
// Goal: within 3x of the loop, log shown and log hidden.
#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/InputLegacy/InputLegacyModuleScripts.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "StandIns/CoreText/CoreText.h"
#include "bench/CheckResult.h"
#include "bench/DebugConsoleBenchScripts.h"
#include "bench/DejaVuFont.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/StandardScriptsBenchEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace DebugConsoleBench
{
using OstrevanDiagnostics::DebugConsole;
using OstrevanDiagnostics::DebugGuiScale;
using OstrevanDiagnostics::DebugGuiStyles;
using OstrevanDiagnostics::InspectedComponent;
using QuarnEngine::GUIContent;
using QuarnEngine::GUIStyle;
using QuarnEngine::Vector2;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

constexpr int32_t kComponentCount = 30;
constexpr int32_t kMemberCount = 10;
constexpr int32_t kLogLineCount = 2000;
// One log line in this many is a warning, shown with its stack trace.
constexpr int32_t kWarningEvery = 10;
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kFontSize = 12;
constexpr uint16_t kGameControllerTag = 7; // a built-in tag
constexpr const char* kGameControllerTagName = "GameController";
// The layout's width: the panel (the screen less the button column) less the scroll bar's room (15) and
// the left margin (3).
constexpr float kLayoutWidth = kScreenWidth - DebugConsole::kButtonShare * kScreenWidth - 15.0f - 3.0f;
// A GUI pass draws the console twice: its layout event and its repaint.
constexpr int32_t kEventsPerPass = 2;
// Each event reads every member twice: measuring, then drawing.
constexpr int64_t kReadsPerPass = 2 * kEventsPerPass * kComponentCount;

// The inspected members in the peer's order, named as the console shows them.
enum class Member
{
    Hits,
    Speed,
    Label,
    Armed,
    Offset,
    Lane,
    Ratio,
    Title,
    Grounded,
    Anchor,
};
constexpr const char* kMemberNames[kMemberCount] = {"hits",  "speed", "label", "armed",    "offset",
                                                    "lane",  "Ratio", "Title", "Grounded", "Anchor"};

Object* s_Skin = nullptr;
Object* LookUpSkin(const char*)
{
    return s_Skin;
}

void RegisterScripts()
{
    QuarnEngine::RegisterTextRenderingModuleScripts();
    QuarnEngine::RegisterIMGUIModuleScripts();
    // The legacy input module's table is built with the modules' (its mouse dispatch rows are
    // required), as in the player, which always holds the module.
    QuarnEngine::RegisterInputLegacyModuleScripts();
    OstrevanDiagnostics::RegisterDiagnosticsScripts();
    RegisterDebugConsoleBenchScripts();
}

// The plain C++ text of a member's value: what the console's value text holds.
void FormatValue(InspectedGauge& gauge, Member member, std::string& out)
{
    char buffer[64];
    out.clear();
    switch (member)
    {
    case Member::Hits:
    case Member::Lane:
    {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, member == Member::Hits ? gauge.hits : gauge.lane);
        out.assign(buffer, end.ptr);
        return;
    }
    case Member::Speed:
    case Member::Ratio:
        out.assign(buffer, static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "%.3f",
                                                             member == Member::Speed ? gauge.speed : gauge.get_Ratio())));
        return;
    case Member::Label:
    case Member::Title:
        out = (member == Member::Label ? gauge.label : gauge.get_Title())->ToUtf8();
        return;
    case Member::Armed:
    case Member::Grounded:
        out = (member == Member::Armed ? gauge.armed : gauge.get_Grounded()) ? "True" : "False";
        return;
    case Member::Offset:
    case Member::Anchor:
    {
        const Vector2 v = member == Member::Offset ? gauge.offset : gauge.get_Anchor();
        out.assign(buffer, static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", v.x, v.y)));
        return;
    }
    }
}

struct Scene
{
    GfxDeviceNull device;
    Ref<QuarnEngine::GUISkin> skin;
    Ref<DebugConsole> console;
    std::vector<Ref<InspectedGauge>> gauges;
    // The peer's own: the member names, the log's display texts, one content it measures with.
    std::vector<Ref<System::String>> names;
    std::vector<Ref<System::String>> logTexts;
    Ref<GUIContent> content;
    std::string formatted;
    // What the peer's last event measured.
    float nameWidth = 0.0f;
    float logWidth = 0.0f;
    float logHeight = 0.0f;
    float inspectorHeight = 0.0f;

    void StartEngine()
    {
        StandardScriptsBenchEngine::Start({"QuarnEngine.TextRenderingModule.dll", "QuarnEngine.IMGUIModule.dll",
                                           "QuarnEngine.InputLegacyModule.dll", "Ostrevan.Diagnostics.dll",
                                           "DebugConsoleBench.dll"},
                                          &RegisterScripts);
        SetGfxDevice(&device);
        FillNullDeviceCaps(GetGraphicsCaps(), false);
        CoreText::SetFontFolders({"/nonexistent/fonts"});
        RegisterModule_TextRendering();
        RegisterModule_IMGUI();
        InitializeModules();
        StandardScriptsBenchEngine::MakeManager<TagManager>(kTagManagerSlot);
        StandardScriptsBenchEngine::MakeManager<QualitySettings>(kQualitySettingsSlot);
        CreateScreenManager();
        ReportResizeView(kScreenWidth, kScreenHeight, 3);
        SetCurrentResolution(kScreenWidth, kScreenHeight);
        // The built-in skin: a fresh one, its styles empty, so every text takes the default font.
        Ref<QuarnEngine::ScriptableObject> made =
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<QuarnEngine::GUISkin>());
        CheckResult(made && made->GetCachedPtr() != nullptr, "the skin was not made");
        skin = ScriptRuntime::Cast<QuarnEngine::GUISkin>(made);
        s_Skin = static_cast<Object*>(skin->GetCachedPtr());
        SetBuiltinGUISkinLookup(&LookUpSkin);
        // Made current here, not by the first pass: activating a skin makes its font (none) the default,
        // so the default font is set after it.
        QuarnEngine::GUISkin::ApplySkin(skin);
        SetGUIDefaultFont(MakeDejaVuSans(kFontSize).GetInstanceID());
    }

    void MakeGauges()
    {
        const char* words[] = {"north span", "deck", "left anchor pier", "cable", "truss joint", "ramp"};
        for (int32_t i = 0; i < kComponentCount; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "Gauge %02d", i);
            Ref<QuarnEngine::GameObject> object = New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
            object->SetActive(false); // the tag lists follow activation
            static_cast<::GameObject*>(object->GetCachedPtr())->SetTag(kGameControllerTag);
            object->SetActive(true);
            Ref<InspectedGauge> gauge = object->AddComponent<InspectedGauge>();
            gauge->hits = 17 * i + 3;
            gauge->speed = 1.25f * static_cast<float>(i) + 0.07f; // no value on a rounding tie
            gauge->label = System::String::FromUtf8(std::string(words[i % 6]) + " " + std::to_string(i));
            gauge->armed = i % 3 == 0;
            gauge->offset = Vector2{0.5f * static_cast<float>(i), -2.25f};
            gauge->lane = i % 4;
            gauge->title = System::String::FromUtf8("gauge of the " + std::string(words[(i + 2) % 6]));
            gauge->anchor = Vector2{10.0f + static_cast<float>(i), 0.75f * static_cast<float>(i)};
            gauges.push_back(gauge);
        }
        for (const char* member : kMemberNames)
            names.push_back(System::String::FromUtf8(member));
    }

    void MakeConsole()
    {
        // Inactive while its tags are set, as a scene would load it: it wakes with them.
        Ref<QuarnEngine::GameObject> object = New<QuarnEngine::GameObject>(System::String::FromUtf8("Console"));
        object->SetActive(false);
        console = object->AddComponent<DebugConsole>();
        console->tags = New<System::Collections::Generic::List<System::String>>();
        console->tags->Add(System::String::FromUtf8(kGameControllerTagName));
        object->SetActive(true);
        CheckResult(!console->get_enabled(), "the console did not hide itself when it woke");
        const Ref<System::String> none = System::String::FromUtf8("");
        for (int32_t line = console->log->Count(); line < kLogLineCount; ++line)
        {
            const std::string message = "frame " + std::to_string(100 + line) + ": joint " + std::to_string(line % 97) +
                                        " carries " + std::to_string(line * 37 % 1000) + " N on the deck";
            if (line % kWarningEvery == 0)
                console->AddEntry(System::String::FromUtf8(message),
                                  System::String::FromUtf8("Bridge.Joint.Check () (at Bridge/Joint.cs:" +
                                                           std::to_string(line % 300) +
                                                           ")\nBridge.Deck.Step () (at Bridge/Deck.cs:88)"),
                                  QuarnEngine::LogType::Warning);
            else
                console->AddEntry(System::String::FromUtf8(message), none, QuarnEngine::LogType::Log);
        }
        console->set_enabled(true);
        CheckResult(console->components && console->components->Count() == kComponentCount,
                    "the console does not list the 30 components");
    }

    void Create()
    {
        StartEngine();
        MakeGauges();
        MakeConsole();
        // The first pass builds the styles and stores every block as closed; then every block is opened,
        // and two more passes store the blocks' bottoms and the name columns.
        Pass();
        std::vector<Ref<System::String>> keys;
        for (const auto& entry : *console->foldouts)
            keys.push_back(entry.m_Key);
        CheckResult(static_cast<int32_t>(keys.size()) == kComponentCount, "the console keeps no block per component");
        for (const Ref<System::String>& key : keys)
            console->foldouts->set_Item(key, true);
        Pass();
        Pass();
        for (int32_t i = 0; i < console->log->Count(); ++i)
            logTexts.push_back((*console->log)[i]->text);
        content = New<GUIContent>();
        ScriptingReachSafePoint();
    }

    void Pass()
    {
        GetGUIManager()->RepaintDisplay(0);
        EndFrame();
    }

    // The frame's end as the player loop has it: released script objects go, text layouts unused for
    // their lifetime are purged and the next frame is counted. A pass then meets the text cache a running
    // game keeps, the layouts its recent frames used (no log lines while the log is hidden).
    static void EndFrame()
    {
        ScriptingReachSafePoint();
        TextRendering::PurgeExpiredTextMeshGenerators();
        GetTimeManager().Update();
    }

    // One event's worth of the peer: the content size (every header, value and member name, every log
    // line), then the drawing's measures (every header at the layout's width, every value again, the log's
    // header and every line again).
    void PeerEvent(bool logShown)
    {
        const float rowHeight = DebugGuiScale::get_RowHeight();
        const Ref<GUIStyle> section = DebugGuiStyles::get_ConsoleSectionBox();
        const Ref<GUIStyle> memberName = DebugGuiStyles::get_MemberName();
        const Ref<GUIStyle> logLine = DebugGuiStyles::get_LogLine();
        const Ref<GUIContent> none = GUIContent::get_none();
        float height = 0.0f;
        for (const Ref<InspectedGauge>& gauge : gauges)
        {
            height += section->CalcHeight(none, 1.0f);
            for (int32_t m = 0; m < kMemberCount; ++m)
            {
                FormatValue(*gauge, static_cast<Member>(m), formatted);
                height += (rowHeight - 3.0f) * static_cast<float>(1 + std::count(formatted.begin(), formatted.end(), '\n'));
                content->set_text(names[m]);
                nameWidth = std::max(nameWidth, std::ceil(memberName->CalcSize(content).x));
            }
        }
        inspectorHeight = height;
        logWidth = 0.0f;
        logHeight = 0.0f;
        if (logShown)
            for (const Ref<System::String>& text : logTexts)
            {
                content->set_text(text);
                const Vector2 size = logLine->CalcSize(content);
                logWidth = std::max(logWidth, size.x);
                logHeight += size.y;
            }
        float drawn = 0.0f;
        for (const Ref<InspectedGauge>& gauge : gauges)
        {
            drawn += section->CalcHeight(none, kLayoutWidth);
            for (int32_t m = 0; m < kMemberCount; ++m)
            {
                FormatValue(*gauge, static_cast<Member>(m), formatted);
                drawn += (rowHeight - 3.0f) * static_cast<float>(1 + std::count(formatted.begin(), formatted.end(), '\n'));
            }
        }
        drawn += section->CalcHeight(none, kLayoutWidth);
        if (logShown)
            for (const Ref<System::String>& text : logTexts)
            {
                content->set_text(text);
                drawn += logLine->CalcSize(content).y;
            }
        benchmark::DoNotOptimize(drawn);
    }

    void PeerPass(bool logShown)
    {
        for (int32_t event = 0; event < kEventsPerPass; ++event)
            PeerEvent(logShown);
        EndFrame();
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// The console's last repaint drew every block open with its ten values (the texts the peer formats), and
// the log's lines while it is shown; the log holds the 2,000 lines still (nothing logged meanwhile).
void CheckConsolePass(Scene& scene, bool logShown)
{
    CheckResult(scene.console->log->Count() == kLogLineCount, "something was logged during the passes");
    CheckResult(scene.console->logVisible == logShown, "the log's toggle changed");
    // Recording only for this check: the timed passes record nothing, as a player's do not.
    QuarnEngine::GUIRecording::Clear();
    QuarnEngine::GUIRecording::SetRecording(true);
    const int64_t reads = s_RatioReads;
    scene.Pass();
    QuarnEngine::GUIRecording::SetRecording(false);
    CheckResult(s_RatioReads - reads == kReadsPerPass, "the pass did not read every property twice an event");
    int32_t logLabels = 0;
    const Ref<GUIStyle> logLine = DebugGuiStyles::get_LogLine();
    for (const QuarnEngine::GUIDrawCall& call : QuarnEngine::GUIRecording::Calls())
        logLabels += call.kind == QuarnEngine::GUICallKind::Label && call.style.Get() == logLine.Get() ? 1 : 0;
    CheckResult(logLabels == (logShown ? kLogLineCount : 0), "the repaint did not draw the log's lines as asked");
    std::map<std::string, std::string> shown;
    for (int32_t c = 0; c < kComponentCount; ++c)
    {
        const Ref<InspectedComponent> record = (*scene.console->components)[c];
        CheckResult(record->fields->Count() + record->properties->Count() == kMemberCount,
                    "a component does not list its ten members");
        for (int32_t i = 0; i < record->fields->Count(); ++i)
        {
            const auto& field = (*record->fields)[i];
            CheckResult(!field->valueText.IsNull(), "a field's value was not shown");
            shown[field->member->get_Name()->ToUtf8()] = field->valueText->ToUtf8();
        }
        for (int32_t i = 0; i < record->properties->Count(); ++i)
        {
            const auto& property = (*record->properties)[i];
            CheckResult(!property->valueText.IsNull(), "a property's value was not shown");
            shown[property->member->get_Name()->ToUtf8()] = property->valueText->ToUtf8();
        }
        auto& gauge = *ScriptRuntime::Cast<InspectedGauge>(record->component);
        for (int32_t m = 0; m < kMemberCount; ++m)
        {
            FormatValue(gauge, static_cast<Member>(m), scene.formatted);
            CheckResult(shown[kMemberNames[m]] == scene.formatted, "the console shows a value the peer formats otherwise");
        }
        CheckResult(record->bottom > 0.0f, "a block was not drawn");
    }
}

// The peer's measures are the console's: its widest member name is every record's name column, its log
// size the console's.
void CheckPeerPass(Scene& scene, bool logShown)
{
    for (int32_t c = 0; c < kComponentCount; ++c)
        CheckResult((*scene.console->components)[c]->nameWidth == scene.nameWidth,
                    "the peer's name column is not the console's");
    if (logShown)
    {
        const Vector2 size = scene.console->LogSize();
        CheckResult(size.x == scene.logWidth && size.y == scene.logHeight + DebugGuiScale::get_RowHeight(),
                    "the peer's log size is not the console's");
    }
    CheckResult(scene.inspectorHeight > 0.0f, "the peer measured nothing");
    const int64_t reads = s_RatioReads;
    scene.PeerPass(logShown);
    CheckResult(s_RatioReads - reads == kReadsPerPass, "the peer did not read every property as often as the pass");
}

void ConsolePass(benchmark::State& state, bool logShown)
{
    Scene& scene = GetScene();
    scene.console->logVisible = logShown;
    scene.Pass();
    for (auto _ : state)
        scene.Pass();
    CheckConsolePass(scene, logShown);
}

void PlainLoop(benchmark::State& state, bool logShown)
{
    Scene& scene = GetScene();
    scene.console->logVisible = logShown;
    for (auto _ : state)
        scene.PeerPass(logShown);
    CheckPeerPass(scene, logShown);
}

void BM_ConsolePassLogShown(benchmark::State& state)
{
    ConsolePass(state, true);
}
BENCHMARK(BM_ConsolePassLogShown)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopLogShown(benchmark::State& state)
{
    PlainLoop(state, true);
}
BENCHMARK(BM_PlainLoopLogShown)->Unit(benchmark::kMicrosecond);

void BM_ConsolePassLogHidden(benchmark::State& state)
{
    ConsolePass(state, false);
}
BENCHMARK(BM_ConsolePassLogHidden)->Unit(benchmark::kMicrosecond);

void BM_PlainLoopLogHidden(benchmark::State& state)
{
    PlainLoop(state, false);
}
BENCHMARK(BM_PlainLoopLogHidden)->Unit(benchmark::kMicrosecond);
} // namespace DebugConsoleBench

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_ConsolePassLogShown", "BM_PlainLoopLogShown", 3.0},
                                 {"BM_ConsolePassLogHidden", "BM_PlainLoopLogHidden", 3.0}},
                                7);
}
