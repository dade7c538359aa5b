// The natives of the GUI's script classes Event, GUIUtility and GUI: each works on the GUI state of the
// display being dispatched (an event on the state of its own display). Main thread.
#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/UIKit/Pasteboard.h"

namespace IMGUIBindingsCpp
{
// Returns the native event itself and not a copy, so the setters below change the very event that
// the script object holds.
InputEvent& EventOf(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<InputEvent>(self);
}

// The current GUI state; null while the GUI module is not loaded (the natives then answer as if no
// pass ran and nothing filtered).
GUIState* CurrentState()
{
    return HaveGUIStates() ? &GetGUIState() : nullptr;
}

// The type the event reads as through its display's state (the current one for a display out of
// range), whose current event it need not be.
InputEventType Filtered(InputEvent& event, int32_t controlID, bool forControl)
{
    GUIState* found = GetGUIStateOfDisplay(event.displayIndex);
    if (found == nullptr)
        found = CurrentState();
    if (found == nullptr)
        return event.type;
    GUIState& state = *found;
    InputEvent& current = state.GetCurrentEvent();
    // Compared by address: when the event is the state's own current one, its type is already
    // where the filter looks and nothing needs swapping.
    if (&current == &event)
        return forControl ? state.GetTypeForControl(controlID) : state.FilteredEventType();
    // The filters look at the state's current event, so the asked event's type is lent to it for
    // the query. With a current Repaint event and a question about a Used one, the filter sees
    // Used, and Repaint is put back afterwards. Only the type is lent; the current event's other
    // fields stay in place.
    const InputEventType saved = current.type;
    current.type = event.type;
    const InputEventType type = forControl ? state.GetTypeForControl(controlID) : state.FilteredEventType();
    // Must be restored before returning, or the pass under way would carry on with the other
    // event's type.
    current.type = saved;
    return type;
}
} // namespace IMGUIBindingsCpp

namespace EventBindings
{
using IMGUIBindingsCpp::EventOf;

// The stored type without filtering; get_type and GetTypeForControl give the filtered view of the
// same field.
int32_t get_rawType(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(EventOf(self).type);
}

int32_t get_type(ScriptingObjectPtr self)
{
    // The control ID of 0 is a filler: with forControl false, Filtered does not look at it.
    return static_cast<int32_t>(IMGUIBindingsCpp::Filtered(EventOf(self), 0, false));
}

// Writes the raw type, so get_type may read back something else once the display state's filter
// has been applied.
void set_type(ScriptingObjectPtr self, int32_t value)
{
    EventOf(self).type = static_cast<InputEventType>(value);
}

int32_t GetTypeForControl(ScriptingObjectPtr self, int32_t controlID)
{
    return static_cast<int32_t>(IMGUIBindingsCpp::Filtered(EventOf(self), controlID, true));
}

void get_mousePosition_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = EventOf(self).mousePosition;
}

void get_delta_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = EventOf(self).delta;
}

int32_t get_modifiers(ScriptingObjectPtr self)
{
    return EventOf(self).modifiers;
}

void set_modifiers(ScriptingObjectPtr self, int32_t value)
{
    EventOf(self).modifiers = value;
}

int32_t get_clickCount(ScriptingObjectPtr self)
{
    return EventOf(self).clickCount;
}

char16_t get_character(ScriptingObjectPtr self)
{
    return static_cast<char16_t>(EventOf(self).character);
}

// One UTF-16 unit fits in an event, so a character outside the basic plane cannot be set through a
// single call.
void set_character(ScriptingObjectPtr self, char16_t value)
{
    EventOf(self).character = static_cast<uint16_t>(value);
}

int32_t get_keyCode(ScriptingObjectPtr self)
{
    return EventOf(self).keyCode;
}

// Only the low 16 bits survive the cast: 65537 would be stored as 1.
void set_keyCode(ScriptingObjectPtr self, int32_t value)
{
    // Key codes are 16-bit values.
    EventOf(self).keyCode = static_cast<uint16_t>(value);
}

// The index decides which display's state Filtered and Internal_SetNativeEvent look up, so a
// change affects later calls on this event.
void set_displayIndex(ScriptingObjectPtr self, int32_t value)
{
    EventOf(self).displayIndex = value;
}

ScriptingStringPtr get_commandName(ScriptingObjectPtr self)
{
    const char* name = EventOf(self).GetCommandName();
    // An event without a command name reads as an empty string, not as null.
    return ScriptingStringNew(name != nullptr ? name : "");
}

// Only the type changes; position, key and modifiers stay readable. From then on get_rawType
// reports Used.
void Internal_Use(ScriptingObjectPtr self)
{
    EventOf(self).type = InputEventType::Used;
}

// The script side owns the returned event and gives it back through Internal_Destroy, which frees
// it under the same label.
void* Internal_Create(int32_t displayIndex)
{
    return QUARN_NEW_ARGS(InputEvent, kMemInput, displayIndex);
}

void Internal_Destroy(void* pointer)
{
    QUARN_DELETE(static_cast<InputEvent*>(pointer), kMemInput);
}

bool PopEvent(ScriptingObjectPtr outEvent)
{
    InputEvent& event = EventOf(outEvent);
    GUIEventManager& queue = GetGUIEventManager();
    // With an empty queue the script's event keeps its old contents, so callers must go by the
    // return value and not by the event.
    if (queue.GetEventCount() == 0)
        return false;
    return queue.PopEvent(event);
}

// A null pointer is ignored before its display index is read. Unlike Filtered, this does not fall
// back to the current state: an event for a display without a state changes nothing.
void Internal_SetNativeEvent(void* pointer)
{
    InputEvent* event = static_cast<InputEvent*>(pointer);
    if (event == nullptr)
        return;
    if (GUIState* state = GetGUIStateOfDisplay(event->displayIndex))
        state->SetCurrentEvent(event);
}
} // namespace EventBindings

namespace GUIUtilityBindings
{
using IMGUIBindingsCpp::CurrentState;

int32_t GetControlID_Injected(int32_t hint, int32_t focusType, const Rectf* rect)
{
    GUIState* state = CurrentState();
    // Without a state the ID is -1 and not 0, because 0 stands for "no control" in the hot control
    // calls.
    return state != nullptr ? state->GetControlID(hint, static_cast<GUIFocusType>(focusType), *rect, true) : -1;
}

// 0 means that no control is hot, and is also the answer without a GUI state.
int32_t Internal_GetHotControl()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->GetHotControl() : 0;
}

void Internal_SetHotControl(int32_t value)
{
    if (GUIState* state = CurrentState())
        state->SetHotControl(value);
}

// Reads the field directly, while the setter goes through SetKeyboardControl; writes should keep
// using that method.
int32_t Internal_GetKeyboardControl()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->m_KeyboardControl : 0;
}

void Internal_SetKeyboardControl(int32_t value)
{
    if (GUIState* state = CurrentState())
        state->SetKeyboardControl(value);
}

// Reads m_OnGUIDepth, which is a different value from the m_Depth that GUI's get_depth returns.
int32_t get_guiDepth()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->m_OnGUIDepth : 0;
}

float get_pixelsPerPoint()
{
    GUIState* state = CurrentState();
    // 1 is the neutral scale: sizes multiplied or divided by it stay unchanged when there is no
    // state.
    return state != nullptr ? state->m_PixelsPerPoint : 1.0f;
}

void set_mouseUsed(bool value)
{
    if (GUIState* state = CurrentState())
        state->m_CanvasGUIState.m_IsMouseUsed = value ? 1 : 0;
}

ScriptingStringPtr get_systemCopyBuffer()
{
    return ScriptingStringNew(GetPasteboardText().c_str());
}

void set_systemCopyBuffer(ScriptingStringPtr value)
{
    // A null value puts empty text on the pasteboard.
    SetPasteboardText(value != nullptr ? ScriptingStringToCoreString(value) : core::string(kMemTempAlloc));
}

// The skin mode is not used: the player has one skin.
ScriptingObjectPtr Internal_GetDefaultSkin(int32_t skinMode)
{
    static_cast<void>(skinMode);
    Object* skin = LoadBuiltinGUISkin();
    // A skin that fails to load is reported and returned as null, before a wrapper is requested
    // for it.
    QUARN_FAIL_RETURN_IF(skin == nullptr, nullptr, "Failed to find default skin in editor resources!");
    return GetOrCreateScriptingWrapper(skin);
}

// Clears all levels at once, so levels whose Internal_Pop is never reached because the script left
// early do not linger. Without a state there is nothing to clear.
void Internal_ExitGUI()
{
    // The pass's clip levels end with it.
    if (GUIState* state = CurrentState())
        state->m_CanvasGUIState.m_GUIClipState.ClearStack();
}
} // namespace GUIUtilityBindings

namespace GUIClipBindings
{
using IMGUIBindingsCpp::CurrentState;

// Outside a GUI state the matrix reads as identity and the visible rect as empty.
void GetMatrix_Injected(Matrix4x4f* result)
{
    GUIState* state = CurrentState();
    *result = state != nullptr ? state->m_CanvasGUIState.m_GUIClipState.GetUserMatrix() : Matrix4x4f::Identity;
}

void SetMatrix_Injected(const Matrix4x4f* matrix)
{
    // Setting the matrix, pushing and popping all hand the state's current event to the clip
    // state; the two reading natives do not need it.
    if (GUIState* state = CurrentState())
        state->m_CanvasGUIState.m_GUIClipState.SetUserMatrix(state->GetCurrentEvent(), *matrix);
}

// Each push adds a level that stays until Internal_Pop or Internal_ExitGUI removes it, so script
// code has to keep pushes and pops paired.
void Internal_Push_Injected(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset,
                            bool resetOffset)
{
    if (GUIState* state = CurrentState())
        state->m_CanvasGUIState.m_GUIClipState.Push(state->GetCurrentEvent(), *screenRect, *scrollOffset,
                                                    *renderOffset, resetOffset);
}

void Internal_Pop()
{
    if (GUIState* state = CurrentState())
        state->m_CanvasGUIState.m_GUIClipState.Pop(state->GetCurrentEvent());
}

// The rect is in the coordinates of the innermost level, not of the screen: after a push of (40,
// 30, 100, 60) with zero offsets it reads (0, 0, 100, 60).
void get_visibleRect_Injected(Rectf* result)
{
    GUIState* state = CurrentState();
    *result = state != nullptr ? state->m_CanvasGUIState.m_GUIClipState.GetVisibleRect() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace GUIClipBindings

namespace GUIBindings
{
bool get_usePageScrollbars()
{
    return true;
}

// The player has no editor windows.
void InternalRepaintEditorWindow()
{
}

ScriptingObjectPtr get_blitMaterial()
{
    return GetOrCreateScriptingWrapper(GUIBlitMaterial());
}

// Blending uses the texture-clip material, whose draws are cut to the visible rect of the current
// clip level.
ScriptingObjectPtr get_blendMaterial()
{
    return GetOrCreateScriptingWrapper(GUITextureClipMaterial());
}

ScriptingObjectPtr get_roundedRectMaterial()
{
    return GetOrCreateScriptingWrapper(GUIRoundedRectMaterial());
}

void set_changed(bool value)
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        state->SetChanged(value);
}

// Outside a GUI state the colour reads as white, the depth as 0 and no control holds the mouse.
void get_color_Injected(ColorRGBAf* result)
{
    GUIState* state = IMGUIBindingsCpp::CurrentState();
    *result = state != nullptr ? state->m_Color : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

void set_color_Injected(const ColorRGBAf* value)
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        state->m_Color = *value;
}

// Kept in a field apart from m_Color, so setting one colour leaves the other as it was.
void set_contentColor_Injected(const ColorRGBAf* value)
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        state->m_ContentColor = *value;
}

void set_enabled(bool value)
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        state->m_Enabled = value ? 1 : 0;
}

int32_t get_depth()
{
    GUIState* state = IMGUIBindingsCpp::CurrentState();
    return state != nullptr ? state->m_Depth : 0;
}

void set_depth(int32_t value)
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        state->m_Depth = value;
}

// Works on the same hot control as GUIUtility's Internal_SetHotControl, so a grab replaces
// whichever control held the mouse before.
void GrabMouseControl(int32_t id)
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        state->SetHotControl(id);
}

bool HasMouseControl(int32_t control)
{
    GUIState* state = IMGUIBindingsCpp::CurrentState();
    // The null test comes first, so without a state the answer is false even for control 0. With a
    // state and no hot control, asking about 0 gives true, as 0 == 0.
    return state != nullptr && state->GetHotControl() == control;
}

// Takes no ID: the hot control is reset to 0 whichever control holds it.
void ReleaseMouseControl()
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        state->SetHotControl(0);
}

// The result is written in both cases. Without a state the window is not run and the caller gets
// an empty rect, not its own clientRect back.
void Internal_DoWindow_Injected(int32_t id, int32_t instanceID, const Rectf* clientRect, ScriptingObjectPtr func,
                                ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin,
                                bool forceRectOnLayout, Rectf* result)
{
    GUIState* state = IMGUIBindingsCpp::CurrentState();
    *result = state != nullptr
                  ? DoWindow(*state, id, instanceID, *clientRect, func, title, style, skin, forceRectOnLayout)
                  : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace GUIBindings

namespace GUILayoutUtilityBindings
{
// Only looks the window up, hence the const state; an empty rect is the answer when no GUI state
// exists.
void Internal_GetWindowRect_Injected(int32_t windowId, Rectf* result)
{
    const GUIState* state = IMGUIBindingsCpp::CurrentState();
    *result = state != nullptr ? GetWindowRect(*state, windowId) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Acts on the current display's state, so the window ID is looked up there; without a state the
// move is dropped.
void Internal_MoveWindow_Injected(int32_t windowId, const Rectf* rect)
{
    if (GUIState* state = IMGUIBindingsCpp::CurrentState())
        MoveWindow(*state, windowId, *rect);
}
} // namespace GUILayoutUtilityBindings
