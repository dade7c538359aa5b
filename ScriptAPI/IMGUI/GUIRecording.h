#pragma once
// What the immediate-mode GUI did on this host, where nothing is drawn: every GUI call is recorded (its
// kind, rectangle, text and style), and the player's input is answered by the drawn text: a button or
// toggle whose text was marked clicked reports a click once, a text field whose drawn text has an edit
// waiting returns the edit once. Inside the GUI dispatch only repaint passes record and answer (a direct
// call outside every pass does too). The record keeps the latest calls only (kMaxCalls). Main thread.
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/Core/Rect.h"

#include <cstddef>
#include <string>
#include <vector>

namespace QuarnEngine
{
enum class GUICallKind
{
    Button,
    Label,
    TextField,
    Toggle,
};

struct GUIDrawCall
{
    GUICallKind kind = GUICallKind::Label;
    Rect rect{0, 0, 0, 0};
    std::string text;
    // Null for the default style.
    ScriptRuntime::Ref<GUIStyle> style;
    // The style's normal text colour when the call was made (a shared style changes between calls).
    Color textColor{0.0f, 0.0f, 0.0f, 1.0f};
};

namespace GUIRecording
{
constexpr size_t kMaxCalls = 4096;

const std::vector<GUIDrawCall>& Calls();
void Clear();
// The next button or toggle drawn with this text reports a click.
void ClickOnce(const std::string& text);
// The next text field drawn with this text returns newText.
void EditOnce(const std::string& text, const std::string& newText);
// Forgets the clicks and edits that were not answered.
void ClearInput();

// For the GUI calls: records the call; whether a click on this text was waiting (then consumed).
bool RecordClickable(GUICallKind kind, const Rect& rect, const ScriptRuntime::Ref<System::String>& text,
                     const ScriptRuntime::Ref<GUIStyle>& style);
// Records the call; the waiting edit of this text (then consumed), else the text itself.
ScriptRuntime::Ref<System::String> RecordTextField(const Rect& rect, const ScriptRuntime::Ref<System::String>& text,
                                                   const ScriptRuntime::Ref<GUIStyle>& style);
void RecordLabel(const Rect& rect, const ScriptRuntime::Ref<System::String>& text, const ScriptRuntime::Ref<GUIStyle>& style);
} // namespace GUIRecording
} // namespace QuarnEngine
