#pragma once
// The developer console's use of a marked draw method, for the panels' tests: the component's inspector
// record and its one draw method, run in real GUI passes as every console pass runs it: measured from
// ((0, 0, 0), false), then drawn at a layout with true. The passes note what the measuring did (an event
// it used, a control it drew) and whether its advance was the drawing's.
#include "Game/Tests/GUIPasses.h"
#include "Libraries/Diagnostics/Console/InspectedComponent.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace GameTests
{
class ConsoleDrawPasses
{
public:
    explicit ConsoleDrawPasses(ScriptRuntime::Ref<QuarnEngine::Component> component)
        : record(OstrevanDiagnostics::InspectedComponent::Create(component, component->get_gameObject()))
    {
    }

    // The name of the record's one draw method; empty when it lists none or several.
    std::string DrawMethodName() const
    {
        if (record.IsNull() || record->drawMethods->Count() != 1)
            return std::string();
        return (*record->drawMethods)[0]->method->get_Name()->ToUtf8();
    }

    // The passes of one repaint, with a click on the first control of that text when given. With
    // drawInEvents false the events after the repaint are only measured (the repaint still draws, so the
    // recording queues the click at the drawn control). Events no control used stay in the GUI event
    // queue; they are dropped afterwards so that they do not reach the next run.
    void Run(OstrevanDiagnostics::DebugGuiLayout at, const char* click = nullptr, bool drawInEvents = true)
    {
        QuarnEngine::GUIRecording::Clear();
        if (click != nullptr)
            QuarnEngine::GUIRecording::ClickOnce(click);
        GUIPasses::RunWith([&] { Pass(at, drawInEvents); });
        QuarnEngine::GUIRecording::ClearInput();
        GetGUIEventManager().Clear();
    }

    ScriptRuntime::Ref<OstrevanDiagnostics::InspectedComponent> record;
    int32_t measurings = 0;
    // Measurings that used their event, and controls drawn while measuring.
    int32_t eventsUsedWhileMeasuring = 0;
    int32_t controlsDrawnWhileMeasuring = 0;
    // The last advances, and the largest difference between the two in one pass.
    float measured = 0.0f;
    float drawn = 0.0f;
    float largestDifference = 0.0f;

private:
    void Pass(OstrevanDiagnostics::DebugGuiLayout at, bool drawInEvents)
    {
        ScriptRuntime::Ref<OstrevanDiagnostics::DebugDrawMethodEntry> method = (*record->drawMethods)[0];
        ScriptRuntime::Ref<QuarnEngine::Event> current = QuarnEngine::Event::get_current();
        const QuarnEngine::EventType type = current->get_type();
        const size_t recorded = QuarnEngine::GUIRecording::Calls().size();
        measured = record->Draw(method, OstrevanDiagnostics::DebugGuiLayout{0.0f, 0.0f, 0.0f}, false).y;
        ++measurings;
        if (current->get_type() != type)
            ++eventsUsedWhileMeasuring;
        controlsDrawnWhileMeasuring += static_cast<int32_t>(QuarnEngine::GUIRecording::Calls().size() - recorded);
        if (!drawInEvents && type != QuarnEngine::EventType::Repaint)
            return;
        drawn = record->Draw(method, at, true).y - at.y;
        largestDifference = std::fmax(largestDifference, std::fabs(measured - drawn));
    }
};
} // namespace GameTests
