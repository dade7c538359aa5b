#include "ScriptAPI/IMGUI/GUIRecording.h"

#include "Runtime/Input/GUIEventManager.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace QuarnEngine
{
namespace GUIRecording
{
namespace
{
struct Waiting
{
    std::string text;
    // A click types nothing.
    bool edit = false;
    std::string newText;
};

struct State
{
    std::vector<GUIDrawCall> calls;
    std::vector<Waiting> waiting;
    // What the next on-screen keyboard a text input opens types before it closes.
    std::optional<std::string> typing;
    bool recording = false;
};

State& TheState()
{
    static State state;
    return state;
}

bool IsClickable(GUICallKind kind)
{
    return kind == GUICallKind::Button || kind == GUICallKind::Checkbox || kind == GUICallKind::HoldButton;
}

bool Answers(const GUIDrawCall& call, bool edit)
{
    return edit ? call.kind == GUICallKind::TextInput : IsClickable(call.kind);
}

void QueueMouse(InputEventType type, const Rect& rect)
{
    InputEvent event(0);
    event.type = type;
    event.mousePosition = Vector2f(rect.m_XMin + rect.m_Width * 0.5f, rect.m_YMin + rect.m_Height * 0.5f);
    event.clickCount = 1;
    GetGUIEventManager().QueueEvent(event);
}

void Queue(const GUIDrawCall& call, const Waiting& input)
{
    QueueMouse(InputEventType::MouseDown, call.rect);
    QueueMouse(InputEventType::MouseUp, call.rect);
    if (input.edit)
        TheState().typing = input.newText;
}

} // namespace

void SetRecording(bool on)
{
    TheState().recording = on;
}

bool IsRecording()
{
    return TheState().recording;
}

bool IsActive()
{
    const State& state = TheState();
    return state.recording || !state.waiting.empty();
}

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
    TheState().waiting.push_back(Waiting{text, false, std::string()});
}

void EditOnce(const std::string& text, const std::string& newText)
{
    TheState().waiting.push_back(Waiting{text, true, newText});
}

void ClearInput()
{
    TheState().waiting.clear();
    TheState().typing.reset();
}

void KeyboardOpened(const ScriptRuntime::Ref<TouchScreenKeyboard>& keyboard)
{
    State& state = TheState();
    if (!state.typing || keyboard.IsNull())
        return;
    keyboard->set_text(System::String::FromUtf8(*state.typing));
    keyboard->set_active(false);
    state.typing.reset();
}

void Record(GUICallKind kind, const Rect& rect, const ScriptRuntime::Ref<GUIContent>& content,
            const ScriptRuntime::Ref<GUIStyle>& style)
{
    if (!IsActive())
        return;
    const ScriptRuntime::Ref<Event> current = Event::get_current();
    if (current.IsNull() || current->get_rawType() != EventType::Repaint)
        return;
    State& state = TheState();
    GUIDrawCall call{kind, rect, std::string(), style};
    if (!content.IsNull() && !content->get_text().IsNull())
        call.text = content->get_text()->ToUtf8();
    if (!style.IsNull())
        call.textColor = style->get_normal()->get_textColor();
    if (state.recording)
    {
        if (state.calls.size() >= kMaxCalls)
            state.calls.erase(state.calls.begin(), state.calls.begin() + static_cast<std::ptrdiff_t>(kMaxCalls / 2));
        state.calls.push_back(call);
    }
    const auto waiting = std::find_if(state.waiting.begin(), state.waiting.end(), [&](const Waiting& input) {
        return Answers(call, input.edit) && input.text == call.text;
    });
    if (waiting == state.waiting.end())
        return;
    const Waiting input = *waiting;
    state.waiting.erase(waiting);
    Queue(call, input);
}
} // namespace GUIRecording
} // namespace QuarnEngine
