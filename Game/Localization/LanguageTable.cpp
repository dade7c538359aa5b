/*
 * Holds the texts of one language by key and finds the text for a key. Load splits a text into
 * rows and passes the first two fields of a row to AddEntry, which stores keys trimmed and in
 * lower case; Find lower-cases what it looks up so that both sides meet. Translate tries the
 * variants of a key ahead of the key itself, and skips a kind of variant that ResolveVariants
 * found no key for. The pointer check is one function shared by the tables.
 */
#include "Game/Localization/LanguageTable.h"

#include "Game/Localization/LocalizationService.h"
#include "Game/Localization/TabSeparatedTable.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Brenvik
{
namespace LanguageTableDetail
{
bool s_AlwaysPointer()
{
    return true;
}

// Until a check is set, devices count as having a pointer, so no-pointer variants stay unused.
LanguageTable::PointerDeviceCheck s_PointerDeviceCheck = &s_AlwaysPointer;

std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace LanguageTableDetail

// Passing null brings the default back, so Translate can call the check without testing it.
void LanguageTable::SetPointerDeviceCheck(PointerDeviceCheck check)
{
    LanguageTableDetail::s_PointerDeviceCheck = check ? check : &LanguageTableDetail::s_AlwaysPointer;
}

void LanguageTable::Ctor(Ref<LocalizationService> owner_, Ref<System::String> name, Ref<System::String> cultureName)
{
    Object::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, System::String>>();
    owner = owner_;
    m_Name = name;
    m_Culture = cultureName;
}

// Adds to what the table holds: a key that is already there keeps its text and logs an error. Call
// Clear first when the new texts are to win.
void LanguageTable::Load(Ref<System::String> text)
{
    Ref<TabSeparatedTable> table = ScriptRuntime::New<TabSeparatedTable>(text);
    for (int32_t row : table->loneQuoteRows)
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "Language table " + LanguageTableDetail::Utf8(m_Name) + ": row " + std::to_string(row + 1) +
            " holds a field that is a lone quote; it is kept as written."));
    for (int32_t i = 0; i < table->get_RowCount(); ++i)
    {
        Ref<System::Array<System::String>> fields = table->GetRow(i);
        // A row needs a key and a text; a shorter one is passed over without a message, and fields
        // after the second are not read.
        if (fields->Length() >= 2)
            AddEntry((*fields)[0], (*fields)[1]);
    }
}

void LanguageTable::AddEntry(Ref<System::String> key, Ref<System::String> text)
{
    if (key.IsNull())
        return;
    Ref<System::String> trimmed = key->Trim();
    if (trimmed->GetLength() == 0)
        return;
    // " Menu_Play " and "menu_play" are the same key, so a file that lists both keeps the first
    // text.
    Ref<System::String> normalised = trimmed->ToLower();
    if (entries->ContainsKey(normalised))
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("Language table " + LanguageTableDetail::Utf8(m_Name) +
                                                              ": the key \"" + normalised->ToUtf8() +
                                                              "\" is listed twice; the first text is kept."));
        return;
    }
    entries->Add(normalised, text);
    if (trimmed->GetLength() != key->GetLength())
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8("Language table " + LanguageTableDetail::Utf8(m_Name) +
                                                                ": the key \"" + key->ToUtf8() +
                                                                "\" has white space around it; it is trimmed."));
}

Ref<System::String> LanguageTable::Find(std::u16string_view prefix, std::u16string_view rest, const Ref<System::String>& whole)
{
    // One new string a candidate at most: none when the whole key is its own lower-cased candidate.
    // An ASCII unit is its own lower case unless a capital (the invariant mapping's ASCII rule), told
    // without the call a unit.
    const auto isLower = [](char16_t unit) {
        return unit < 0x80 ? !(unit >= u'A' && unit <= u'Z') : ScriptRuntime::ToLowerInvariant(unit) == unit;
    };
    Ref<System::String> key;
    if (whole && prefix.empty() && std::all_of(rest.begin(), rest.end(), isLower))
        key = whole;
    else
    {
        std::u16string candidate;
        candidate.reserve(prefix.size() + rest.size());
        candidate.append(prefix).append(rest);
        for (char16_t& unit : candidate)
            unit = ScriptRuntime::ToLowerInvariant(unit);
        key = System::String::New(candidate);
    }
    Ref<System::String> text;
    // Null means no entry. An entry with an empty text is found, and Translate returns that empty
    // text.
    return entries->TryGetValue(key, ScriptRuntime::Out(text)) ? text : Ref<System::String>();
}

void LanguageTable::ResolveVariants()
{
    // The scan below visits the entries one by one, so its flags stand while the dictionary object
    // and its version are the same. Both are compared, as another dictionary put into entries
    // could have an equal version.
    if (m_ResolvedEntries.Get() == entries.Get() && m_ResolvedVersion == entries->Version())
        return;
    m_ResolvedEntries = entries;
    m_ResolvedVersion = entries->Version();
    const std::u16string_view noPointer = SCRIPT_STR(LocalizationService::kNoPointerKeyPrefix)->View();
    const std::u16string_view platform = SCRIPT_STR(LocalizationService::kPlatformKeyPrefix)->View();
    m_HasNoPointerVariants = m_HasPlatformVariants = false;
    for (const auto& entry : *entries)
    {
        const std::u16string_view key = entry.get_Key()->View();
        m_HasNoPointerVariants = m_HasNoPointerVariants || key.starts_with(noPointer);
        m_HasPlatformVariants = m_HasPlatformVariants || key.starts_with(platform);
    }
}

Ref<System::String> LanguageTable::Translate(Ref<System::String> key)
{
    if (System::String::IsNullOrEmpty(key.Get()))
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("Language table " + LanguageTableDetail::Utf8(m_Name) +
                                                              ": asked for the text of an empty key."));
        return System::String::Empty();
    }
    // A key without the prefix is looked up as it is, and its variants by the whole key.
    const std::u16string_view whole = key->View();
    const std::u16string_view keyPrefix = SCRIPT_STR(LocalizationService::kKeyPrefix)->View();
    // A variant key has its own prefix in place of the usual one: with the usual prefix P, the key
    // "Pname" is searched as the variant prefix and "name", and last as "Pname" itself.
    const std::u16string_view rest = whole.starts_with(keyPrefix) ? whole.substr(keyPrefix.size()) : whole;
    // A variant no key carries is not looked up.
    ResolveVariants();
    Ref<System::String> text;
    // The flag comes first, so the pointer check is not called for a table without such variants.
    // A no-pointer text wins over a platform one, and that one over the plain key.
    if (m_HasNoPointerVariants && !LanguageTableDetail::s_PointerDeviceCheck())
        text = Find(SCRIPT_STR(LocalizationService::kNoPointerKeyPrefix)->View(), rest, nullptr);
    if (text.IsNull() && m_HasPlatformVariants)
        text = Find(SCRIPT_STR(LocalizationService::kPlatformKeyPrefix)->View(), rest, nullptr);
    if (text.IsNull())
        text = Find(std::u16string_view(), whole, key);
    if (!text.IsNull())
        return text;
    QuarnEngine::Debug::LogError(System::String::FromUtf8("Language table " + LanguageTableDetail::Utf8(m_Name) +
                                                          ": no text for the key \"" + key->ToUtf8() + "\"."));
    // The key stays in the result, so a missing text can be recognised and traced where it is
    // shown.
    return System::String::Concat(SCRIPT_STR(LocalizationService::kMissingTextMarker).Get(), key.Get());
}

void LanguageTable::Clear()
{
    entries->Clear();
}
} // namespace Brenvik
