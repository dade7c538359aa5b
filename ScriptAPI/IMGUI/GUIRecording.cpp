#include "ScriptAPI/IMGUI/GUIRecording.h"

#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include <algorithm>
#include <utility>

namespace QuarnEngine
{
namespace GUIRecording
{
namespace
{
struct State
{
    std::vector<GUIDrawCall> calls;
    std::vector<std::string> clicks;
    std::vector<std::pair<std::string, std::string>> edits;
};

State& TheState()
{
    static State state;
    return state;
}

// A call made outside every OnGUI pass (directly) or during a repaint pass is recorded and answered; the
// layout and input passes of the dispatch draw nothing, so they record nothing and answer nothing.
bool IsRecordingPass()
{
    if (GUIUtility::get_guiDepth() < 1)
        return true;
    const ScriptRuntime::Ref<Event> current = Event::get_current();
    return current.IsNull() || current->get_rawType() == EventType::Repaint;
}

std::string TextOf(const ScriptRuntime::Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

void Record(GUICallKind kind, const Rect& rect, const std::string& text, const ScriptRuntime::Ref<GUIStyle>& style)
{
    std::vector<GUIDrawCall>& calls = TheState().calls;
    if (calls.size() >= kMaxCalls)
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 2));
    calls.push_back(GUIDrawCall{kind, rect, text, style});
    if (style)
        calls.back().textColor = style->get_normal()->get_textColor();
}
} // namespace

const std::vector<GUIDrawCall>& Calls()
{
    return TheState().calls;
}

void Clear()
{
    TheState().calls.clear();
}

void ClickOnce(const std::string& text)
{
    TheState().clicks.push_back(text);
}

void EditOnce(const std::string& text, const std::string& newText)
{
    TheState().edits.emplace_back(text, newText);
}

void ClearInput()
{
    TheState().clicks.clear();
    TheState().edits.clear();
}

bool RecordClickable(GUICallKind kind, const Rect& rect, const ScriptRuntime::Ref<System::String>& text,
                     const ScriptRuntime::Ref<GUIStyle>& style)
{
    if (!IsRecordingPass())
        return false;
    const std::string drawn = TextOf(text);
    Record(kind, rect, drawn, style);
    std::vector<std::string>& clicks = TheState().clicks;
    const auto found = std::find(clicks.begin(), clicks.end(), drawn);
    if (found == clicks.end())
        return false;
    clicks.erase(found);
    return true;
}

ScriptRuntime::Ref<System::String> RecordTextField(const Rect& rect, const ScriptRuntime::Ref<System::String>& text,
                                                   const ScriptRuntime::Ref<GUIStyle>& style)
{
    if (!IsRecordingPass())
        return text;
    const std::string drawn = TextOf(text);
    Record(GUICallKind::TextField, rect, drawn, style);
    auto& edits = TheState().edits;
    const auto found = std::find_if(edits.begin(), edits.end(), [&](const auto& edit) { return edit.first == drawn; });
    if (found == edits.end())
        return text;
    ScriptRuntime::Ref<System::String> edited = System::String::FromUtf8(found->second);
    edits.erase(found);
    return edited;
}

void RecordLabel(const Rect& rect, const ScriptRuntime::Ref<System::String>& text, const ScriptRuntime::Ref<GUIStyle>& style)
{
    if (IsRecordingPass())
        Record(GUICallKind::Label, rect, TextOf(text), style);
}
} // namespace GUIRecording
} // namespace QuarnEngine
