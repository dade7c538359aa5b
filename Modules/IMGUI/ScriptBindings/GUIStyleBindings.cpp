// The natives of the script classes GUIStyle, GUIStyleState and GUISettings. A script style or state
// holds its native record behind its native pointer (offset 16); a receiver without one raises
// ArgumentNullException "_quarn_self". Drawing and measuring work on the current GUI state and do
// nothing (or measure zero) while the GUI module is not loaded. Main thread.
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/NativeGUIContent.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/Backend/ScriptingStringText.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace GUIStyleBindingsCpp
{
// Resolves the native record behind a script object. The dereference at the end relies on the
// raise leaving the function, so nothing that returns normally may take its place.
template <class T> T& NativeOf(ScriptingObjectPtr self)
{
    T* native = ScriptingObjectWithIntPtrField<T>(self).GetPtr();
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return *native;
}

// Asks HaveGUIStates before touching GetGUIState, which turns "module not loaded" into one null
// test for the callers.
GUIState* CurrentState()
{
    return HaveGUIStates() ? &GetGUIState() : nullptr;
}

// Serves every native that measures or draws: the style, the converted content and the state, or
// nothing when no GUI state exists.
struct Call
{
    // The order of these members matters: they are initialised as declared, and content's
    // initialiser reads state. The style comes first, so a receiver without a native style raises
    // even when there is no GUI state.
    GUIStyle& style;
    GUIState* state;
    NativeGUIContent* content;

    // Without a state the content is not converted at all, so no ring record is used up and a null
    // content logs no warning.
    Call(ScriptingObjectPtr self, ScriptingObjectPtr scriptContent)
        : style(NativeOf<GUIStyle>(self)), state(CurrentState()),
          content(state != nullptr ? &TempNativeContent(scriptContent) : nullptr)
    {
    }
    // Testing the state is enough for both pointers: content is set exactly when state is, so a
    // Call that tests true may have both dereferenced.
    explicit operator bool() const { return state != nullptr; }
};
} // namespace GUIStyleBindingsCpp

namespace GUIStyleBindings
{
using GUIStyleBindingsCpp::Call;
using GUIStyleBindingsCpp::NativeOf;

// The receiver is not read. The new style is handed back as a raw pointer that the script side
// then owns and gives back through Internal_Destroy, which frees it under the same label.
void* Internal_Create(ScriptingObjectPtr)
{
    return QUARN_NEW(GUIStyle, kMemInput);
}

// Only the source goes through NativeOf, so a source without a native style raises, while the
// receiver is ignored. The copy is a separate allocation, released like one from Internal_Create.
void* Internal_Copy(ScriptingObjectPtr, ScriptingObjectPtr other)
{
    return QUARN_NEW_ARGS(GUIStyle, kMemInput, NativeOf<GUIStyle>(other));
}

// Takes the raw pointer instead of the script object, so the receiver check of the other natives
// does not run. The label has to match the one used in Internal_Create and Internal_Copy.
void Internal_Destroy(void* target)
{
    QUARN_DELETE(static_cast<GUIStyle*>(target), kMemInput);
}

void* GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    return NativeOf<GUIStyle>(self).GetStyleState(index);
}

// An index may yield null here; AssignRectOffset tests the same lookup for that before it writes.
void* GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    return NativeOf<GUIStyle>(self).GetRectOffset(index);
}

// Copies the offsets by value into the style's own RectOffset: the source keeps its owner, and
// later changes to it do not reach the style. If the index yields no target, or the source is
// null, nothing is written.
void AssignRectOffset(ScriptingObjectPtr self, int32_t index, void* source)
{
    RectOffset* target = NativeOf<GUIStyle>(self).GetRectOffset(index);
    if (target != nullptr && source != nullptr)
        *target = *static_cast<const RectOffset*>(source);
}

// Works on the bare pointer, without NativeOf's check, so the caller must pass a style that is
// non-null and still alive.
float Internal_GetLineHeight(void* target)
{
    return static_cast<GUIStyle*>(target)->GetLineHeight();
}

ScriptingStringPtr get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(NativeOf<GUIStyle>(self).m_Name.c_str());
}

void set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    // A null script string is stored as an empty name, so get_name afterwards returns an empty
    // string and not null.
    NativeOf<GUIStyle>(self).m_Name =
        value != nullptr ? ScriptingStringToCoreString(value) : core::string(kMemInput);
}

ScriptingObjectPtr get_font(ScriptingObjectPtr self)
{
    // The style holds its font as an instance ID, so the script wrapper is looked up anew on each
    // read.
    return GetScriptingWrapperForInstanceID(NativeOf<GUIStyle>(self).m_Font.instanceID);
}

int32_t get_imagePosition(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_ImagePosition;
}

int32_t get_alignment(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_Alignment;
}

void set_alignment(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<GUIStyle>(self).m_Alignment = value;
}

bool get_wordWrap(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_WordWrap;
}

void set_wordWrap(ScriptingObjectPtr self, bool value)
{
    NativeOf<GUIStyle>(self).m_WordWrap = value;
}

void set_clipping(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<GUIStyle>(self).m_TextClipping = value;
}

// In the _Injected natives structs cross the script boundary by pointer. The caller owns that
// storage and must pass a valid address, because it is read or written without a null test.
void get_contentOffset_Injected(ScriptingObjectPtr self, Vector2f* result)
{
    *result = NativeOf<GUIStyle>(self).m_ContentOffset;
}

void set_contentOffset_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    NativeOf<GUIStyle>(self).m_ContentOffset = *value;
}

void set_Internal_clipOffset_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    NativeOf<GUIStyle>(self).m_ClipOffset = *value;
}

float get_fixedWidth(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_FixedWidth;
}

float get_fixedHeight(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_FixedHeight;
}

void set_fixedHeight(ScriptingObjectPtr self, float value)
{
    NativeOf<GUIStyle>(self).m_FixedHeight = value;
}

bool get_stretchWidth(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_StretchWidth;
}

void set_stretchWidth(ScriptingObjectPtr self, bool value)
{
    NativeOf<GUIStyle>(self).m_StretchWidth = value;
}

bool get_stretchHeight(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_StretchHeight;
}

void set_stretchHeight(ScriptingObjectPtr self, bool value)
{
    NativeOf<GUIStyle>(self).m_StretchHeight = value;
}

int32_t get_fontSize(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_FontSize;
}

void set_fontSize(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<GUIStyle>(self).m_FontSize = value;
}

int32_t get_fontStyle(ScriptingObjectPtr self)
{
    return NativeOf<GUIStyle>(self).m_FontStyle;
}

void set_fontStyle(ScriptingObjectPtr self, int32_t value)
{
    NativeOf<GUIStyle>(self).m_FontStyle = value;
}

// The Call is declared inside the condition: it is built, tested through its bool conversion and
// lives just for the draw. Its constructor still checks the receiver when there is no GUI state to
// draw on.
void Internal_Draw_Injected(ScriptingObjectPtr self, const Rectf* position, ScriptingObjectPtr content, bool isHover,
                            bool isActive, bool on, bool hasKeyboardFocus)
{
    if (Call call{self, content})
        call.style.Draw(*call.state, *position, *call.content, isHover, isActive, on, hasKeyboardFocus);
}

// Passes a control ID where Internal_Draw_Injected passes hover, active and keyboard focus flags,
// so DrawForControl has to do without those three from the script.
void Internal_Draw2_Injected(ScriptingObjectPtr self, const Rectf* position, ScriptingObjectPtr content,
                             int32_t controlID, bool on)
{
    if (Call call{self, content})
        call.style.DrawForControl(*call.state, *position, *call.content, controlID, on);
}

void Internal_DrawCursor_Injected(ScriptingObjectPtr self, const Rectf* position, ScriptingObjectPtr content,
                                  int32_t index, const ColorRGBAf* cursorColor)
{
    if (Call call{self, content})
        call.style.DrawCursor(*call.state, *position, *call.content, index, *cursorColor);
}

// The selection bounds go on in the order given; they are neither sorted nor clamped at this
// level. Both colours are dereferenced only when a GUI state exists.
void Internal_DrawWithTextSelection_Injected(ScriptingObjectPtr self, const Rectf* position, ScriptingObjectPtr content,
                                             bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                             bool drawSelectionAsComposition, int32_t first, int32_t last,
                                             const ColorRGBAf* cursorColor, const ColorRGBAf* selectionColor)
{
    if (Call call{self, content})
        call.style.DrawWithTextSelection(*call.state, *position, *call.content, isHover, isActive, on,
                                         hasKeyboardFocus, drawSelectionAsComposition, first, last, *cursorColor,
                                         *selectionColor);
}

// The result is written on both paths, so the caller never reads storage that was left unset;
// without a state it is the zero vector.
void Internal_GetCursorPixelPosition_Injected(ScriptingObjectPtr self, const Rectf* position,
                                              ScriptingObjectPtr content, int32_t index, Vector2f* result)
{
    Call call{self, content};
    *result = call ? call.style.GetCursorPixelPosition(*call.state, *position, *call.content, index)
                   : Vector2f(0.0f, 0.0f);
}

// Without a GUI state the answer is 0, which is also the index of the text's start, so the two
// cases look alike to the script.
int32_t Internal_GetCursorStringIndex_Injected(ScriptingObjectPtr self, const Rectf* position,
                                               ScriptingObjectPtr content, const Vector2f* cursorPixelPosition)
{
    Call call{self, content};
    return call ? call.style.GetCursorStringIndex(*call.state, *position, *call.content, *cursorPixelPosition) : 0;
}

ScriptingStringPtr Internal_GetSelectedRenderedText_Injected(ScriptingObjectPtr self, const Rectf* position,
                                                             ScriptingObjectPtr content, int32_t first, int32_t last)
{
    Call call{self, content};
    // The script gets an empty string here, not null, so it can use the result without a test of
    // its own.
    if (!call)
        return ScriptingStringNew("");
    // The characters are copied into the script string before the full expression ends, while a
    // temporary holding the selected text would still be alive.
    return ScriptingStringNew(
        call.style.GetSelectedRenderedText(*call.state, *position, *call.content, first, last).c_str());
}

void Internal_CalcSize_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, Vector2f* result)
{
    Call call{self, content};
    *result = call ? call.style.CalcSize(*call.state, *call.content) : Vector2f(0.0f, 0.0f);
}

void Internal_CalcSizeWithConstraints_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content,
                                               const Vector2f* constraints, Vector2f* result)
{
    Call call{self, content};
    *result = call ? call.style.CalcSizeWithConstraints(*call.state, *call.content, *constraints)
                   : Vector2f(0.0f, 0.0f);
}

float Internal_CalcHeight(ScriptingObjectPtr self, ScriptingObjectPtr content, float width)
{
    Call call{self, content};
    return call ? call.style.CalcHeight(*call.state, *call.content, width) : 0.0f;
}

// The result is zeroed first because CalcMinMaxWidth, which fills x and y separately, runs only
// when there is a state.
void Internal_CalcMinMaxWidth_Injected(ScriptingObjectPtr self, ScriptingObjectPtr content, Vector2f* result)
{
    *result = Vector2f(0.0f, 0.0f);
    if (Call call{self, content})
        call.style.CalcMinMaxWidth(*call.state, *call.content, result->x, result->y);
}

// The rect is part of the bound signature but is not used; only the text reaches the state.
void SetMouseTooltip_Injected(ScriptingStringPtr tooltip, const Rectf*)
{
    GUIState* state = GUIStyleBindingsCpp::CurrentState();
    if (state == nullptr)
        return;
    // A null tooltip is handed on as no characters with length 0, and returns before the borrow,
    // which needs a real string.
    if (tooltip == nullptr)
    {
        state->SetMouseTooltip(nullptr, 0);
        return;
    }
    UTF16String text;
    // Borrowing spares a copy of the characters. The borrowed text depends on the script string,
    // so it stays local to this call and is passed on with its explicit length.
    BorrowScriptString(text, tooltip);
    state->SetMouseTooltip(reinterpret_cast<const char16_t*>(text.GetText()), static_cast<size_t>(text.GetLength()));
}

void SetDefaultFont(ScriptingObjectPtr font)
{
    // A null font is stored as instance ID 0, meaning no font has been chosen.
    SetGUIDefaultFont(font != nullptr ? GetInstanceIDFromScriptingWrapper(font) : 0);
}

float Internal_GetCursorFlashOffset()
{
    return GetGUICursorFlashOffset();
}
} // namespace GUIStyleBindings

namespace GUIStyleStateBindings
{
using GUIStyleBindingsCpp::NativeOf;

// Allocates a state that stands on its own, outside any GUIStyle, and hands its raw pointer to the
// script side; Cleanup frees it.
void* Init()
{
    return QUARN_NEW(GUIStyleState, kMemInput);
}

// Meant for a record that Init allocated, since it frees under Init's label. Unlike GUIStyle's
// Internal_Destroy it takes the script object, so a receiver without a native record raises. The
// script object's pointer field is not reset here, so the object must not be used afterwards.
void Cleanup(ScriptingObjectPtr self)
{
    QUARN_DELETE(&NativeOf<GUIStyleState>(self), kMemInput);
}

void set_background(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // A null texture becomes instance ID 0, which clears the background.
    NativeOf<GUIStyleState>(self).m_Background =
        PPtr<Texture2D>(value != nullptr ? GetInstanceIDFromScriptingWrapper(value) : 0);
}

void set_textColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    NativeOf<GUIStyleState>(self).m_TextColor = *value;
}

void get_textColor_Injected(ScriptingObjectPtr self, ColorRGBAf* result)
{
    *result = NativeOf<GUIStyleState>(self).m_TextColor;
}
} // namespace GUIStyleStateBindings

namespace GUISettingsBindings
{
// The platform's caret blink period, in seconds.
constexpr float kPlatformCursorFlashSpeed = 2.0f;

// Reads no GUI state, so the answer is the same whether or not the module is loaded.
float Internal_GetCursorFlashSpeed()
{
    return kPlatformCursorFlashSpeed;
}
} // namespace GUISettingsBindings
