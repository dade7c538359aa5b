#pragma once
// QuarnEngine.GUISkin and QuarnEngine.GUISettings: the look of the immediate-mode GUI. A skin is a saved
// script object: a default font, one style per built-in control role (20 slots), custom styles and the
// text-editing settings. Its style table ignores letter case: the slots under fixed keys (each slot's
// style renamed to its key), then the custom styles, a later name replacing an earlier equal one; rebuilt
// on enable and every change. Activating a skin makes its font the default of style drawing. The pass's
// current skin (for controls without a style) is kept here; a null or destroyed one installs the built-in
// default skin. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace QuarnEngine
{
// The text-editing settings of a skin.
class SCRIPT_ATTR(Serializable) GUISettings final : public System::Object
{
    SCRIPT_CLASS(GUISettings, System::Object)

public:
    bool get_selectWordOnDoubleClick() { return m_SelectWordOnDoubleClick; }
    bool get_selectLineOnTripleClick() { return m_SelectLineOnTripleClick; }
    Color get_cursorColor() { return m_CursorColor; }
    // The stored seconds per caret blink when 0 or more; otherwise the platform's rate.
    float get_cursorFlashSpeed();
    Color get_selectionColor() { return m_SelectionColor; }

    static float Internal_GetCursorFlashSpeed();

    SCRIPT_HIDDEN void SetCursorFlashSpeed(float value) { m_CursorFlashSpeed = value; }

private:
    SCRIPT_ATTR(SerializeField) bool m_SelectWordOnDoubleClick = true;
    SCRIPT_ATTR(SerializeField) bool m_SelectLineOnTripleClick = true;
    SCRIPT_ATTR(SerializeField) Color m_CursorColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    SCRIPT_ATTR(SerializeField) float m_CursorFlashSpeed = -1.0f; // below 0: the platform's rate
    SCRIPT_ATTR(SerializeField) Color m_SelectionColor = Color{0.5f, 0.5f, 1.0f, 1.0f};
};

class GUISkin final : public ScriptableObject
{
    SCRIPT_CLASS(GUISkin, ScriptableObject)

public:
    // The fixed keys of the built-in slots. A scroll bar's parts are found by the bar's key followed by
    // a part suffix, so their keys are built that way.
    SCRIPT_HIDDEN static constexpr const char* kThumbSuffix = "Thumb";
    SCRIPT_HIDDEN static constexpr const char* kLeftButtonSuffix = "Left";
    SCRIPT_HIDDEN static constexpr const char* kRightButtonSuffix = "Right";
    SCRIPT_HIDDEN static constexpr const char* kUpButtonSuffix = "Up";
    SCRIPT_HIDDEN static constexpr const char* kDownButtonSuffix = "Down";

    // Settings with their defaults, the 20 slots empty, the custom styles one empty element.
    void Ctor();

    ScriptRuntime::Ref<Font> get_font() { return m_Font; }
    // When this skin is active, the font becomes the default font of style drawing.
    void set_font(ScriptRuntime::Ref<Font> value);

    ScriptRuntime::Ref<GUIStyle> get_box() { return m_Box; }
    void set_box(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_Box, value); }
    ScriptRuntime::Ref<GUIStyle> get_button() { return m_Button; }
    void set_button(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_Button, value); }
    ScriptRuntime::Ref<GUIStyle> get_toggle() { return m_Toggle; }
    void set_toggle(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_Toggle, value); }
    ScriptRuntime::Ref<GUIStyle> get_label() { return m_Label; }
    void set_label(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_Label, value); }
    ScriptRuntime::Ref<GUIStyle> get_textField() { return m_TextField; }
    void set_textField(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_TextField, value); }
    ScriptRuntime::Ref<GUIStyle> get_textArea() { return m_TextArea; }
    void set_textArea(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_TextArea, value); }
    ScriptRuntime::Ref<GUIStyle> get_window() { return m_Window; }
    void set_window(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_Window, value); }
    ScriptRuntime::Ref<GUIStyle> get_horizontalSlider() { return m_HorizontalSlider; }
    void set_horizontalSlider(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_HorizontalSlider, value); }
    ScriptRuntime::Ref<GUIStyle> get_horizontalSliderThumb() { return m_HorizontalSliderThumb; }
    void set_horizontalSliderThumb(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_HorizontalSliderThumb, value); }
    ScriptRuntime::Ref<GUIStyle> get_verticalSlider() { return m_VerticalSlider; }
    void set_verticalSlider(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_VerticalSlider, value); }
    ScriptRuntime::Ref<GUIStyle> get_verticalSliderThumb() { return m_VerticalSliderThumb; }
    void set_verticalSliderThumb(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_VerticalSliderThumb, value); }
    ScriptRuntime::Ref<GUIStyle> get_horizontalScrollbar() { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_HorizontalScrollbar, value); }
    ScriptRuntime::Ref<GUIStyle> get_horizontalScrollbarThumb() { return m_HorizontalScrollbarThumb; }
    void set_horizontalScrollbarThumb(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_HorizontalScrollbarThumb, value); }
    ScriptRuntime::Ref<GUIStyle> get_horizontalScrollbarLeftButton() { return m_HorizontalScrollbarLeftButton; }
    void set_horizontalScrollbarLeftButton(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_HorizontalScrollbarLeftButton, value); }
    ScriptRuntime::Ref<GUIStyle> get_horizontalScrollbarRightButton() { return m_HorizontalScrollbarRightButton; }
    void set_horizontalScrollbarRightButton(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_HorizontalScrollbarRightButton, value); }
    ScriptRuntime::Ref<GUIStyle> get_verticalScrollbar() { return m_VerticalScrollbar; }
    void set_verticalScrollbar(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_VerticalScrollbar, value); }
    ScriptRuntime::Ref<GUIStyle> get_verticalScrollbarThumb() { return m_VerticalScrollbarThumb; }
    void set_verticalScrollbarThumb(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_VerticalScrollbarThumb, value); }
    ScriptRuntime::Ref<GUIStyle> get_verticalScrollbarUpButton() { return m_VerticalScrollbarUpButton; }
    void set_verticalScrollbarUpButton(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_VerticalScrollbarUpButton, value); }
    ScriptRuntime::Ref<GUIStyle> get_verticalScrollbarDownButton() { return m_VerticalScrollbarDownButton; }
    void set_verticalScrollbarDownButton(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_VerticalScrollbarDownButton, value); }
    ScriptRuntime::Ref<GUIStyle> get_scrollView() { return m_ScrollView; }
    void set_scrollView(ScriptRuntime::Ref<GUIStyle> value) { SetSlot(m_ScrollView, value); }
    ScriptRuntime::Ref<System::Array<GUIStyle>> get_customStyles() { return m_CustomStyles; }
    void set_customStyles(ScriptRuntime::Ref<System::Array<GUIStyle>> value);
    ScriptRuntime::Ref<GUISettings> get_settings() { return m_Settings; }

    // The style of that name ignoring letter case, or null; builds the style table when there is none.
    ScriptRuntime::Ref<GUIStyle> LookupStyle(ScriptRuntime::Ref<System::String> name);
    // The style of that name; when the skin lacks it, a warning and the shared missing style.
    ScriptRuntime::Ref<GUIStyle> StyleOrMissing(ScriptRuntime::Ref<System::String> name);
    // Makes this the active skin: its font becomes the default, the skin-changed callback runs.
    void Activate();
    // The styles of the style table, in table order.
    ScriptRuntime::Ref<System::Collections::IEnumerator> StyleEnumerator();
    // Rebuilds the style table (a message when the custom style array is null).
    void Refresh();

    // What a lookup of a missing name gives: one style for all skins, drawn in red; made on first use.
    static ScriptRuntime::Ref<GUIStyle> get_missingStyle();
    // Forgets the active and current skins and the missing style.
    static void ResetStatics();

    // The active skin (none at start) and the parameterless callback run when one is activated.
    static inline ScriptRuntime::Ref<GUISkin> active;
    static inline ScriptRuntime::Ref<System::Action<>> onSkinChanged;

    // The current skin of the GUI pass, what controls without a style use; GUI.currentSkin forwards
    // here. Reading or setting it outside an OnGUI pass raises ArgumentException.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<GUISkin> GetCurrentSkin();
    SCRIPT_HIDDEN static void SetCurrentSkin(ScriptRuntime::Ref<GUISkin> skin);
    // Stores the skin as the pass's current skin and activates it; a null or destroyed skin installs
    // the built-in default skin. Outside a pass too: the pass start calls it with null.
    SCRIPT_HIDDEN static void ApplySkin(ScriptRuntime::Ref<GUISkin> skin);
    // The built-in default skin; null, with an error logged, when the engine's resources lack it.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<GUISkin> GetDefaultSkin();
    // The pass's current skin without the pass check (null until the first pass applies one).
    SCRIPT_HIDDEN static ScriptRuntime::Ref<GUISkin> CurrentSkinOrNull() { return s_CurrentSkin; }

    SCRIPT_HIDDEN static constexpr int32_t kBuiltinSlotCount = 20;
    // The fixed key of built-in slot i (0 to 19, in the order of the style table); null out of range.
    SCRIPT_HIDDEN static const char* BuiltinKey(int32_t slot);

private:
    void OnEnable();
    void BuildStyleTable();
    // Built-in slot i in the order of the style table.
    SCRIPT_HIDDEN ScriptRuntime::Ref<GUIStyle>& SlotAt(int32_t slot);
    SCRIPT_HIDDEN void SetSlot(ScriptRuntime::Ref<GUIStyle>& slot, ScriptRuntime::Ref<GUIStyle> value);

    // Saved, in this order.
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Font> m_Font;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_Box;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_Button;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_Toggle;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_Label;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_TextField;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_TextArea;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_Window;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_HorizontalSlider;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_HorizontalSliderThumb;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_VerticalSlider;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_VerticalSliderThumb;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_HorizontalScrollbar;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_HorizontalScrollbarThumb;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_HorizontalScrollbarLeftButton;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_HorizontalScrollbarRightButton;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_VerticalScrollbar;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_VerticalScrollbarThumb;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_VerticalScrollbarUpButton;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_VerticalScrollbarDownButton;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUIStyle> m_ScrollView;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Array<GUIStyle>> m_CustomStyles;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<GUISettings> m_Settings;

    // Not saved: keys folded to upper case, so that lookups ignore letter case.
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, GUIStyle>> m_StyleTable;

    static inline ScriptRuntime::Ref<GUIStyle> s_MissingStyle;
    static inline ScriptRuntime::Ref<GUISkin> s_CurrentSkin;
};
} // namespace QuarnEngine
