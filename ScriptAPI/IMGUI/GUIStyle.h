#pragma once
// QuarnEngine.GUIStyle and QuarnEngine.GUIStyleState: script handles of the native GUI style
// (Modules/IMGUI/GUIStyle.h) and of its states. A style made by script code owns its native style and
// frees it when collected; a copy has a native style, states and offsets of its own. The states and
// offsets read from a style are wrappers made on first use and cached, which borrow the native blocks
// inside the style and keep the style alive; only owning handles free native memory. Drawing and
// measuring go to the natives; the rules of the script side are the caret blink, which native draw
// call a control id picks, the rounding of the line height and whether the height depends on the
// width. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/FontStyle.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class GUIStyle;

// Where a control's image sits against its text.
enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};

// Whether text beyond the control's padded rect is drawn.
enum class TextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};

// How a style draws in one state of its control: a background texture and a text colour.
class GUIStyleState final : public System::Object
{
    SCRIPT_CLASS(GUIStyleState, System::Object)

public:
    // A stand-alone state with a native state of its own.
    void Ctor();
    // The state at the native address inside the style, which the state keeps alive.
    void Ctor(ScriptRuntime::Ref<GUIStyle> sourceStyle, void* nativeState);
    ~GUIStyleState() override;

    void set_background(ScriptRuntime::Ref<Texture2D> value);
    Color get_textColor();
    void set_textColor(Color value);

    static void* Init();

private:
    void* m_Ptr = nullptr; // the native state: the first field, where the natives read it
    ScriptRuntime::Ref<GUIStyle> m_SourceStyle;
    // Kept apart from m_SourceStyle: a collected cycle clears that reference before this finaliser runs.
    bool m_Borrowed = false;
};

// The control id of drawing that belongs to no control: the style draws with explicit state flags.
inline constexpr int32_t kGUINoControlID = -1;

class GUIStyle final : public System::Object
{
    SCRIPT_CLASS(GUIStyle, System::Object)

public:
    void Ctor();
    // A copy of other; a null other logs an error and gives a default style.
    void Ctor(ScriptRuntime::Ref<GUIStyle> other);
    ~GUIStyle() override;

    // The state wrappers, one per native state, made on first use.
    ScriptRuntime::Ref<GUIStyleState> get_normal();
    ScriptRuntime::Ref<GUIStyleState> get_hover();
    ScriptRuntime::Ref<GUIStyleState> get_active();
    ScriptRuntime::Ref<GUIStyleState> get_onNormal();
    ScriptRuntime::Ref<GUIStyleState> get_onActive();
    ScriptRuntime::Ref<RectOffset> get_margin();
    // Copies the offsets into the style's margin; the cached wrapper keeps pointing at the style's block.
    void set_margin(ScriptRuntime::Ref<RectOffset> value);
    ScriptRuntime::Ref<RectOffset> get_padding();

    ScriptRuntime::Ref<System::String> get_name();
    void set_name(ScriptRuntime::Ref<System::String> value);
    ScriptRuntime::Ref<Font> get_font();
    ImagePosition get_imagePosition();
    TextAnchor get_alignment();
    void set_alignment(TextAnchor value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    void set_clipping(TextClipping value);
    Vector2 get_contentOffset();
    void set_contentOffset(Vector2 value);
    void set_Internal_clipOffset(Vector2 value);
    float get_fixedWidth();
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    FontStyle get_fontStyle();
    void set_fontStyle(FontStyle value);

    // The native line height rounded to a whole number, halves to the even neighbour.
    float get_lineHeight();
    // Only a word-wrapping style without a fixed height that shows text grows with less width.
    bool HeightDependsOnWidth();

    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, ScriptRuntime::Ref<GUIContent> content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    void Draw(Rect position, ScriptRuntime::Ref<GUIContent> content, int32_t controlID);
    void Draw(Rect position, ScriptRuntime::Ref<GUIContent> content, int32_t controlID, bool on);
    void Draw(Rect position, ScriptRuntime::Ref<GUIContent> content, int32_t controlID, bool on, bool hover);
    // Control id kGUINoControlID draws with the given flags; any other id lets the native side work out hover,
    // active and keyboard focus from the GUI state.
    void DrawForControl(Rect position, ScriptRuntime::Ref<GUIContent> content, int32_t controlID, bool isHover,
                        bool isActive, bool on, bool hasKeyboardFocus);

    Vector2 GetCursorPixelPosition(Rect position, ScriptRuntime::Ref<GUIContent> content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(Rect position, ScriptRuntime::Ref<GUIContent> content, Vector2 cursorPixelPosition);
    ScriptRuntime::Ref<System::String> Internal_GetSelectedRenderedText(Rect localPosition,
                                                                        ScriptRuntime::Ref<GUIContent> content,
                                                                        int32_t selectionIndex, int32_t cursorIndex);
    Vector2 CalcSize(ScriptRuntime::Ref<GUIContent> content);
    Vector2 CalcSizeWithConstraints(ScriptRuntime::Ref<GUIContent> content, Vector2 constraints);
    float CalcHeight(ScriptRuntime::Ref<GUIContent> content, float width);
    void CalcMinMaxWidth(ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Out<float> minWidth,
                         ScriptRuntime::Out<float> maxWidth);

    // The colour the caret is drawn in at elapsed seconds since the blink restarted: the visible colour
    // during the first half of each period (always with period 0), transparent black in the second.
    static Color CaretColorAt(float period, float elapsed, Color visible);
    // The seconds since the caret blink restarted (the last press or key of the display).
    static float CaretElapsed();

    void Internal_Draw(Rect position, ScriptRuntime::Ref<GUIContent> content, bool isHover, bool isActive, bool on,
                       bool hasKeyboardFocus);
    void Internal_Draw2(Rect position, ScriptRuntime::Ref<GUIContent> content, int32_t controlID, bool on);
    void Internal_DrawCursor(Rect position, ScriptRuntime::Ref<GUIContent> content, int32_t pos, Color cursorColor);
    void Internal_DrawWithTextSelection(Rect position, ScriptRuntime::Ref<GUIContent> content, bool isHover,
                                        bool isActive, bool on, bool hasKeyboardFocus,
                                        bool drawSelectionAsComposition, int32_t first, int32_t last,
                                        Color cursorColor, Color selectionColor);
    static void SetMouseTooltip(ScriptRuntime::Ref<System::String> tooltip, Rect screenRect);
    static float Internal_GetCursorFlashOffset();
    static void SetDefaultFont(ScriptRuntime::Ref<Font> font);

    // The one style with default settings, made on first use and kept for the program's life.
    static ScriptRuntime::Ref<GUIStyle> get_emptyStyle();

    ScriptRuntime::Ref<System::String> ToString() override;

    static inline bool showKeyboardFocus = true;

private:
    ScriptRuntime::Ref<GUIStyleState> StateAt(ScriptRuntime::Ref<GUIStyleState>& cache, int32_t index);
    ScriptRuntime::Ref<RectOffset> OffsetAt(ScriptRuntime::Ref<RectOffset>& cache, int32_t index);

    void* m_Ptr = nullptr; // the native style: the first field, where the natives read it
    ScriptRuntime::Ref<GUIStyleState> m_Normal;
    ScriptRuntime::Ref<GUIStyleState> m_Hover;
    ScriptRuntime::Ref<GUIStyleState> m_Active;
    ScriptRuntime::Ref<GUIStyleState> m_OnNormal;
    ScriptRuntime::Ref<GUIStyleState> m_OnActive;
    ScriptRuntime::Ref<RectOffset> m_Margin;
    ScriptRuntime::Ref<RectOffset> m_Padding;

    static inline ScriptRuntime::Ref<GUIStyle> s_EmptyStyle;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ImagePosition)
SCRIPT_ENUM(QuarnEngine::TextClipping)
