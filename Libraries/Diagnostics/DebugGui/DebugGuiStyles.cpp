/*
 * Keeps the developer GUI's shared styles, one per slot, made from a table that says what a slot
 * is copied from and what is changed. Build remakes all slots from the caller's skin, with the
 * given opacity and the box backgrounds. The getters go through Create, which fills only empty
 * slots with plain styles, so a panel can ask before any Build. Build puts new style objects in
 * the slots and destroys the old background textures, so ask the getter again after it instead of
 * keeping a style.
 */
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "ScriptAPI/Core/Object.h"

#include <optional>

namespace OstrevanDiagnostics
{
namespace
{
using QuarnEngine::Color;
using QuarnEngine::GUIStyle;
using QuarnEngine::TextAnchor;
using QuarnEngine::Texture2D;
using ScriptRuntime::Ref;

// How much the text fades against the boxes: at opacity o the text keeps 1 / ((1/o - 1) x kTextFade + 1).
constexpr float kTextFade = 0.25f;
constexpr float kDarkGrey = 0.1f;
constexpr float kMidGrey = 0.7f;
constexpr float kLightGrey = 0.8f;
constexpr float kPanelGrey = 0.2f;
constexpr float kSectionGrey = 0.5f;

// The skin's styles a slot is copied from, or a new empty style.
enum class Source
{
    Label,
    Box,
    TextField,
    Button,
    // The slot starts from a new style and not from a skin style, so the skin has no effect on it.
    None,
};

enum class FontSizeKind
{
    // Leaves the font size as the source style or the new style has it.
    EngineDefault,
    Header,
    Label,
    Log,
    Field,
};

enum class Background
{
    None,
    Panel,
    Section,
};

// A member may be null; a slot copied from it then starts from the engine's empty style.
struct SkinStyles
{
    Ref<GUIStyle> label;
    Ref<GUIStyle> box;
    Ref<GUIStyle> textField;
    Ref<GUIStyle> button;
};

// One row of the table below. The rows are filled by position, so a new member belongs at the end,
// or the rows must be changed with it.
struct Slot
{
    // Points at the static field of DebugGuiStyles that the row fills, so Create and Build can
    // write through the table.
    Ref<GUIStyle>* style;
    Source source;
    FontSizeKind fontSize;
    std::optional<TextAnchor> alignment; // none: as the source's
    std::optional<float> grey;           // the normal text colour; none: as the source's
    bool noWordWrap = false;
    bool clipped = false;
    bool pressedWhite = false;
    Background background = Background::None;
};

// Create and Build walk this table, so a style missing here is never made and its getter would
// return null. The trailing flags are, in order, no word wrap, clipped, white while pressed;
// memberName's "false, true" therefore clips without turning off the wrap.
const Slot kSlots[] = {
    {&DebugGuiStyles::label, Source::Label, FontSizeKind::Label, std::nullopt, kDarkGrey, true},
    {&DebugGuiStyles::consolePanelBox, Source::Box, FontSizeKind::Header, TextAnchor::UpperLeft, kLightGrey, false, false,
     false, Background::Panel},
    {&DebugGuiStyles::consoleSectionBox, Source::Box, FontSizeKind::Header, TextAnchor::UpperLeft, kDarkGrey, false, false,
     false, Background::Section},
    {&DebugGuiStyles::logLine, Source::Label, FontSizeKind::Log, std::nullopt, kMidGrey, true},
    {&DebugGuiStyles::textField, Source::TextField, FontSizeKind::Field, std::nullopt, std::nullopt, true},
    {&DebugGuiStyles::button, Source::Button, FontSizeKind::Label, std::nullopt, kMidGrey, false, false, true},
    {&DebugGuiStyles::resultCaption, Source::None, FontSizeKind::EngineDefault, TextAnchor::LowerRight, kDarkGrey},
    {&DebugGuiStyles::resultValue, Source::None, FontSizeKind::EngineDefault, TextAnchor::LowerRight, kDarkGrey},
    {&DebugGuiStyles::memberName, Source::None, FontSizeKind::Label, TextAnchor::LowerLeft, kDarkGrey, false, true},
    {&DebugGuiStyles::memberValue, Source::None, FontSizeKind::Label, TextAnchor::LowerLeft, kDarkGrey},
};

Ref<GUIStyle> SourceOf(const SkinStyles& skin, Source source)
{
    switch (source)
    {
        case Source::Label: return skin.label;
        case Source::Box: return skin.box;
        case Source::TextField: return skin.textField;
        case Source::Button: return skin.button;
        case Source::None: break;
    }
    // Reached only for None; MakeSlot handles that source before asking.
    return nullptr;
}

std::optional<int32_t> FontSizeOf(FontSizeKind size)
{
    switch (size)
    {
        case FontSizeKind::Header: return DebugGuiScale::get_HeaderFontSize();
        case FontSizeKind::Label: return DebugGuiScale::get_LabelFontSize();
        case FontSizeKind::Log: return DebugGuiScale::get_LogFontSize();
        case FontSizeKind::Field: return DebugGuiScale::get_FieldFontSize();
        case FontSizeKind::EngineDefault: break;
    }
    return std::nullopt;
}

// Puts the new background in its slot and destroys the one it replaces.
Ref<Texture2D> ReplaceBackground(Ref<Texture2D>& held, float grey, float opacity)
{
    // The textures are hidden from the unloading of unused assets, so without this a Build would
    // leave the two earlier ones behind.
    if (!held.IsNull())
        QuarnEngine::Object::Destroy(held);
    held = DebugGuiStyles::MakeTexture(Color{grey, grey, grey, opacity});
    return held;
}

// Without backgrounds the boxes keep their source's (no texture made).
Ref<GUIStyle> MakeSlot(const Slot& slot, const SkinStyles& skin, float opacity, float alpha, bool withBackgrounds)
{
    Ref<GUIStyle> style;
    if (slot.source == Source::None)
        style = ScriptRuntime::New<GUIStyle>();
    else
    {
        Ref<GUIStyle> source = SourceOf(skin, slot.source);
        style = ScriptRuntime::New<GUIStyle>(source.IsNull() ? GUIStyle::get_emptyStyle() : source);
    }
    // From here on only what the row sets is changed; the rest stays as copied.
    if (const std::optional<int32_t> size = FontSizeOf(slot.fontSize))
        style->set_fontSize(*size);
    if (slot.alignment)
        style->set_alignment(*slot.alignment);
    // The text gets the faded alpha, while the backgrounds below get the full effect of opacity.
    if (slot.grey)
        style->get_normal()->set_textColor(Color{*slot.grey, *slot.grey, *slot.grey, alpha});
    if (slot.noWordWrap)
        style->set_wordWrap(false);
    if (slot.clipped)
        style->set_clipping(QuarnEngine::TextClipping::Clip);
    if (slot.pressedWhite)
        style->get_active()->set_textColor(Color{1.0f, 1.0f, 1.0f, alpha});
    // Create stops here, so the boxes it makes do not touch the background textures.
    if (!withBackgrounds)
        return style;
    if (slot.background == Background::Panel)
        style->get_normal()->set_background(
            ReplaceBackground(DebugGuiStyles::consolePanelBackground, kPanelGrey, opacity));
    else if (slot.background == Background::Section)
        style->get_normal()->set_background(
            ReplaceBackground(DebugGuiStyles::consoleSectionBackground, kSectionGrey, opacity));
    return style;
}

// What the lazy slots are copied from while no console has built them from the skin.
SkinStyles StandInSkin()
{
    // Box and text field stay null, so the slots copied from them start from the empty style.
    SkinStyles skin;
    skin.label = ScriptRuntime::New<GUIStyle>();
    skin.label->set_alignment(TextAnchor::MiddleLeft);
    skin.button = ScriptRuntime::New<GUIStyle>();
    skin.button->set_alignment(TextAnchor::MiddleCenter);
    return skin;
}

// The slot, made first when a panel asks before any build.
Ref<GUIStyle> Filled(const Ref<GUIStyle>& slot)
{
    // The parameter is a reference to the static slot, so the return below reads what Create has
    // just put there. Passed by value, it would still be null on the first call.
    DebugGuiStyles::Create();
    return slot;
}
} // namespace

// Text fades more slowly than the boxes so that it stays readable. At opacity 0.5 it keeps 1 / (1
// x 0.25 + 1) = 0.8, at 0.2 it keeps 1 / (4 x 0.25 + 1) = 0.5, and at 1 all of it. Zero or less
// gives 0 and avoids the division by zero.
float DebugGuiStyles::TextAlpha(float opacity)
{
    return opacity > 0.0f ? 1.0f / ((1.0f / opacity - 1.0f) * kTextFade + 1.0f) : 0.0f;
}

Ref<Texture2D> DebugGuiStyles::MakeTexture(Color colour)
{
    Ref<Texture2D> texture = ScriptRuntime::New<Texture2D>(1, 1, QuarnEngine::TextureFormat::RGBA32, false);
    // Held by the styles for the process's life, which the unloading of unused assets cannot see.
    texture->set_hideFlags(QuarnEngine::HideFlags::HideAndDontSave);
    Ref<System::Array<Color>> pixels = System::Array<Color>::New(1);
    (*pixels)[0] = colour;
    // SetPixels changes only the copy in main memory; Apply uploads it for drawing.
    texture->SetPixels(pixels);
    texture->Apply();
    return texture;
}

void DebugGuiStyles::Create()
{
    // Asked before every style a panel uses: the common case, every slot made, costs only the tests.
    bool made = true;
    for (const Slot& slot : kSlots)
        made = made && !slot.style->IsNull();
    if (made)
        return;
    std::optional<SkinStyles> skin;
    // Slots already made are left alone, so styles from a Build are not overwritten by these plain
    // ones.
    for (const Slot& slot : kSlots)
        if (slot.style->IsNull())
        {
            if (!skin)
                skin = StandInSkin();
            *slot.style = MakeSlot(slot, *skin, 1.0f, 1.0f, false);
        }
}

// Replaces every slot, those filled by Create included. Call it again when the opacity or the skin
// changes, since the slots hold copies that do not follow either.
void DebugGuiStyles::Build(float opacity, Ref<GUIStyle> skinLabel, Ref<GUIStyle> skinBox, Ref<GUIStyle> skinTextField,
                           Ref<GUIStyle> skinButton)
{
    const SkinStyles skin{skinLabel, skinBox, skinTextField, skinButton};
    const float alpha = TextAlpha(opacity);
    for (const Slot& slot : kSlots)
        *slot.style = MakeSlot(slot, skin, opacity, alpha, true);
    // This changes the caller's own box style, not a copy. The two box slots were made above with
    // the header size and keep it.
    if (!skinBox.IsNull())
        skinBox->set_fontSize(DebugGuiScale::get_LabelFontSize());
}

Ref<GUIStyle> DebugGuiStyles::get_Label()
{
    return Filled(label);
}

Ref<GUIStyle> DebugGuiStyles::get_TextField()
{
    return Filled(textField);
}

Ref<GUIStyle> DebugGuiStyles::get_Button()
{
    return Filled(button);
}

Ref<GUIStyle> DebugGuiStyles::get_LogLine()
{
    return Filled(logLine);
}

Ref<GUIStyle> DebugGuiStyles::get_ResultCaption()
{
    return Filled(resultCaption);
}

Ref<GUIStyle> DebugGuiStyles::get_ResultValue()
{
    return Filled(resultValue);
}

Ref<GUIStyle> DebugGuiStyles::get_MemberName()
{
    return Filled(memberName);
}

Ref<GUIStyle> DebugGuiStyles::get_MemberValue()
{
    return Filled(memberValue);
}

Ref<GUIStyle> DebugGuiStyles::get_ConsolePanelBox()
{
    return Filled(consolePanelBox);
}

Ref<GUIStyle> DebugGuiStyles::get_ConsoleSectionBox()
{
    return Filled(consoleSectionBox);
}
} // namespace OstrevanDiagnostics
