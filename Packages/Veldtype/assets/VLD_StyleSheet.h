#pragma once
// A style: a named pair of rich-text fragments a style tag and its closing tag expand into, with their
// UTF-16 units as codes (no tag parsed here). The style sheet holds a project's styles and finds them
// by the simple hash of their name; one sheet is active per process: the settings' default sheet, or
// else one loaded from the resources, its lookup built on that first use and again only through
// RefreshStyles (so a renamed style resolves after it). Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>
#include <unordered_map>

namespace Veldtype
{
class SCRIPT_ATTR(Serializable) VLD_Style final : public System::Object
{
    SCRIPT_CLASS(VLD_Style, System::Object)

public:
    void Ctor();

    ScriptRuntime::Ref<System::String> get_name() { return m_name; }
    void set_name(ScriptRuntime::Ref<System::String> value);
    int32_t get_hashCode() { return m_hashCode; }
    void set_hashCode(int32_t value) { m_hashCode = value; }
    ScriptRuntime::Ref<System::String> get_openingDefinition() { return m_openingDefinition; }
    ScriptRuntime::Ref<System::String> get_closingDefinition() { return m_closingDefinition; }
    ScriptRuntime::Ref<System::Array<int32_t>> get_openingCodes() { return m_openingCodes; }
    ScriptRuntime::Ref<System::Array<int32_t>> get_closingCodes() { return m_closingCodes; }
    // The name's hash and both definitions' codes.
    void RefreshStyle();

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_name;
    SCRIPT_ATTR(SerializeField) int32_t m_hashCode = 0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_openingDefinition;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_closingDefinition;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Array<int32_t>> m_openingCodes;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Array<int32_t>> m_closingCodes;
};

class VLD_StyleSheet final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(VLD_StyleSheet, QuarnEngine::ScriptableObject)

public:
    void Ctor();

    // Null while no sheet exists (tried again on the next read).
    static ScriptRuntime::Ref<VLD_StyleSheet> get_instance();
    static ScriptRuntime::Ref<VLD_StyleSheet> LoadDefaultStyleSheet() { return get_instance(); }
    static ScriptRuntime::Ref<VLD_Style> GetStyle(int32_t hashCode);
    static void RefreshStyles();
    // Forgets the active sheet, so the next read looks again; for tests.
    SCRIPT_HIDDEN static void ResetInstance() { s_instance = nullptr; }

    ScriptRuntime::Ref<VLD_Style> GetStyleFromSheet(int32_t hashCode);
    // The style under the old hash moves to the new one; nothing when the old one is absent.
    void UpdateStyleLookupKey(int32_t oldHashCode, int32_t newHashCode);
    // The first style of a name hash wins.
    void BuildStyleLookup();

    ScriptRuntime::Ref<System::Collections::Generic::List<VLD_Style>> get_styles() { return m_styleList; }

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<VLD_Style>> m_styleList;

private:
    SCRIPT_HIDDEN std::unordered_map<int32_t, ScriptRuntime::Ref<VLD_Style>> m_styleLookup;
    static inline ScriptRuntime::Ref<VLD_StyleSheet> s_instance;
};
} // namespace Veldtype
