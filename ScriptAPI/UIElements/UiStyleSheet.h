#pragma once
// A style sheet asset of the UI element toolkit, and the ordered set of style sheets an element uses.
// A sheet holds its rules, its complex selectors (each a chain of simple selectors made of typed parts)
// and typed value arrays. SetupReferences caches each complex selector's pseudo-state masks and files it
// in one of three lookup tables under the key of its last simple selector's first part: class parts (3)
// and name parts (6) in their own tables, wildcard (1) and type (2) parts in the third, pseudo-state
// parts (4) under the wildcard key "*" there too; a later selector of a key links to the earlier one.
// The set: null raises ArgumentNullException, a repeated sheet is ignored, any other is appended and
// the element's version grows with change kind 16. Nothing applies styles. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace QuarnEngine::UIElements
{
class VisualElement;

enum class UiSelectorPartType : int32_t
{
    Wildcard = 1,
    Type = 2,
    Class = 3,
    PseudoClass = 4,
    RecursivePseudoClass = 5,
    Name = 6,
};

// Value type numbers of the sheet's value arrays.
enum class UiStyleValueType : int32_t
{
    Float = 1,
    Color = 2,
    Enum = 3,
    AssetReference = 4,
    ResourcePath = 5,
    String = 6,
    Variable = 7,
};

struct UiSelectorPart
{
    UiSelectorPartType type = UiSelectorPartType::Wildcard;
    std::string value;
};

class UiStyleSelector : public System::Object
{
    SCRIPT_CLASS(UiStyleSelector, System::Object)

public:
    int32_t get_pseudoStateMask() { return m_PseudoStateMask; }
    int32_t get_negatedPseudoStateMask() { return m_NegatedPseudoStateMask; }

    SCRIPT_HIDDEN std::vector<UiSelectorPart> m_Parts;
    int32_t m_PseudoStateMask = -1;
    int32_t m_NegatedPseudoStateMask = -1;
};

class UiStyleRule : public System::Object
{
    SCRIPT_CLASS(UiStyleRule, System::Object)

public:
    int32_t m_Line = 0;
};

class UiStyleComplexSelector : public System::Object
{
    SCRIPT_CLASS(UiStyleComplexSelector, System::Object)

public:
    // Computes the masks of every simple selector once (while the first one's is still -1).
    void CachePseudoStateMasks();
    int32_t get_ruleIndex() { return m_RuleIndex; }
    int32_t get_orderInStyleSheet() { return m_OrderInStyleSheet; }
    ScriptRuntime::Ref<UiStyleRule> get_rule() { return m_Rule; }
    // The earlier selector filed under the same key, or null.
    ScriptRuntime::Ref<UiStyleComplexSelector> get_nextInTable() { return m_NextInTable; }

    int32_t m_RuleIndex = 0;
    int32_t m_OrderInStyleSheet = 0;
    ScriptRuntime::Ref<UiStyleRule> m_Rule;
    ScriptRuntime::Ref<UiStyleComplexSelector> m_NextInTable;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<UiStyleSelector>> m_Selectors;
};

class UiStyleSheet : public ScriptableObject
{
    SCRIPT_CLASS(UiStyleSheet, ScriptableObject)

public:
    // Rebuilds the masks, rules, orders and the three lookup tables (see the file comment).
    void SetupReferences();
    // The newest selector filed under the key in the table of that part type, or null.
    SCRIPT_HIDDEN ScriptRuntime::Ref<UiStyleComplexSelector> Lookup(UiSelectorPartType type, const std::string& key);

    // Typed reads at an index; outside the array they raise IndexOutOfRangeException.
    float ReadFloat(int32_t index);
    Color ReadColor(int32_t index);
    // Enum, resource path, string and variable values share one array.
    ScriptRuntime::Ref<System::String> ReadString(int32_t index);
    ScriptRuntime::Ref<System::Object> ReadAssetReference(int32_t index);
    // The same reads answering whether the index was valid (the value left as it was otherwise).
    SCRIPT_HIDDEN bool TryReadFloat(int32_t index, float* value);
    SCRIPT_HIDDEN bool TryReadColor(int32_t index, Color* value);
    SCRIPT_HIDDEN bool TryReadString(int32_t index, ScriptRuntime::Ref<System::String>* value);
    SCRIPT_HIDDEN bool TryReadAssetReference(int32_t index, ScriptRuntime::Ref<System::Object>* value);

    SCRIPT_HIDDEN static constexpr const char* kWildcardKey = "*";

    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<UiStyleComplexSelector>> m_ComplexSelectors;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<UiStyleRule>> m_Rules;
    // The value arrays by value type: 1, 2, 4, and one for 3, 5, 6 and 7.
    SCRIPT_HIDDEN std::vector<float> m_Floats;
    SCRIPT_HIDDEN std::vector<Color> m_Colors;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<System::Object>> m_AssetReferences;
    SCRIPT_HIDDEN std::vector<std::string> m_Strings;

    using Table = std::unordered_map<std::string, ScriptRuntime::Ref<UiStyleComplexSelector>>;
    SCRIPT_HIDDEN Table m_ClassTable;
    SCRIPT_HIDDEN Table m_NameTable;
    SCRIPT_HIDDEN Table m_OtherTable;
};

class VisualElementStyleSheetSet : public System::Object
{
    SCRIPT_CLASS(VisualElementStyleSheetSet, System::Object)

public:
    void Add(ScriptRuntime::Ref<UiStyleSheet> styleSheet);
    bool Contains(ScriptRuntime::Ref<UiStyleSheet> styleSheet);
    int32_t get_count() { return m_Sheets ? m_Sheets->Count() : 0; }
    ScriptRuntime::Ref<UiStyleSheet> get_Item(int32_t index);

    SCRIPT_HIDDEN VisualElement* m_Element = nullptr; // the owner, which outlives its set
    // Made on the first add.
    ScriptRuntime::Ref<System::Collections::Generic::List<UiStyleSheet>> m_Sheets;
};
} // namespace QuarnEngine::UIElements
