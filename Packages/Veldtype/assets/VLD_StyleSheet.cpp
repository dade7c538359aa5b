/*
 * Turns a style's name and definitions into a hash and code arrays, and finds styles by that hash.
 * A sheet's m_styleLookup is filled only by BuildStyleLookup, which refreshes each style before
 * filing it, and later reads use the lookup rather than the list. The static calls go through
 * get_instance, which picks the active sheet and builds its lookup once; a sheet reached any other
 * way needs BuildStyleLookup before GetStyleFromSheet can find its styles.
 */
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"

#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/Resources.h"

namespace Veldtype
{
using ScriptRuntime::Ref;

namespace VLD_StyleSheetDetail
{
// Copies one UTF-16 unit per element without joining surrogate pairs, so a letter followed by an
// emoji outside the basic plane gives three codes. A null definition gives an empty array, not
// null.
Ref<System::Array<int32_t>> CodesOf(const Ref<System::String>& definition)
{
    const std::u16string_view units = definition.IsNull() ? std::u16string_view() : definition->View();
    Ref<System::Array<int32_t>> codes = System::Array<int32_t>::New(static_cast<int32_t>(units.size()));
    for (size_t i = 0; i < units.size(); ++i)
        (*codes)[static_cast<int32_t>(i)] = units[i];
    return codes;
}
} // namespace VLD_StyleSheetDetail

void VLD_Style::Ctor()
{
    Object::Ctor();
    m_name = System::String::Empty();
    m_openingDefinition = System::String::Empty();
    m_closingDefinition = System::String::Empty();
}

void VLD_Style::set_name(Ref<System::String> value)
{
    // Equal text keeps the string already held. A real change leaves m_hashCode as it was until
    // RefreshStyle runs.
    if (!value.IsNull() && !m_name.IsNull() && value->View() == m_name->View())
        return;
    m_name = value;
}

void VLD_Style::RefreshStyle()
{
    m_hashCode = VLD_TextUtilities::GetSimpleHash(m_name.IsNull() ? std::u16string_view() : m_name->View());
    m_openingCodes = VLD_StyleSheetDetail::CodesOf(m_openingDefinition);
    m_closingCodes = VLD_StyleSheetDetail::CodesOf(m_closingDefinition);
}

void VLD_StyleSheet::Ctor()
{
    ScriptableObject::Ctor();
    m_styleList = ScriptRuntime::New<System::Collections::Generic::List<VLD_Style>>(1);
}

Ref<VLD_StyleSheet> VLD_StyleSheet::get_instance()
{
    if (s_instance.IsNull())
    {
        Ref<VLD_StyleSheet> sheet = VLD_Settings::get_defaultStyleSheet();
        if (sheet.IsNull())
            sheet = QuarnEngine::Resources::Load<VLD_StyleSheet>(
                System::String::FromUtf8(VLD_ResourcePaths::kDefaultStyleSheet));
        if (sheet.IsNull())
            return nullptr;
        // The static is assigned only once a sheet is found, so a failed attempt leaves it null.
        s_instance = sheet;
        s_instance->BuildStyleLookup();
    }
    return s_instance;
}

Ref<VLD_Style> VLD_StyleSheet::GetStyle(int32_t hashCode)
{
    Ref<VLD_StyleSheet> sheet = get_instance();
    return sheet.IsNull() ? nullptr : sheet->GetStyleFromSheet(hashCode);
}

void VLD_StyleSheet::RefreshStyles()
{
    Ref<VLD_StyleSheet> sheet = get_instance();
    if (!sheet.IsNull())
        sheet->BuildStyleLookup();
}

Ref<VLD_Style> VLD_StyleSheet::GetStyleFromSheet(int32_t hashCode)
{
    const auto found = m_styleLookup.find(hashCode);
    return found != m_styleLookup.end() ? found->second : nullptr;
}

void VLD_StyleSheet::UpdateStyleLookupKey(int32_t oldHashCode, int32_t newHashCode)
{
    const auto found = m_styleLookup.find(oldHashCode);
    if (found == m_styleLookup.end())
        return;
    // The local reference keeps the style alive, because erasing the entry invalidates found. Only
    // the lookup key changes here: the style's own m_hashCode is left to the caller.
    Ref<VLD_Style> style = found->second;
    m_styleLookup.erase(found);
    m_styleLookup.emplace(newHashCode, style);
}

void VLD_StyleSheet::BuildStyleLookup()
{
    m_styleLookup.clear();
    for (int32_t i = 0; !m_styleList.IsNull() && i < m_styleList->Count(); ++i)
    {
        const Ref<VLD_Style>& style = (*m_styleList)[i];
        // The refresh has to come before the emplace, since it recomputes the hash used as the
        // key. A hash saved with the style may predate its current name.
        style->RefreshStyle();
        m_styleLookup.emplace(style->m_hashCode, style);
    }
}
} // namespace Veldtype
