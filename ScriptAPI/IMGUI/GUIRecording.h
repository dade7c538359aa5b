#pragma once
// A test aid over the real GUI events: while a test has switched the recording on, every control drawn
// on a repaint is recorded (its kind, rectangle, text and style); a click or an edit asked for waits
// for the next repaint that draws a control of its text, then goes into the GUI event queue
// (Runtime/Input/GUIEventManager.h) as real input for the next dispatch: a mouse down and a mouse up at
// the control's centre for a click, and for an edit that click, after which the on-screen keyboard it
// opens types the new text and closes. Rectangles are the controls' own, which are the screen's at the top level of
// a pass. The record keeps the latest calls only (kMaxCalls). Off, with nothing asked for, a control
// pays one test of a flag (recording every control costs a console pass about 5%). Main thread.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include <cstddef>
#include <string>
#include <vector>

namespace QuarnEngine
{
class TouchScreenKeyboard;

enum class GUICallKind
{
    Label,
    Box,
    Button,
    Checkbox,
    HoldButton,
    TextInput,
};

struct GUIDrawCall
{
    GUICallKind kind = GUICallKind::Label;
    Rect rect{0, 0, 0, 0};
    std::string text;
    ScriptRuntime::Ref<GUIStyle> style;
    // The style's normal text colour when the control was drawn (a shared style changes between calls).
    Color textColor{0.0f, 0.0f, 0.0f, 1.0f};
};

namespace GUIRecording
{
constexpr size_t kMaxCalls = 4096;

// Off at start. Switching it off keeps the record (a test reads it after its passes).
void SetRecording(bool on);
bool IsRecording();
// Whether a drawn control must be handed to Record: the recording is on, or a click or an edit waits.
bool IsActive();

const std::vector<GUIDrawCall>& Calls();
void Clear();
// A click on the next button, checkbox or hold button drawn with this text, answered whether or not
// the recording is on (asking for it is the switch).
void ClickOnce(const std::string& text);
// An edit of the next text input drawn showing this text that types newText over it.
void EditOnce(const std::string& text, const std::string& newText);
// Forgets the clicks and edits still waiting for their control (events already queued stay queued).
void ClearInput();

// For the text input: an edit waiting for the keyboard types into it and closes it.
void KeyboardOpened(const ScriptRuntime::Ref<TouchScreenKeyboard>& keyboard);
// For the controls: records a control drawn on a repaint (nothing on other events, nothing while the
// recording is off) and queues the waiting click or edit of its text.
void Record(GUICallKind kind, const Rect& rect, const ScriptRuntime::Ref<GUIContent>& content,
            const ScriptRuntime::Ref<GUIStyle>& style);
} // namespace GUIRecording
} // namespace QuarnEngine
