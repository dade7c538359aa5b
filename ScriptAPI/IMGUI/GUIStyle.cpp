/*
 * Turns calls on script-side GUI styles and their states into calls on native code. Nearly every
 * method does the same small job: it converts enums to int32_t, passes structs by address, unwraps
 * references to raw pointers, and invokes one of the static call objects declared at the top. A
 * Ctor must run before the other instance methods, because it obtains the native pointer they work
 * on. The state and offset getters all go through two caching helpers, StateAt and OffsetAt, while
 * the public Draw overloads end in either Internal_Draw or Internal_Draw2. The caret helpers are
 * plain arithmetic on time and need no style object.
 */
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"

#include <cmath>

namespace QuarnEngine
{
namespace GUIStyleCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The native state and offset orders.
enum class StateIndex : int32_t
{
    Normal = 0,
    Hover = 1,
    Active = 2,
    // The values go to GetStyleStatePtr as plain integers, so the gaps at 3 and 5 matter. Without
    // the explicit numbers OnNormal would become 3 and OnActive 4, and their getters would wrap
    // the wrong native blocks.
    OnNormal = 4,
    OnActive = 6,
};

// Both the pointer lookup and the assignment use these numbers, so reading and writing the margin
// address the same native block, number 1.
enum class OffsetIndex : int32_t
{
    Margin = 1,
    Padding = 2,
};

// A fraction of the blink period, not a time in seconds: with a period of 1.2 the caret switches
// after 0.6 seconds.
constexpr float kHalfPeriod = 0.5f;

// constinit makes the build fail if one of these objects needs run-time construction, so all of
// them exist before any dynamic initialiser runs. The string names the native method together with
// its parameter types.
constinit InternalCall<QuarnEngine_GUIStyleState__Init> s_State_Init("QuarnEngine.GUIStyleState::Init()");
constinit InternalCall<QuarnEngine_GUIStyleState__Cleanup> s_State_Cleanup("QuarnEngine.GUIStyleState::Cleanup()");
constinit InternalCall<QuarnEngine_GUIStyleState__set_background>
    s_State_set_background("QuarnEngine.GUIStyleState::set_background(QuarnEngine.Texture2D)");
// In the _Injected calls a struct crosses by address, shown by the & in the signature. A setter's
// native reads through that pointer and a getter's native writes its result through it.
constinit InternalCall<QuarnEngine_GUIStyleState__set_textColor_Injected>
    s_State_set_textColor_Injected("QuarnEngine.GUIStyleState::set_textColor_Injected(QuarnEngine.Color&)");
constinit InternalCall<QuarnEngine_GUIStyleState__get_textColor_Injected>
    s_State_get_textColor_Injected("QuarnEngine.GUIStyleState::get_textColor_Injected(QuarnEngine.Color&)");

constinit InternalCall<QuarnEngine_GUIStyle__Internal_Create>
    s_Internal_Create("QuarnEngine.GUIStyle::Internal_Create(QuarnEngine.GUIStyle)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_Copy>
    s_Internal_Copy("QuarnEngine.GUIStyle::Internal_Copy(QuarnEngine.GUIStyle,QuarnEngine.GUIStyle)");
// Takes the native address itself, unlike the state's Cleanup above, which takes the script
// object.
constinit InternalCall<QuarnEngine_GUIStyle__Internal_Destroy>
    s_Internal_Destroy("QuarnEngine.GUIStyle::Internal_Destroy(System.IntPtr)");
constinit InternalCall<QuarnEngine_GUIStyle__GetStyleStatePtr>
    s_GetStyleStatePtr("QuarnEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
constinit InternalCall<QuarnEngine_GUIStyle__GetRectOffsetPtr>
    s_GetRectOffsetPtr("QuarnEngine.GUIStyle::GetRectOffsetPtr(System.Int32)");
constinit InternalCall<QuarnEngine_GUIStyle__AssignRectOffset>
    s_AssignRectOffset("QuarnEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_GetLineHeight>
    s_Internal_GetLineHeight("QuarnEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)");
constinit InternalCall<QuarnEngine_GUIStyle__get_name> s_get_name("QuarnEngine.GUIStyle::get_name()");
constinit InternalCall<QuarnEngine_GUIStyle__set_name> s_set_name("QuarnEngine.GUIStyle::set_name(System.String)");
constinit InternalCall<QuarnEngine_GUIStyle__get_font> s_get_font("QuarnEngine.GUIStyle::get_font()");
constinit InternalCall<QuarnEngine_GUIStyle__get_imagePosition>
    s_get_imagePosition("QuarnEngine.GUIStyle::get_imagePosition()");
constinit InternalCall<QuarnEngine_GUIStyle__get_alignment> s_get_alignment("QuarnEngine.GUIStyle::get_alignment()");
constinit InternalCall<QuarnEngine_GUIStyle__set_alignment>
    s_set_alignment("QuarnEngine.GUIStyle::set_alignment(QuarnEngine.TextAnchor)");
constinit InternalCall<QuarnEngine_GUIStyle__get_wordWrap> s_get_wordWrap("QuarnEngine.GUIStyle::get_wordWrap()");
constinit InternalCall<QuarnEngine_GUIStyle__set_wordWrap>
    s_set_wordWrap("QuarnEngine.GUIStyle::set_wordWrap(System.Boolean)");
constinit InternalCall<QuarnEngine_GUIStyle__set_clipping>
    s_set_clipping("QuarnEngine.GUIStyle::set_clipping(QuarnEngine.TextClipping)");
constinit InternalCall<QuarnEngine_GUIStyle__get_contentOffset_Injected>
    s_get_contentOffset_Injected("QuarnEngine.GUIStyle::get_contentOffset_Injected(QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__set_contentOffset_Injected>
    s_set_contentOffset_Injected("QuarnEngine.GUIStyle::set_contentOffset_Injected(QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__set_Internal_clipOffset_Injected> s_set_Internal_clipOffset_Injected(
    "QuarnEngine.GUIStyle::set_Internal_clipOffset_Injected(QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__get_fixedWidth> s_get_fixedWidth("QuarnEngine.GUIStyle::get_fixedWidth()");
constinit InternalCall<QuarnEngine_GUIStyle__get_fixedHeight>
    s_get_fixedHeight("QuarnEngine.GUIStyle::get_fixedHeight()");
constinit InternalCall<QuarnEngine_GUIStyle__set_fixedHeight>
    s_set_fixedHeight("QuarnEngine.GUIStyle::set_fixedHeight(System.Single)");
constinit InternalCall<QuarnEngine_GUIStyle__get_stretchWidth>
    s_get_stretchWidth("QuarnEngine.GUIStyle::get_stretchWidth()");
constinit InternalCall<QuarnEngine_GUIStyle__set_stretchWidth>
    s_set_stretchWidth("QuarnEngine.GUIStyle::set_stretchWidth(System.Boolean)");
constinit InternalCall<QuarnEngine_GUIStyle__get_stretchHeight>
    s_get_stretchHeight("QuarnEngine.GUIStyle::get_stretchHeight()");
constinit InternalCall<QuarnEngine_GUIStyle__set_stretchHeight>
    s_set_stretchHeight("QuarnEngine.GUIStyle::set_stretchHeight(System.Boolean)");
constinit InternalCall<QuarnEngine_GUIStyle__get_fontSize> s_get_fontSize("QuarnEngine.GUIStyle::get_fontSize()");
constinit InternalCall<QuarnEngine_GUIStyle__set_fontSize>
    s_set_fontSize("QuarnEngine.GUIStyle::set_fontSize(System.Int32)");
constinit InternalCall<QuarnEngine_GUIStyle__get_fontStyle> s_get_fontStyle("QuarnEngine.GUIStyle::get_fontStyle()");
constinit InternalCall<QuarnEngine_GUIStyle__set_fontStyle>
    s_set_fontStyle("QuarnEngine.GUIStyle::set_fontStyle(QuarnEngine.FontStyle)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_Draw_Injected> s_Internal_Draw_Injected(
    "QuarnEngine.GUIStyle::Internal_Draw_Injected(QuarnEngine.Rect&,QuarnEngine.GUIContent,System.Boolean,"
    "System.Boolean,System.Boolean,System.Boolean)");
// Carries only the control id and the on flag; the hover, active and focus flags of Internal_Draw
// have no place in this signature.
constinit InternalCall<QuarnEngine_GUIStyle__Internal_Draw2_Injected> s_Internal_Draw2_Injected(
    "QuarnEngine.GUIStyle::Internal_Draw2_Injected(QuarnEngine.Rect&,QuarnEngine.GUIContent,System.Int32,"
    "System.Boolean)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_DrawCursor_Injected> s_Internal_DrawCursor_Injected(
    "QuarnEngine.GUIStyle::Internal_DrawCursor_Injected(QuarnEngine.Rect&,QuarnEngine.GUIContent,System.Int32,"
    "QuarnEngine.Color&)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_DrawWithTextSelection_Injected>
    s_Internal_DrawWithTextSelection_Injected(
        "QuarnEngine.GUIStyle::Internal_DrawWithTextSelection_Injected(QuarnEngine.Rect&,QuarnEngine.GUIContent,"
        "System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Int32,System.Int32,"
        "QuarnEngine.Color&,QuarnEngine.Color&)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_GetCursorPixelPosition_Injected>
    s_Internal_GetCursorPixelPosition_Injected("QuarnEngine.GUIStyle::Internal_GetCursorPixelPosition_Injected("
                                               "QuarnEngine.Rect&,QuarnEngine.GUIContent,System.Int32,"
                                               "QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_GetCursorStringIndex_Injected>
    s_Internal_GetCursorStringIndex_Injected("QuarnEngine.GUIStyle::Internal_GetCursorStringIndex_Injected("
                                             "QuarnEngine.Rect&,QuarnEngine.GUIContent,QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_GetSelectedRenderedText_Injected>
    s_Internal_GetSelectedRenderedText_Injected("QuarnEngine.GUIStyle::Internal_GetSelectedRenderedText_Injected("
                                                "QuarnEngine.Rect&,QuarnEngine.GUIContent,System.Int32,"
                                                "System.Int32)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_CalcSize_Injected> s_Internal_CalcSize_Injected(
    "QuarnEngine.GUIStyle::Internal_CalcSize_Injected(QuarnEngine.GUIContent,QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_CalcSizeWithConstraints_Injected>
    s_Internal_CalcSizeWithConstraints_Injected("QuarnEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected("
                                                "QuarnEngine.GUIContent,QuarnEngine.Vector2&,QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_CalcHeight>
    s_Internal_CalcHeight("QuarnEngine.GUIStyle::Internal_CalcHeight(QuarnEngine.GUIContent,System.Single)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_CalcMinMaxWidth_Injected> s_Internal_CalcMinMaxWidth_Injected(
    "QuarnEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected(QuarnEngine.GUIContent,QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_GUIStyle__SetMouseTooltip_Injected>
    s_SetMouseTooltip_Injected("QuarnEngine.GUIStyle::SetMouseTooltip_Injected(System.String,QuarnEngine.Rect&)");
constinit InternalCall<QuarnEngine_GUIStyle__Internal_GetCursorFlashOffset>
    s_Internal_GetCursorFlashOffset("QuarnEngine.GUIStyle::Internal_GetCursorFlashOffset()");
constinit InternalCall<QuarnEngine_GUIStyle__SetDefaultFont>
    s_SetDefaultFont("QuarnEngine.GUIStyle::SetDefaultFont(QuarnEngine.Font)");

// Reinterprets the script struct in place instead of copying it, so Rect and Rectf must keep the
// same size and field order. The pointer is good only while the referenced Rect lives; the callers
// here pass by-value parameters, which last until the native call returns.
const Rectf* RectOf(const Rect& rect)
{
    return reinterpret_cast<const Rectf*>(&rect);
}

const Vector2f* VectorOf(const Vector2& vector)
{
    return reinterpret_cast<const Vector2f*>(&vector);
}

// Relies on matching layouts as RectOf does: adding or reordering a field in Color or ColorRGBAf
// alone would make the native read wrong channels.
const ColorRGBAf* ColorOf(const Color& color)
{
    return reinterpret_cast<const ColorRGBAf*>(&color);
}
} // namespace GUIStyleCpp

using ScriptRuntime::Ref;

// Leaves m_Borrowed false, which is what later makes the destructor free the native state obtained
// here.
void GUIStyleState::Ctor()
{
    System::Object::Ctor();
    m_Ptr = Init();
}

// Setting m_Borrowed stops the destructor from cleaning up a block that belongs to the style.
// Without it the block would be released once by this wrapper and again with the style.
void GUIStyleState::Ctor(Ref<GUIStyle> sourceStyle, void* nativeState)
{
    System::Object::Ctor();
    m_Ptr = nativeState;
    m_SourceStyle = sourceStyle;
    m_Borrowed = true;
}

// A borrowed state returns before touching m_Ptr, so it does not matter whether the style's own
// destructor has already run. The null test covers an object whose Ctor never obtained a native
// state.
GUIStyleState::~GUIStyleState()
{
    if (m_Borrowed || m_Ptr == nullptr)
        return;
    // Cleanup receives the object and not the address, so m_Ptr must still be set during the call
    // and may be cleared only afterwards.
    GUIStyleCpp::s_State_Cleanup(this);
    m_Ptr = nullptr;
}

// Returns a new native state without storing it anywhere; the caller has to keep the pointer, as
// the parameterless Ctor does in m_Ptr.
void* GUIStyleState::Init()
{
    return GUIStyleCpp::s_State_Init();
}

// This object keeps no reference to the texture in a field of its own; the value is only handed to
// the native state.
void GUIStyleState::set_background(Ref<Texture2D> value)
{
    GUIStyleCpp::s_State_set_background(this, value.Get());
}

// The native fills a local that is returned by value. Changing a channel of the returned colour
// leaves the state as it was until the colour is passed back through set_textColor.
Color GUIStyleState::get_textColor()
{
    Color color{};
    GUIStyleCpp::s_State_get_textColor_Injected(this, reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}

void GUIStyleState::set_textColor(Color value)
{
    GUIStyleCpp::s_State_set_textColor_Injected(this, GUIStyleCpp::ColorOf(value));
}

void GUIStyle::Ctor()
{
    System::Object::Ctor();
    m_Ptr = GUIStyleCpp::s_Internal_Create(this);
}

// The wrapper caches of other are not taken over. They stay null here, so the first get_normal on
// the copy wraps the copy's own native state; sharing the cached wrapper would make edits to the
// copy land in the source.
void GUIStyle::Ctor(Ref<GUIStyle> other)
{
    System::Object::Ctor();
    if (other.IsNull())
    {
        Debug::LogError(SCRIPT_STR("Copying a GUIStyle from null: the copy has the default settings."));
        // A native style is created even on this path, because every later getter, setter and draw
        // call expects one behind m_Ptr.
        m_Ptr = GUIStyleCpp::s_Internal_Create(this);
        return;
    }
    // The new object comes first and the source second. Both have the same type, so swapping them
    // would still compile.
    m_Ptr = GUIStyleCpp::s_Internal_Copy(this, other.Get());
}

// The style and its cached state wrappers refer to each other, so they become unreachable together
// and may be finalised in either order. That works because borrowed states never free or read
// their pointer in their own destructor.
GUIStyle::~GUIStyle()
{
    if (m_Ptr == nullptr)
        return;
    GUIStyleCpp::s_Internal_Destroy(m_Ptr);
    m_Ptr = nullptr;
}

// The cache is taken by reference, so the new wrapper lands in the member field and later reads
// return the same object without asking for the address again. The cache and the index must belong
// together: passing m_Hover with index 0 would keep the normal state under hover for as long as
// the style lives.
Ref<GUIStyleState> GUIStyle::StateAt(Ref<GUIStyleState>& cache, int32_t index)
{
    if (cache.IsNull())
        cache = ScriptRuntime::New<GUIStyleState>(Ref<GUIStyle>(this), GUIStyleCpp::s_GetStyleStatePtr(this, index));
    return cache;
}

// Works like StateAt, but hands the style over as a plain System::Object, the owner type this
// RectOffset constructor call uses.
Ref<RectOffset> GUIStyle::OffsetAt(Ref<RectOffset>& cache, int32_t index)
{
    if (cache.IsNull())
        cache = ScriptRuntime::New<RectOffset>(Ref<System::Object>(this), GUIStyleCpp::s_GetRectOffsetPtr(this, index));
    return cache;
}

Ref<GUIStyleState> GUIStyle::get_normal()
{
    return StateAt(m_Normal, static_cast<int32_t>(GUIStyleCpp::StateIndex::Normal));
}

Ref<GUIStyleState> GUIStyle::get_hover()
{
    return StateAt(m_Hover, static_cast<int32_t>(GUIStyleCpp::StateIndex::Hover));
}

Ref<GUIStyleState> GUIStyle::get_active()
{
    return StateAt(m_Active, static_cast<int32_t>(GUIStyleCpp::StateIndex::Active));
}

Ref<GUIStyleState> GUIStyle::get_onNormal()
{
    return StateAt(m_OnNormal, static_cast<int32_t>(GUIStyleCpp::StateIndex::OnNormal));
}

Ref<GUIStyleState> GUIStyle::get_onActive()
{
    return StateAt(m_OnActive, static_cast<int32_t>(GUIStyleCpp::StateIndex::OnActive));
}

Ref<RectOffset> GUIStyle::get_margin()
{
    return OffsetAt(m_Margin, static_cast<int32_t>(GUIStyleCpp::OffsetIndex::Margin));
}

// The value must not be null, since its native address is read through it. m_Margin is left alone,
// so a wrapper fetched earlier through get_margin remains the one returned later.
void GUIStyle::set_margin(Ref<RectOffset> value)
{
    GUIStyleCpp::s_AssignRectOffset(this, static_cast<int32_t>(GUIStyleCpp::OffsetIndex::Margin),
                                    value->GetNative());
}

Ref<RectOffset> GUIStyle::get_padding()
{
    return OffsetAt(m_Padding, static_cast<int32_t>(GUIStyleCpp::OffsetIndex::Padding));
}

Ref<System::String> GUIStyle::get_name()
{
    return Ref<System::String>(GUIStyleCpp::s_get_name(this));
}

void GUIStyle::set_name(Ref<System::String> value)
{
    GUIStyleCpp::s_set_name(this, value.Get());
}

// The native result is wrapped as a general object first and then narrowed to Font.
Ref<Font> GUIStyle::get_font()
{
    return ScriptRuntime::As<Font>(Ref<System::Object>(GUIStyleCpp::s_get_font(this)));
}

// The native number is cast without a range check, so the enum's values must match the native
// numbering. HeightDependsOnWidth relies on this too, as it compares the result with ImageOnly,
// which is 2.
ImagePosition GUIStyle::get_imagePosition()
{
    return static_cast<ImagePosition>(GUIStyleCpp::s_get_imagePosition(this));
}

TextAnchor GUIStyle::get_alignment()
{
    return static_cast<TextAnchor>(GUIStyleCpp::s_get_alignment(this));
}

void GUIStyle::set_alignment(TextAnchor value)
{
    GUIStyleCpp::s_set_alignment(this, static_cast<int32_t>(value));
}

bool GUIStyle::get_wordWrap()
{
    return GUIStyleCpp::s_get_wordWrap(this);
}

void GUIStyle::set_wordWrap(bool value)
{
    GUIStyleCpp::s_set_wordWrap(this, value);
}

void GUIStyle::set_clipping(TextClipping value)
{
    GUIStyleCpp::s_set_clipping(this, static_cast<int32_t>(value));
}

// Returns a copy, so moving the content takes a read, a change and a call to set_contentOffset.
Vector2 GUIStyle::get_contentOffset()
{
    Vector2 offset{};
    GUIStyleCpp::s_get_contentOffset_Injected(this, reinterpret_cast<Vector2f*>(&offset));
    return offset;
}

void GUIStyle::set_contentOffset(Vector2 value)
{
    GUIStyleCpp::s_set_contentOffset_Injected(this, GUIStyleCpp::VectorOf(value));
}

void GUIStyle::set_Internal_clipOffset(Vector2 value)
{
    GUIStyleCpp::s_set_Internal_clipOffset_Injected(this, GUIStyleCpp::VectorOf(value));
}

float GUIStyle::get_fixedWidth()
{
    return GUIStyleCpp::s_get_fixedWidth(this);
}

float GUIStyle::get_fixedHeight()
{
    return GUIStyleCpp::s_get_fixedHeight(this);
}

// Zero stands for no fixed height in HeightDependsOnWidth; any other value makes that method
// return false, whatever the word wrap setting.
void GUIStyle::set_fixedHeight(float value)
{
    GUIStyleCpp::s_set_fixedHeight(this, value);
}

bool GUIStyle::get_stretchWidth()
{
    return GUIStyleCpp::s_get_stretchWidth(this);
}

void GUIStyle::set_stretchWidth(bool value)
{
    GUIStyleCpp::s_set_stretchWidth(this, value);
}

bool GUIStyle::get_stretchHeight()
{
    return GUIStyleCpp::s_get_stretchHeight(this);
}

void GUIStyle::set_stretchHeight(bool value)
{
    GUIStyleCpp::s_set_stretchHeight(this, value);
}

int32_t GUIStyle::get_fontSize()
{
    return GUIStyleCpp::s_get_fontSize(this);
}

void GUIStyle::set_fontSize(int32_t value)
{
    GUIStyleCpp::s_set_fontSize(this, value);
}

FontStyle GUIStyle::get_fontStyle()
{
    return static_cast<FontStyle>(GUIStyleCpp::s_get_fontStyle(this));
}

void GUIStyle::set_fontStyle(FontStyle value)
{
    GUIStyleCpp::s_set_fontStyle(this, static_cast<int32_t>(value));
}

// Passes the native address where most calls pass the object. For example, 12.5 becomes 12 while
// 13.5 becomes 14, so a half does not always round up.
float GUIStyle::get_lineHeight()
{
    // The default rounding mode rounds halves to the even neighbour.
    return std::nearbyint(GUIStyleCpp::s_Internal_GetLineHeight(m_Ptr));
}

// The tests run from left to right and stop at the first that fails. A fixed height of 20 gives
// false without asking about wrapping; a height of 0 with wrapping on and TextOnly gives true.
bool GUIStyle::HeightDependsOnWidth()
{
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != ImagePosition::ImageOnly;
}

// Substitutes the shared empty content, so the background can be drawn without the caller making a
// GUIContent.
void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    Internal_Draw(position, GUIContent::get_emptyContent(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Internal_Draw(position, content, isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID)
{
    Draw(position, content, controlID, false);
}

// The three false flags count only when controlID is kGUINoControlID; the style is then drawn
// without hover, active or focus.
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    DrawForControl(position, content, controlID, false, false, on, false);
}

// The parameters end in on, hover, while DrawForControl expects hover, active, on, focus. All are
// bool, so a mix-up compiles silently. The hover and focus values worked out here reach the native
// only for kGUINoControlID.
void GUIStyle::Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on, bool hover)
{
    DrawForControl(position, content, controlID, hover, false, on, GUIUtility::get_keyboardControl() == controlID);
}

// Picks the native call by comparing with -1 alone, so id 0 also counts as a control. With id 42
// and isHover true, the call becomes Internal_Draw2 with 42 and on, and the isHover, isActive and
// hasKeyboardFocus arguments are dropped.
void GUIStyle::DrawForControl(Rect position, Ref<GUIContent> content, int32_t controlID, bool isHover, bool isActive,
                              bool on, bool hasKeyboardFocus)
{
    if (controlID == kGUINoControlID)
        Internal_Draw(position, content, isHover, isActive, on, hasKeyboardFocus);
    else
        Internal_Draw2(position, content, controlID, on);
}

// Maps a string index to a point, the opposite direction of GetCursorStringIndex. The index is
// passed on without clamping.
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex)
{
    Vector2 result{};
    GUIStyleCpp::s_Internal_GetCursorPixelPosition_Injected(this, GUIStyleCpp::RectOf(position), content.Get(),
                                                            cursorStringIndex, reinterpret_cast<Vector2f*>(&result));
    return result;
}

int32_t GUIStyle::GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition)
{
    return GUIStyleCpp::s_Internal_GetCursorStringIndex_Injected(this, GUIStyleCpp::RectOf(position), content.Get(),
                                                                 GUIStyleCpp::VectorOf(cursorPixelPosition));
}

// The two indices go through in the order given; nothing here sorts them when the cursor lies
// before the selection start.
Ref<System::String> GUIStyle::Internal_GetSelectedRenderedText(Rect localPosition, Ref<GUIContent> content,
                                                               int32_t selectionIndex, int32_t cursorIndex)
{
    return Ref<System::String>(GUIStyleCpp::s_Internal_GetSelectedRenderedText_Injected(
        this, GUIStyleCpp::RectOf(localPosition), content.Get(), selectionIndex, cursorIndex));
}

Vector2 GUIStyle::CalcSize(Ref<GUIContent> content)
{
    Vector2 result{};
    GUIStyleCpp::s_Internal_CalcSize_Injected(this, content.Get(), reinterpret_cast<Vector2f*>(&result));
    return result;
}

// The limits are read from one struct and the size is written to another, so the result never
// overwrites the constraints.
Vector2 GUIStyle::CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints)
{
    Vector2 result{};
    GUIStyleCpp::s_Internal_CalcSizeWithConstraints_Injected(this, content.Get(), GUIStyleCpp::VectorOf(constraints),
                                                             reinterpret_cast<Vector2f*>(&result));
    return result;
}

// The width matters most for styles where HeightDependsOnWidth is true, since their text wraps to
// it.
float GUIStyle::CalcHeight(Ref<GUIContent> content, float width)
{
    return GUIStyleCpp::s_Internal_CalcHeight(this, content.Get(), width);
}

// One Vector2 carries both widths: x is the minimum and y the maximum, not a height. A native
// result of (40, 180) gives minWidth 40 and maxWidth 180.
void GUIStyle::CalcMinMaxWidth(Ref<GUIContent> content, ScriptRuntime::Out<float> minWidth,
                               ScriptRuntime::Out<float> maxWidth)
{
    Vector2 result{};
    GUIStyleCpp::s_Internal_CalcMinMaxWidth_Injected(this, content.Get(), reinterpret_cast<Vector2f*>(&result));
    minWidth = result.x;
    maxWidth = result.y;
}

// With period 1.2, elapsed 1.5 leaves a remainder of 0.3, a fraction of 0.25, and the caret shows;
// elapsed 2.0 leaves 0.8, about 0.67, and it is hidden. Elapsed 0 gives 0, so the caret shows
// right after a restart. The zero test must come first: fmod by zero yields NaN, which fails the
// comparison and would hide the caret for good.
Color GUIStyle::CaretColorAt(float period, float elapsed, Color visible)
{
    if (period == 0.0f || std::fmod(elapsed, period) / period < GUIStyleCpp::kHalfPeriod)
        return visible;
    // The hidden half still yields a colour, so a caller can draw the caret the same way in both
    // halves.
    return Color{0.0f, 0.0f, 0.0f, 0.0f};
}

// Both values must be on the same clock, seconds since startup: at 12.5 with a flash offset of 10
// the result is 2.5. It is the kind of value CaretColorAt takes as elapsed.
float GUIStyle::CaretElapsed()
{
    return Time::get_realtimeSinceStartup() - Internal_GetCursorFlashOffset();
}

void GUIStyle::Internal_Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on,
                             bool hasKeyboardFocus)
{
    GUIStyleCpp::s_Internal_Draw_Injected(this, GUIStyleCpp::RectOf(position), content.Get(), isHover, isActive, on,
                                          hasKeyboardFocus);
}

void GUIStyle::Internal_Draw2(Rect position, Ref<GUIContent> content, int32_t controlID, bool on)
{
    GUIStyleCpp::s_Internal_Draw2_Injected(this, GUIStyleCpp::RectOf(position), content.Get(), controlID, on);
}

// The colour is used as given, so any blinking has to be worked out by the caller beforehand, for
// instance with CaretColorAt.
void GUIStyle::Internal_DrawCursor(Rect position, Ref<GUIContent> content, int32_t pos, Color cursorColor)
{
    GUIStyleCpp::s_Internal_DrawCursor_Injected(this, GUIStyleCpp::RectOf(position), content.Get(), pos,
                                                GUIStyleCpp::ColorOf(cursorColor));
}

// Five bools and then two colours sit side by side, so the compiler cannot catch swapped
// arguments: composition follows keyboard focus, and the cursor colour precedes the selection
// colour. The first and last indices are passed on unsorted.
void GUIStyle::Internal_DrawWithTextSelection(Rect position, Ref<GUIContent> content, bool isHover, bool isActive,
                                              bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                                              int32_t first, int32_t last, Color cursorColor, Color selectionColor)
{
    GUIStyleCpp::s_Internal_DrawWithTextSelection_Injected(
        this, GUIStyleCpp::RectOf(position), content.Get(), isHover, isActive, on, hasKeyboardFocus,
        drawSelectionAsComposition, first, last, GUIStyleCpp::ColorOf(cursorColor),
        GUIStyleCpp::ColorOf(selectionColor));
}

// Static, with no style in the native call, so the tooltip depends only on the text and the screen
// rectangle.
void GUIStyle::SetMouseTooltip(Ref<System::String> tooltip, Rect screenRect)
{
    GUIStyleCpp::s_SetMouseTooltip_Injected(tooltip.Get(), GUIStyleCpp::RectOf(screenRect));
}

float GUIStyle::Internal_GetCursorFlashOffset()
{
    return GUIStyleCpp::s_Internal_GetCursorFlashOffset();
}

// No style is passed, so this is not a setting of any single GUIStyle object.
void GUIStyle::SetDefaultFont(Ref<Font> font)
{
    GUIStyleCpp::s_SetDefaultFont(font.Get());
}

// Every caller gets the same mutable object, so a setter called on it changes what all other
// holders see. Code that wants a variation should build its own style with the copying Ctor. The
// check and the creation are not locked, which fits main-thread use only.
Ref<GUIStyle> GUIStyle::get_emptyStyle()
{
    if (s_EmptyStyle.IsNull())
        s_EmptyStyle = ScriptRuntime::New<GUIStyle>();
    return s_EmptyStyle;
}

// Joins in two steps, since Concat is used here with two strings at a time; a style named button
// gives GUIStyle 'button'. The local references hold the intermediate strings until the last join
// is done.
Ref<System::String> GUIStyle::ToString()
{
    Ref<System::String> prefix = SCRIPT_STR("GUIStyle '");
    Ref<System::String> suffix = SCRIPT_STR("'");
    Ref<System::String> named = System::String::Concat(prefix.Get(), get_name().Get());
    return System::String::Concat(named.Get(), suffix.Get());
}
} // namespace QuarnEngine
