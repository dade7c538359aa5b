/*
 * Keeps a skin's styles reachable by name and installs skins for the GUI pass. Each setter that
 * changes the look stores its value and rebuilds the style table through Refresh, and lookups read
 * only that table. A name that is not found ends in a logged warning and one missing style shared
 * by all skins, so callers get a style to draw with. ApplySkin picks the skin of the pass, falling
 * back on the built-in one, and Activate then publishes it, sets the default font and runs the
 * callback.
 */
#include "ScriptAPI/IMGUI/GUISkin.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "StandIns/ScriptRuntime/EnumValues.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"

#include <iterator>

namespace QuarnEngine
{
namespace GUISkinCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;

// constinit makes the compiler reject start-up code for these objects, so they are ready before
// any dynamic initialisation runs.
constinit InternalCall<QuarnEngine_GUISettings__Internal_GetCursorFlashSpeed>
    s_Internal_GetCursorFlashSpeed("QuarnEngine.GUISettings::Internal_GetCursorFlashSpeed()");
constinit InternalCall<QuarnEngine_GUIUtility__Internal_GetDefaultSkin>
    s_Internal_GetDefaultSkin("QuarnEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");

// In the order the style table stores them. The scroll bars' parts are the bar's key and a suffix.
constexpr const char* kBuiltinKeys[GUISkin::kBuiltinSlotCount] = {
    "Box",          "Button",       "Checkbox",      "Label",      "Window",     "TextInput",     "TextArea",
    "HSlider",      "HSliderThumb", "VSlider",       "VSliderThumb", "HScrollBar", "HScrollBarThumb",
    "HScrollBarLeft", "HScrollBarRight", "VScrollBar", "VScrollBarThumb", "VScrollBarUp", "VScrollBarDown",
    "ScrollArea",
};

constexpr const char* kMissingStyleName = "MissingStyle";
constexpr Color kMissingTextColor{1.0f, 0.0f, 0.0f, 1.0f};

// The table key of a name: folded to upper case, as ordinal comparisons ignoring case fold.
Ref<System::String> TableKey(const Ref<System::String>& name)
{
    return name->ToUpperInvariant();
}

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace GUISkinCpp

using ScriptRuntime::Ref;

float GUISettings::get_cursorFlashSpeed()
{
    return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed();
}

float GUISettings::Internal_GetCursorFlashSpeed()
{
    return GUISkinCpp::s_Internal_GetCursorFlashSpeed();
}

void GUISkin::Ctor()
{
    m_Settings = ScriptRuntime::New<GUISettings>();
    ScriptableObject::Ctor();
    // The one element is null, which BuildStyleTable skips. The built-in slots are null too until
    // the first build fills them.
    m_CustomStyles = System::Array<GUIStyle>::New(1);
}

const char* GUISkin::BuiltinKey(int32_t slot)
{
    return slot >= 0 && slot < kBuiltinSlotCount ? GUISkinCpp::kBuiltinKeys[slot] : nullptr;
}

// The order must match kBuiltinKeys entry by entry, because BuildStyleTable pairs the two by
// index. It is not the order of the saved members, where the window comes after the text styles.
// The reference is to the member itself, so assigning through it changes the skin; the slot must
// be 0 to 19, as it is not checked here.
Ref<GUIStyle>& GUISkin::SlotAt(int32_t slot)
{
    Ref<GUIStyle>* const slots[kBuiltinSlotCount] = {
        &m_Box,
        &m_Button,
        &m_Toggle,
        &m_Label,
        &m_Window,
        &m_TextField,
        &m_TextArea,
        &m_HorizontalSlider,
        &m_HorizontalSliderThumb,
        &m_VerticalSlider,
        &m_VerticalSliderThumb,
        &m_HorizontalScrollbar,
        &m_HorizontalScrollbarThumb,
        &m_HorizontalScrollbarLeftButton,
        &m_HorizontalScrollbarRightButton,
        &m_VerticalScrollbar,
        &m_VerticalScrollbarThumb,
        &m_VerticalScrollbarUpButton,
        &m_VerticalScrollbarDownButton,
        &m_ScrollView,
    };
    return *slots[slot];
}

void GUISkin::OnEnable()
{
    Refresh();
}

void GUISkin::Refresh()
{
    if (m_CustomStyles.IsNull())
        Debug::Log(GUISkinCpp::Text("The skin has no custom style array; only its built-in styles are used."));
    BuildStyleTable();
}

// Fills empty slots, then files the built-in and custom styles in a new table. The table is a
// snapshot: a style renamed afterwards, or an element replaced inside the custom array, is found
// under its new name only after another Refresh.
void GUISkin::BuildStyleTable()
{
    using Table = System::Collections::Generic::Dictionary<System::String, GUIStyle>;
    for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
    {
        Ref<GUIStyle>& style = SlotAt(slot);
        if (style.IsNull())
            style = ScriptRuntime::New<GUIStyle>();
    }
    // Starting afresh drops the names of styles that are no longer in the skin.
    m_StyleTable = ScriptRuntime::New<Table>();
    for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
    {
        Ref<System::String> key = GUISkinCpp::Text(GUISkinCpp::kBuiltinKeys[slot]);
        Ref<GUIStyle>& style = SlotAt(slot);
        m_StyleTable->set_Item(GUISkinCpp::TableKey(key), style);
        // Renaming lets a bar's parts be found from its name. A style placed in both the Box and
        // Button slots is filed under both keys and ends up named Button, the later one.
        style->set_name(key);
    }
    if (!m_CustomStyles.IsNull())
    {
        for (int32_t i = 0; i < m_CustomStyles->Length(); ++i)
        {
            Ref<GUIStyle> style = (*m_CustomStyles)[i];
            if (style.IsNull())
                continue;
            Ref<System::String> name = style->get_name();
            // set_Item replaces an equal key, so a custom style named button wins lookups of
            // Button, while get_button still gives the slot's own style.
            m_StyleTable->set_Item(GUISkinCpp::TableKey(name), style);
        }
    }
    // The missing style is shared, so a rebuild of any skin sets these on it for all of them.
    Ref<GUIStyle> missing = get_missingStyle();
    missing->set_stretchHeight(true);
    missing->get_normal()->set_textColor(GUISkinCpp::kMissingTextColor);
}

// The slot is a reference to the member, so it has to be assigned before Refresh reads it. A null
// value does not stay: the rebuild puts a new style in its place.
void GUISkin::SetSlot(Ref<GUIStyle>& slot, Ref<GUIStyle> value)
{
    slot = value;
    Refresh();
}

void GUISkin::set_font(Ref<Font> value)
{
    m_Font = value;
    // Setting the font of an inactive skin must not change what is being drawn; Activate hands
    // that font over later.
    if (active.Get() == this)
        GUIStyle::SetDefaultFont(m_Font);
    Refresh();
}

void GUISkin::set_customStyles(Ref<System::Array<GUIStyle>> value)
{
    m_CustomStyles = value;
    Refresh();
}

Ref<GUIStyle> GUISkin::LookupStyle(Ref<System::String> name)
{
    if (m_StyleTable.IsNull())
        BuildStyleTable();
    if (name.IsNull())
        return nullptr;
    // Stays null when the key is not in the table, which StyleOrMissing takes as not found.
    Ref<GUIStyle> style;
    m_StyleTable->TryGetValue(GUISkinCpp::TableKey(name), ScriptRuntime::Out(style));
    return style;
}

// The warning names the style, the skin and the current event type, as in: Unable to find style
// 'Foo' in skin 'Bar' Repaint. It is logged on every failed lookup, so a control drawn each frame
// repeats it.
Ref<GUIStyle> GUISkin::StyleOrMissing(Ref<System::String> name)
{
    Ref<GUIStyle> style = LookupStyle(name);
    if (!style.IsNull())
        return style;
    Ref<Event> current = Event::get_current();
    Ref<System::String> eventName =
        current.IsNull() ? GUISkinCpp::Text("no event")
                         : System::Enum::GetName(ScriptRuntime::TypeOf<EventType>(), ScriptRuntime::Box(current->get_type()));
    Ref<System::String> parts[] = {
        GUISkinCpp::Text("Unable to find style '"),
        name,
        GUISkinCpp::Text("' in skin '"),
        get_name(),
        GUISkinCpp::Text("' "),
        eventName,
    };
    Ref<System::String> message = parts[0];
    for (size_t i = 1; i < std::size(parts); ++i)
        message = System::String::Concat(message.Get(), parts[i].Get());
    Debug::LogWarning(message);
    return get_missingStyle();
}

void GUISkin::Activate()
{
    // Set before the callback runs, so that handlers reading the active skin see the new one.
    active = Ref<GUISkin>(this);
    GUIStyle::SetDefaultFont(m_Font);
    if (!onSkinChanged.IsNull())
        onSkinChanged->Invoke();
}

Ref<System::Collections::IEnumerator> GUISkin::StyleEnumerator()
{
    if (m_StyleTable.IsNull())
        BuildStyleTable();
    // Copies the styles into a list, so a rebuild during the enumeration does not disturb it. A
    // style filed under two keys is given twice.
    Ref<System::Collections::Generic::List<GUIStyle>> styles = ScriptRuntime::New<System::Collections::Generic::List<GUIStyle>>();
    for (auto& entry : *m_StyleTable)
        styles->Add(entry.get_Value());
    return ScriptRuntime::GetEnumerator(styles.Get());
}

Ref<GUIStyle> GUISkin::get_missingStyle()
{
    if (s_MissingStyle.IsNull())
    {
        s_MissingStyle = ScriptRuntime::New<GUIStyle>();
        s_MissingStyle->set_name(GUISkinCpp::Text(GUISkinCpp::kMissingStyleName));
    }
    return s_MissingStyle;
}

// The skin-changed callback is left in place.
void GUISkin::ResetStatics()
{
    active = nullptr;
    s_CurrentSkin = nullptr;
    s_MissingStyle = nullptr;
}

// The skin mode is read at the call, so a change of mode shows only when the default skin is next
// asked for. As gives null for an object that is not a GUISkin.
Ref<GUISkin> GUISkin::GetDefaultSkin()
{
    return ScriptRuntime::As<GUISkin>(
        Ref<System::Object>(GUISkinCpp::s_Internal_GetDefaultSkin(GUIUtility::s_SkinMode)));
}

Ref<GUISkin> GUISkin::GetCurrentSkin()
{
    GUIUtility::RequireInsideOnGUI();
    return s_CurrentSkin;
}

void GUISkin::SetCurrentSkin(Ref<GUISkin> skin)
{
    GUIUtility::RequireInsideOnGUI();
    ApplySkin(skin);
}

void GUISkin::ApplySkin(Ref<GUISkin> skin)
{
    // The script null test: a skin whose native object is destroyed tests null too.
    if (!skin)
        skin = GetDefaultSkin();
    s_CurrentSkin = skin;
    // Without a built-in skin there is nothing to activate.
    if (skin)
        skin->Activate();
}
} // namespace QuarnEngine
