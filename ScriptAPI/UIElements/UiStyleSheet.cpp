/*
 * Indexes a style sheet's selectors, reads its typed values and keeps the list of sheets an
 * element uses. SetupReferences links the loaded data: it has the pseudo-state masks computed,
 * resolves rule indices and chains the selectors into hash tables. Lookup answers from those
 * tables, so it reflects the last SetupReferences run, while the value reads go straight to the
 * arrays. Adding a sheet to an owned set marks the element's styles dirty and reports a version
 * change.
 */
#include "ScriptAPI/UIElements/UiStyleSheet.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UIElements/VisualElement.h"

#include <array>
#include <string_view>

namespace QuarnEngine::UIElements
{
using ScriptRuntime::Ref;

namespace
{
// Pairs a name with the bit it tests; negated asks for the bit to be clear. "enabled" and
// "disabled" share bit 32 and differ only in that flag.
struct PseudoStateName
{
    std::string_view name;
    int32_t bit;
    bool negated;
};

// The toolkit's pseudo-state names and the state bits they test.
const std::array<PseudoStateName, 9>& PseudoStateNames()
{
    static const std::array<PseudoStateName, 9> s_Names = {{
        {"active", 1, false},
        {"hover", 2, false},
        {"checked", 8, false},
        {"selected", 8, false},
        {"disabled", 32, false},
        {"focus", 64, false},
        {"root", 128, false},
        {"inactive", 1, true},
        {"enabled", 32, true},
    }};
    return s_Names;
}

// Matches the exact, case-sensitive name, or gives null. The pointer stays valid because the table
// is a static.
const PseudoStateName* FindPseudoState(const std::string& name)
{
    for (const PseudoStateName& entry : PseudoStateNames())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void LogError(const std::string& message)
{
    Debug::LogError(System::String::FromUtf8(message));
}

template <class T> const T& At(const std::vector<T>& values, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= values.size())
        ScriptRuntime::ThrowIndexOutOfRange();
    return values[static_cast<size_t>(index)];
}

template <class T, class U> bool TryAt(const std::vector<T>& values, int32_t index, U* value)
{
    if (index < 0 || static_cast<size_t>(index) >= values.size())
        return false;
    *value = values[static_cast<size_t>(index)];
    return true;
}
} // namespace

void UiStyleComplexSelector::CachePseudoStateMasks()
{
    // The first selector's mask serves as the done mark for the whole chain, so parts changed
    // after the first computation are not picked up by another call. The empty test must come
    // first, since front() needs an element.
    if (m_Selectors.empty() || m_Selectors.front()->m_PseudoStateMask != -1)
        return;
    for (const Ref<UiStyleSelector>& selector : m_Selectors)
    {
        // Parts "hover", "focus" and "enabled" give positive 2 | 64 = 66 and negated 32.
        int32_t positive = 0;
        int32_t negated = 0;
        for (const UiSelectorPart& part : selector->m_Parts)
        {
            if (part.type != UiSelectorPartType::PseudoClass)
                continue;
            const PseudoStateName* state = FindPseudoState(part.value);
            if (state == nullptr)
            {
                // An unknown name adds no bit; the selector's other parts still count.
                Debug::LogWarning(System::String::FromUtf8("Unknown pseudo-state \"" + part.value + "\" in a selector."));
                continue;
            }
            (state->negated ? negated : positive) |= state->bit;
        }
        // Without pseudo-state parts this stores 0, which differs from -1 and so still marks the
        // selector as computed.
        selector->m_PseudoStateMask = positive;
        selector->m_NegatedPseudoStateMask = negated;
    }
}

void UiStyleSheet::SetupReferences()
{
    m_ClassTable.clear();
    m_NameTable.clear();
    m_OtherTable.clear();
    for (size_t i = 0; i < m_ComplexSelectors.size(); ++i)
    {
        const Ref<UiStyleComplexSelector>& selector = m_ComplexSelectors[i];
        selector->CachePseudoStateMasks();
        // Selectors skipped further down never reach the new link assignment, so an old link must
        // be cleared here.
        selector->m_NextInTable = Ref<UiStyleComplexSelector>();
        selector->m_OrderInStyleSheet = static_cast<int32_t>(i);
        // An index outside m_Rules leaves m_Rule as it was.
        if (selector->m_RuleIndex >= 0 && static_cast<size_t>(selector->m_RuleIndex) < m_Rules.size())
            selector->m_Rule = m_Rules[static_cast<size_t>(selector->m_RuleIndex)];
        if (selector->m_Selectors.empty() || selector->m_Selectors.back()->m_Parts.empty())
            continue;
        const UiSelectorPart& part = selector->m_Selectors.back()->m_Parts.front();
        Table* table = nullptr;
        std::string key = part.value;
        switch (part.type)
        {
        case UiSelectorPartType::Class: table = &m_ClassTable; break;
        case UiSelectorPartType::Name: table = &m_NameTable; break;
        case UiSelectorPartType::Wildcard:
        case UiSelectorPartType::Type: table = &m_OtherTable; break;
        case UiSelectorPartType::PseudoClass:
            table = &m_OtherTable;
            key = kWildcardKey;
            break;
        // Recursive pseudo-class parts end here as well. The continue goes on with the next
        // selector of the loop; this one keeps its masks, order and rule but is absent from the
        // tables.
        default:
            LogError("A style selector of part type " + std::to_string(static_cast<int32_t>(part.type)) +
                     " cannot be filed.");
            continue;
        }
        // A new key starts with a null slot, which ends the chain. Each later selector goes in
        // front: with selectors 0, 2 and 5 under one key, the slot holds 5, which links to 2 and
        // then 0, so a walk runs from highest to lowest order.
        Ref<UiStyleComplexSelector>& slot = (*table)[key];
        selector->m_NextInTable = slot;
        slot = selector;
    }
}

Ref<UiStyleComplexSelector> UiStyleSheet::Lookup(UiSelectorPartType type, const std::string& key)
{
    // Any type other than class or name searches the third table. Pseudo-class selectors are found
    // there only under kWildcardKey, not under their state name.
    const Table& table = type == UiSelectorPartType::Class ? m_ClassTable
                         : type == UiSelectorPartType::Name ? m_NameTable
                                                            : m_OtherTable;
    // Uses find, because the index operator would insert an empty entry for a missing key.
    auto found = table.find(key);
    return found == table.end() ? Ref<UiStyleComplexSelector>() : found->second;
}

Ref<System::Object> UiStyleSheet::ReadAssetReference(int32_t index)
{
    return At(m_AssetReferences, index);
}

float UiStyleSheet::ReadFloat(int32_t index)
{
    return At(m_Floats, index);
}

Color UiStyleSheet::ReadColor(int32_t index)
{
    return At(m_Colors, index);
}

Ref<System::String> UiStyleSheet::ReadString(int32_t index)
{
    return System::String::FromUtf8(At(m_Strings, index));
}

bool UiStyleSheet::TryReadAssetReference(int32_t index, Ref<System::Object>* value)
{
    return TryAt(m_AssetReferences, index, value);
}

bool UiStyleSheet::TryReadFloat(int32_t index, float* value)
{
    return TryAt(m_Floats, index, value);
}

bool UiStyleSheet::TryReadColor(int32_t index, Color* value)
{
    return TryAt(m_Colors, index, value);
}

// Repeats the range test instead of using TryAt, because the stored UTF-8 text needs converting,
// not just assigning.
bool UiStyleSheet::TryReadString(int32_t index, Ref<System::String>* value)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Strings.size())
        return false;
    *value = System::String::FromUtf8(m_Strings[static_cast<size_t>(index)]);
    return true;
}

void VisualElementStyleSheetSet::Add(Ref<UiStyleSheet> styleSheet)
{
    if (!styleSheet)
        ScriptRuntime::ThrowArgumentNull("styleSheet");
    if (!m_Sheets)
        m_Sheets = ScriptRuntime::New<System::Collections::Generic::List<UiStyleSheet>>();
    // Returns before the marking below, so a repeated sheet causes no version change.
    if (Contains(styleSheet))
        return;
    m_Sheets->Add(styleSheet);
    if (m_Element != nullptr)
    {
        // Set before the version call, so updaters told through the panel already see the flag.
        // Without a panel that call reports nothing, but the flag remains.
        m_Element->m_StylesDirty = true;
        m_Element->IncrementVersion(VersionChangeKind::kStyleSheet);
    }
}

bool VisualElementStyleSheetSet::Contains(Ref<UiStyleSheet> styleSheet)
{
    return m_Sheets && m_Sheets->Contains(styleSheet);
}

Ref<UiStyleSheet> VisualElementStyleSheetSet::get_Item(int32_t index)
{
    // Before the first add there is no list to index, so every index is out of range.
    if (!m_Sheets)
        ScriptRuntime::ThrowIndexOutOfRange();
    return (*m_Sheets)[index];
}
} // namespace QuarnEngine::UIElements
