#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/Console/ConsoleStrings.h"

#include "Libraries/Diagnostics/Console/DebugValueText.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "StandIns/ScriptRuntime/Field.h"

#include <initializer_list>
#include <vector>

namespace OstrevanDiagnostics
{
using QuarnEngine::GUI;
using QuarnEngine::GUIContent;
using QuarnEngine::Rect;
using QuarnEngine::TextAnchor;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;
using System::String;

namespace DebugConsoleBlocksCpp
{
// The half-row gap after every block.
float BlockGap()
{
    return (DebugGuiScale::get_RowHeight() + DebugGuiScale::get_Spacing()) / 2.0f;
}

// What a member row or a result shows for a value, by the value's own type.
Ref<String> ValueText(const Ref<System::Object>& value)
{
    return value.IsNull() ? ConsoleStrings::Text(DebugConsole::kNullValueText) : DebugValueText::ToText(value);
}

Ref<String> RowText(const Ref<String>& valueText)
{
    return ConsoleStrings::Joined({ConsoleStrings::Text(DebugConsole::kValuePrefix), valueText});
}

// The text for the value just read into an entry's valueText, and its row's text: those made before while
// the value shows alike and nothing else set valueText, so a value that did not change is not formatted
// again each event.
template <class Entry> bool KeepsShownText(const Entry& entry)
{
    return !entry.shownText.IsNull() && entry.valueText.Get() == entry.shownText.Get();
}

template <class Entry> const Ref<String>& ShowValue(Entry& entry, const Ref<System::Object>& value)
{
    if (KeepsShownText(entry) && DebugValueText::ShowsAlike(value.Get(), entry.shownValue.Get()))
        return entry.rowText;
    entry.valueText = ValueText(value);
    entry.shownValue = value;
    entry.shownText = entry.valueText;
    entry.rowText = RowText(entry.valueText);
    return entry.rowText;
}

// ShowValue of the field's value on target; a value-type field whose bytes show alike is compared where
// it lies, so a value that did not change is not boxed each event either.
const Ref<String>& ShowFieldValue(DebugFieldEntry& entry, const Ref<QuarnEngine::Component>& target)
{
    const ScriptRuntime::Class* cls = entry.member->GetRuntimeField()->GetType()->GetClass();
    if (cls->IsValueType() && KeepsShownText(entry) &&
        DebugValueText::ShowsAlike(cls, entry.member->ValueAddressOn(target.GetObject()), entry.shownValue.Get()))
        return entry.rowText;
    return ShowValue(entry, entry.member->GetValue(target));
}

// What the entry keeps of its member, resolved again only when the entry names another member.
void Resolve(DebugFieldEntry& entry)
{
    entry.nameText = entry.member->get_Name();
}

void Resolve(DebugPropertyEntry& entry)
{
    entry.nameText = entry.member->get_Name();
    entry.getter = entry.member->GetGetMethod();
    entry.noArguments = System::Array<System::Object>::New(0);
}

template <class Entry> Entry& Resolved(Entry& entry)
{
    if (entry.nameText.IsNull() || entry.namedMember.Get() != entry.member.Get())
    {
        Resolve(entry);
        entry.namedMember = entry.member;
    }
    return entry;
}

template <class Entry> const Ref<String>& MemberName(Entry& entry)
{
    return Resolved(entry).nameText;
}

// The property's value as PropertyInfo.GetValue reads it: its getter invoked with no arguments.
Ref<System::Object> ReadValue(DebugPropertyEntry& entry, const Ref<System::Object>& target)
{
    Resolved(entry);
    return entry.getter->Invoke(target, entry.noArguments);
}

float RowHeight(const Ref<String>& rowText)
{
    int32_t lines = 1;
    for (char16_t unit : rowText->View())
        lines += unit == u'\n' ? 1 : 0;
    return (DebugGuiScale::get_RowHeight() - DebugConsole::kMemberRowTrim) * static_cast<float>(lines);
}

float WidthIn(const Ref<QuarnEngine::GUIStyle>& style, const Ref<GUIContent>& content, const Ref<String>& text)
{
    content->set_text(text);
    return style->CalcSize(content).x;
}

// The enumeration's member names in declaration order.
std::vector<Ref<String>> EnumerationNames(const Ref<System::Type>& type)
{
    std::vector<Ref<String>> names;
    for (const ScriptRuntime::Field* field : type->GetRuntimeClass()->GetFields())
        if ((field->GetFlags() & ScriptRuntime::kFieldLiteral) != 0)
            names.push_back(ConsoleStrings::Text(field->GetName()));
    return names;
}

bool HasParametersOrValue(const Ref<DebugMethodEntry>& method)
{
    return method->parameters->Count() > 0 || method->get_HasValue();
}
} // namespace DebugConsoleBlocksCpp

DebugGuiLayout DebugConsole::DrawBlock(Ref<InspectedComponent> component, DebugGuiLayout layout)
{
    Ref<String> key = BlockKey(component);
    const bool open = IsOpen(key);
    DrawHeader(component, key, open, layout);
    if (open)
    {
        GUI::DrawBox(DebugGuiLayout::RectTo(layout, component->bottom), GUIContent::get_none(),
                     DebugGuiStyles::get_ConsoleSectionBox());
        layout.x += kBlockInset;
        layout.width -= 2.0f * kBlockInset;
        for (int32_t i = 0; i < component->fields->Count(); ++i)
            DrawFieldRow(component, (*component->fields)[i], layout);
        for (int32_t i = 0; i < component->properties->Count(); ++i)
            DrawPropertyRow(component, (*component->properties)[i], layout);
        if (component->fields->Count() + component->properties->Count() > 0)
            layout.y += DebugGuiScale::get_Spacing();
        for (int32_t i = 0; i < component->methods->Count(); ++i)
            layout = DrawMethod(component, (*component->methods)[i], layout);
        for (int32_t i = 0; i < component->drawMethods->Count(); ++i)
            layout = CallDrawMethod(component, (*component->drawMethods)[i], layout, true);
        layout.x -= kBlockInset;
        layout.width += 2.0f * kBlockInset;
    }
    component->bottom = layout.y;
    layout.y += DebugConsoleBlocksCpp::BlockGap();
    return layout;
}

float DebugConsole::BlockHeight(Ref<InspectedComponent> component)
{
    float height = HeaderHeight();
    if (IsOpen(BlockKey(component)))
    {
        for (int32_t i = 0; i < component->fields->Count(); ++i)
            height += FieldRowHeight(component, (*component->fields)[i]);
        for (int32_t i = 0; i < component->properties->Count(); ++i)
            height += PropertyRowHeight(component, (*component->properties)[i]);
        if (component->fields->Count() + component->properties->Count() > 0)
            height += DebugGuiScale::get_Spacing();
        for (int32_t i = 0; i < component->methods->Count(); ++i)
            height += MethodHeight((*component->methods)[i]);
        for (int32_t i = 0; i < component->drawMethods->Count(); ++i)
            height += DrawMethodHeight(component, (*component->drawMethods)[i]);
    }
    return height + DebugConsoleBlocksCpp::BlockGap();
}

Ref<String> DebugConsole::CallMethod(Ref<InspectedComponent> component, Ref<DebugMethodEntry> method)
{
    Ref<System::Array<System::Object>> arguments = InspectedComponent::BuildArguments(method);
    Ref<System::Object> result = method->method->Invoke(component->component, arguments);
    if (!method->get_HasValue())
        return String::Empty();
    method->resultText = DebugConsoleBlocksCpp::ValueText(result);
    return method->resultText;
}

Ref<String> DebugConsole::TypeLabel(Ref<System::Type> type)
{
    if (DebugValueText::IsNoValue(type))
        return ConsoleStrings::Text(kVoidTypeLabel);
    if (type == TypeOf<String>())
        return ConsoleStrings::Text(kTextTypeLabel);
    if (type == TypeOf<int32_t>() || type == TypeOf<int64_t>())
        return ConsoleStrings::Text(kIntegerTypeLabel);
    if (type == TypeOf<bool>())
        return ConsoleStrings::Text(kBooleanTypeLabel);
    if (type == TypeOf<float>())
        return ConsoleStrings::Text(kSingleTypeLabel);
    if (type == TypeOf<double>())
        return ConsoleStrings::Text(kDoubleTypeLabel);
    if (type == TypeOf<QuarnEngine::GameObject>())
        return ConsoleStrings::Text(kGameObjectTypeLabel);
    return type->get_Name();
}

int32_t DebugConsole::TextWidth(Ref<String> text)
{
    return QuarnEngine::Mathf::CeilToInt(DebugGuiStyles::get_Label()->CalcSize(GUIContent::TempText(text)).x) +
           DebugGuiScale::get_SpacingPixels();
}

Ref<String> DebugConsole::BlockKey(Ref<InspectedComponent> component)
{
    Ref<String> name = component->component->get_gameObject()->get_name();
    if (component->key.IsNull() || component->keyType.Get() != component->componentType.Get() ||
        !String::Equals(name.Get(), component->keyName.Get()))
    {
        component->key = ConsoleStrings::Joined(
            {name, ConsoleStrings::Text(kBlockKeySeparator), component->componentType->ToString()});
        component->keyName = name;
        component->keyType = component->componentType;
    }
    return component->key;
}

bool DebugConsole::IsOpen(Ref<String> key)
{
    Ref<System::Collections::Generic::Dictionary<String, bool>> states = Foldouts();
    if (const bool* open = states->Find(key))
        return *open;
    states->set_Item(key, false);
    return false;
}

Ref<System::Collections::Generic::Dictionary<String, bool>> DebugConsole::Foldouts()
{
    if (foldouts.IsNull())
        foldouts = New<System::Collections::Generic::Dictionary<String, bool>>();
    return foldouts;
}

Ref<GUIContent> DebugConsole::SharedContent()
{
    if (content.IsNull())
        content = New<GUIContent>();
    return content;
}

void DebugConsole::DrawHeader(Ref<InspectedComponent> component, Ref<String> key, bool open, DebugGuiLayout& layout)
{
    Ref<QuarnEngine::GUIStyle> style = DebugGuiStyles::get_ConsoleSectionBox();
    const Rect row = DebugGuiLayout::NextRow(layout, style, GUIContent::get_none());
    if (component->headerText.IsNull() || component->headerOpen != open ||
        component->headerType.Get() != component->componentType.Get())
    {
        component->headerText =
            ConsoleStrings::Joined({ConsoleStrings::Text(open ? kOpenHeaderPrefix : kClosedHeaderPrefix),
                                    component->componentType->ToString()});
        component->headerOpen = open;
        component->headerType = component->componentType;
    }
    Foldouts()->set_Item(key, GUI::Checkbox(row, open, component->headerText, style));
}

float DebugConsole::HeaderHeight()
{
    return DebugGuiStyles::get_ConsoleSectionBox()->CalcHeight(GUIContent::get_none(), 1.0f);
}

void DebugConsole::DrawFieldRow(Ref<InspectedComponent> component, Ref<DebugFieldEntry> field, DebugGuiLayout& layout)
{
    DrawMemberRowText(component, DebugConsoleBlocksCpp::MemberName(*field),
                      DebugConsoleBlocksCpp::ShowFieldValue(*field, component->component), layout);
}

void DebugConsole::DrawPropertyRow(Ref<InspectedComponent> component, Ref<DebugPropertyEntry> property,
                                   DebugGuiLayout& layout)
{
    DrawMemberRowText(
        component, DebugConsoleBlocksCpp::MemberName(*property),
        DebugConsoleBlocksCpp::ShowValue(*property, DebugConsoleBlocksCpp::ReadValue(*property, component->component)),
        layout);
}

float DebugConsole::FieldRowHeight(Ref<InspectedComponent> component, Ref<DebugFieldEntry> field)
{
    return MemberRowTextHeight(component, DebugConsoleBlocksCpp::MemberName(*field),
                               DebugConsoleBlocksCpp::ShowFieldValue(*field, component->component));
}

float DebugConsole::PropertyRowHeight(Ref<InspectedComponent> component, Ref<DebugPropertyEntry> property)
{
    return MemberRowTextHeight(
        component, DebugConsoleBlocksCpp::MemberName(*property),
        DebugConsoleBlocksCpp::ShowValue(*property, DebugConsoleBlocksCpp::ReadValue(*property, component->component)));
}

void DebugConsole::DrawMemberRow(Ref<InspectedComponent> component, Ref<String> name, Ref<String> valueText,
                                 DebugGuiLayout& layout)
{
    DrawMemberRowText(component, name, DebugConsoleBlocksCpp::RowText(valueText), layout);
}

void DebugConsole::DrawMemberRowText(const Ref<InspectedComponent>& component, const Ref<String>& name,
                                     const Ref<String>& rowText, DebugGuiLayout& layout)
{
    const Rect row = DebugGuiLayout::NextRow(layout, DebugConsoleBlocksCpp::RowHeight(rowText));
    const float nameWidth = QuarnEngine::Mathf::Min(component->nameWidth, kNameColumnShare * row.get_width());
    GUI::Label(Rect{row.get_x(), row.get_y(), nameWidth, row.get_height()}, name, DebugGuiStyles::get_MemberName());
    GUI::Label(Rect{row.get_x() + nameWidth, row.get_y(), row.get_width() - nameWidth, row.get_height()}, rowText,
               DebugGuiStyles::get_MemberValue());
}

float DebugConsole::MemberRowHeight(Ref<InspectedComponent> component, Ref<String> name, Ref<String> valueText)
{
    return MemberRowTextHeight(component, name, DebugConsoleBlocksCpp::RowText(valueText));
}

float DebugConsole::MemberRowTextHeight(const Ref<InspectedComponent>& component, const Ref<String>& name,
                                        const Ref<String>& rowText)
{
    const float nameWidth = QuarnEngine::Mathf::Ceil(
        DebugConsoleBlocksCpp::WidthIn(DebugGuiStyles::get_MemberName(), SharedContent(), name));
    component->nameWidth = QuarnEngine::Mathf::Max(component->nameWidth, nameWidth);
    return DebugConsoleBlocksCpp::RowHeight(rowText);
}

DebugGuiLayout DebugConsole::DrawMethod(Ref<InspectedComponent> component, Ref<DebugMethodEntry> method,
                                        DebugGuiLayout layout)
{
    Ref<GUIContent> shared = SharedContent();
    Ref<QuarnEngine::GUIStyle> button = DebugGuiStyles::get_Button();
    const float nameWidth = DebugConsoleBlocksCpp::WidthIn(button, shared, method->method->get_Name());
    button->set_alignment(nameWidth > layout.width ? TextAnchor::MiddleRight : TextAnchor::MiddleCenter);
    const Rect buttonRow = DebugGuiLayout::NextRow(layout, DebugGuiScale::get_LargeRowHeight());
    if (GUI::Button(buttonRow, shared, button))
        CallMethod(component, method);
    layout.y += DebugGuiScale::get_Spacing();
    for (int32_t i = 0; i < method->parameters->Count(); ++i)
    {
        Ref<DebugParameterEntry> parameter = (*method->parameters)[i];
        Ref<String> label =
            ConsoleStrings::Joined({parameter->parameterName, ConsoleStrings::Text(kParameterTypeOpening),
                                    TypeLabel(parameter->parameterType), ConsoleStrings::Text(kParameterTypeClosing)});
        const Rect row = DebugGuiLayout::NextRow(layout, DebugGuiScale::get_RowHeight());
        int32_t labelWidth = TextWidth(label);
        while (static_cast<float>(labelWidth) > kNameColumnShare * row.get_width() && label->GetLength() > 0)
        {
            label = label->Substring(0, label->GetLength() - 1);
            labelWidth = TextWidth(label);
        }
        const float width = static_cast<float>(labelWidth);
        GUI::Label(Rect{row.get_x(), row.get_y(), width, row.get_height()}, label, DebugGuiStyles::get_Label());
        if (parameter->parameterType->get_IsEnum())
            DrawEnumerationEditor(parameter, width, row);
        else if (parameter->parameterType == TypeOf<bool>())
            DrawBooleanEditor(parameter, width, row);
        else
            DrawTextEditor(parameter, width, row);
    }
    if (method->get_HasValue())
        DrawResultRow(method, layout);
    if (DebugConsoleBlocksCpp::HasParametersOrValue(method))
        layout.y += DebugGuiScale::get_Spacing();
    return layout;
}

float DebugConsole::MethodHeight(Ref<DebugMethodEntry> method)
{
    float height = DebugGuiScale::get_LargeRowHeight() + DebugGuiScale::get_Spacing() +
                   DebugGuiScale::get_RowHeight() * static_cast<float>(method->parameters->Count());
    if (method->get_HasValue())
        height += DebugGuiStyles::get_ResultValue()->CalcHeight(GUIContent::get_none(), 1.0f);
    if (DebugConsoleBlocksCpp::HasParametersOrValue(method))
        height += DebugGuiScale::get_Spacing();
    return height;
}

void DebugConsole::DrawResultRow(Ref<DebugMethodEntry> method, DebugGuiLayout& layout)
{
    Ref<String> type = TypeLabel(method->returnType);
    Ref<String> caption = String::IsNullOrEmpty(method->resultText.Get())
                              ? ConsoleStrings::Joined({ConsoleStrings::Text(kResultPendingCaption), type})
                              : ConsoleStrings::Joined({ConsoleStrings::Text(kResultCaptionOpening), type,
                                                        ConsoleStrings::Text(kResultCaptionClosing)});
    Ref<QuarnEngine::GUIStyle> valueStyle = DebugGuiStyles::get_ResultValue();
    const float captionWidth = DebugConsoleBlocksCpp::WidthIn(valueStyle, SharedContent(), caption);
    const Rect row = DebugGuiLayout::NextRow(layout, valueStyle, GUIContent::get_none());
    GUI::Label(Rect{row.get_x(), row.get_y(), captionWidth, row.get_height()}, caption,
               DebugGuiStyles::get_ResultCaption());
    GUI::Label(Rect{row.get_x() + captionWidth, row.get_y(), row.get_width() - captionWidth, row.get_height()},
               method->resultText, valueStyle);
}

DebugGuiLayout DebugConsole::CallDrawMethod(Ref<InspectedComponent> component, Ref<DebugDrawMethodEntry> drawMethod,
                                            DebugGuiLayout layout, bool draw)
{
    return component->Draw(drawMethod, layout, draw);
}

float DebugConsole::DrawMethodHeight(Ref<InspectedComponent> component, Ref<DebugDrawMethodEntry> drawMethod)
{
    return CallDrawMethod(component, drawMethod, DebugGuiLayout{0.0f, 0.0f, 0.0f}, false).y;
}

void DebugConsole::DrawTextEditor(Ref<DebugParameterEntry> parameter, float labelWidth, Rect row)
{
    parameter->text =
        GUI::TextInput(Rect{row.get_x() + labelWidth, row.get_y(), row.get_width() - labelWidth, row.get_height()},
                       parameter->text, DebugGuiStyles::get_TextField());
}

void DebugConsole::DrawEnumerationEditor(Ref<DebugParameterEntry> parameter, float labelWidth, Rect row)
{
    const std::vector<Ref<String>> names = DebugConsoleBlocksCpp::EnumerationNames(parameter->parameterType);
    size_t index = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (String::Equals(names[i].Get(), parameter->text.Get()))
        {
            index = i;
            break;
        }
    const float buttonWidth = 2.0f * DebugGuiScale::get_RowHeight();
    GUI::Label(
        Rect{row.get_x() + labelWidth, row.get_y(), row.get_width() - labelWidth - buttonWidth, row.get_height()},
        parameter->text, DebugGuiStyles::get_TextField());
    const bool next = GUI::Button(Rect{row.get_xMax() - buttonWidth, row.get_y(), buttonWidth, row.get_height()},
                                  ConsoleStrings::Text(kNextNameCaption));
    // A text that names no member shows the first name at once; without names the text stays.
    if (names.empty())
        return;
    if (next)
        index = (index + 1) % names.size();
    parameter->text = names[index];
}

void DebugConsole::DrawBooleanEditor(Ref<DebugParameterEntry> parameter, float labelWidth, Rect row)
{
    const bool on = String::Equals(parameter->text.Get(), ConsoleStrings::Text(DebugValueText::kTrueText).Get());
    const float width = row.get_width() - labelWidth - 2.0f * DebugGuiScale::get_RowHeight();
    const bool set =
        GUI::Checkbox(Rect{row.get_x() + labelWidth, row.get_y(), width, row.get_height()}, on, String::Empty());
    parameter->text = ConsoleStrings::Text(set ? DebugValueText::kTrueText : kFalseText);
}
} // namespace OstrevanDiagnostics
