#pragma once
// TabSeparatedTable: a text split into rows at "\n" (a "\r" before it dropped) and rows into fields at
// every tab, each field unquoted ("x" loses its enclosing quotes, "" becomes "). LanguageTable: one
// language's key-to-text map filled from such a text, answering lookups with the per-device key variants
// its owner's prefixes define. Plain objects, kept by the localization service. Main thread.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;
class LocalizationService;

class LanguageTable final : public System::Object
{
    SCRIPT_CLASS(LanguageTable, System::Object)

public:
    void Ctor(Ref<LocalizationService> owner_, Ref<System::String> name, Ref<System::String> cultureName);
    Ref<System::String> get_Name() { return m_Name; }
    Ref<System::String> get_Culture() { return m_Culture; }
    Ref<System::Collections::Generic::Dictionary<System::String, System::String>> get_Entries() { return entries; }

    // Every row of two fields or more, in order, through AddEntry; one warning a row with a lone quote.
    void Load(Ref<System::String> text);
    // A trimmed, lower-cased key; an empty one adds nothing, a second one logs an error and keeps the
    // first text, a trimmed one logs a warning.
    void AddEntry(Ref<System::String> key, Ref<System::String> text);
    // The no-pointer variant (only without a pointer device), the platform variant, the key itself; a
    // missing key logs an error and gives the missing-text marker followed by the key.
    Ref<System::String> Translate(Ref<System::String> key);
    void Clear();

    // Whether the device has touch or a mouse; the game module installs the input layer's check.
    using PointerDeviceCheck = bool (*)();
    SCRIPT_HIDDEN static void SetPointerDeviceCheck(PointerDeviceCheck check);

    Ref<System::Collections::Generic::Dictionary<System::String, System::String>> entries;
    Ref<LocalizationService> owner;

private:
    // The text of the lower-cased prefix + rest; whole, when given, is that key as the caller holds it.
    SCRIPT_HIDDEN Ref<System::String> Find(std::u16string_view prefix, std::u16string_view rest, const Ref<System::String>& whole);
    // Which device variants the keys carry, found again when the entries changed since.
    SCRIPT_HIDDEN void ResolveVariants();

    Ref<System::String> m_Name;
    Ref<System::String> m_Culture;
    Ref<System::Collections::Generic::Dictionary<System::String, System::String>> m_ResolvedEntries;
    int32_t m_ResolvedVersion = 0;
    bool m_HasNoPointerVariants = false;
    bool m_HasPlatformVariants = false;
};
} // namespace Brenvik
