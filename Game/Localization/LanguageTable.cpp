#include "Game/Localization/LanguageTable.h"

#include "Game/Localization/LocalizationService.h"
#include "ScriptAPI/Core/Debug.h"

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
LanguageTable::PointerDeviceCheck s_PointerDeviceCheck = &s_AlwaysPointer;

std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

// A field's quotes: enclosing ones dropped, doubled ones halved; a lone quote stays as written.
Ref<System::String> Unquote(std::u16string_view field, bool& loneQuote)
{
    constexpr char16_t quote = TabSeparatedTable::kQuote;
    if (!field.empty() && field.front() == quote)
    {
        if (field.size() < 2)
        {
            loneQuote = true;
            return System::String::New(field);
        }
        field = field.substr(1, field.size() - 2);
    }
    if (field.find(u"\"\"") == std::u16string_view::npos)
        return System::String::New(field);
    std::u16string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i)
    {
        out.push_back(field[i]);
        if (field[i] == quote && i + 1 < field.size() && field[i + 1] == quote)
            ++i;
    }
    return System::String::New(out);
}
} // namespace LanguageTableDetail

void TabSeparatedTable::Ctor()
{
    Object::Ctor();
    rows = ScriptRuntime::New<System::Collections::Generic::List<System::Array<System::String>>>();
}

void TabSeparatedTable::Ctor(Ref<System::String> text)
{
    Ctor();
    const std::u16string_view all = text ? text->View() : std::u16string_view();
    std::vector<std::u16string_view> fields;
    size_t start = 0;
    while (start <= all.size())
    {
        size_t end = all.find(kRowSeparator, start);
        const bool last = end == std::u16string_view::npos;
        if (last)
            end = all.size();
        std::u16string_view row = all.substr(start, end - start);
        if (!row.empty() && row.back() == kDroppedBeforeRowSeparator)
            row.remove_suffix(1);
        fields.clear();
        size_t from = 0;
        for (size_t tab = row.find(kFieldSeparator); tab != std::u16string_view::npos; tab = row.find(kFieldSeparator, from))
        {
            fields.push_back(row.substr(from, tab - from));
            from = tab + 1;
        }
        fields.push_back(row.substr(from));
        Ref<System::Array<System::String>> parsed = System::Array<System::String>::New(static_cast<int32_t>(fields.size()));
        bool loneQuote = false;
        for (size_t i = 0; i < fields.size(); ++i)
            (*parsed)[static_cast<int32_t>(i)] = LanguageTableDetail::Unquote(fields[i], loneQuote);
        if (loneQuote)
            loneQuoteRows.push_back(rows->Count());
        rows->Add(parsed);
        if (last)
            break;
        start = end + 1;
    }
}

int32_t TabSeparatedTable::get_RowCount()
{
    return rows->Count();
}

Ref<System::Array<System::String>> TabSeparatedTable::GetRow(int32_t index)
{
    if (index < 0 || index >= rows->Count())
        ScriptRuntime::ThrowIndexOutOfRange();
    return (*rows)[index];
}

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
    std::u16string candidate;
    candidate.reserve(prefix.size() + rest.size());
    candidate.append(prefix).append(rest);
    bool changed = false;
    for (char16_t& unit : candidate)
    {
        const char16_t lower = ScriptRuntime::ToLowerInvariant(unit);
        changed = changed || lower != unit;
        unit = lower;
    }
    Ref<System::String> key = whole && !changed && prefix.empty() ? whole : System::String::New(candidate);
    Ref<System::String> text;
    return entries->TryGetValue(key, ScriptRuntime::Out(text)) ? text : Ref<System::String>();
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
    const std::u16string_view rest = whole.starts_with(keyPrefix) ? whole.substr(keyPrefix.size()) : whole;
    Ref<System::String> text;
    if (!LanguageTableDetail::s_PointerDeviceCheck())
        text = Find(SCRIPT_STR(LocalizationService::kNoPointerKeyPrefix)->View(), rest, nullptr);
    if (text.IsNull())
        text = Find(SCRIPT_STR(LocalizationService::kPlatformKeyPrefix)->View(), rest, nullptr);
    if (text.IsNull())
        text = Find(std::u16string_view(), whole, key);
    if (!text.IsNull())
        return text;
    QuarnEngine::Debug::LogError(System::String::FromUtf8("Language table " + LanguageTableDetail::Utf8(m_Name) +
                                                          ": no text for the key \"" + key->ToUtf8() + "\"."));
    return System::String::Concat(SCRIPT_STR(LocalizationService::kMissingTextMarker).Get(), key.Get());
}

void LanguageTable::Clear()
{
    entries->Clear();
}
} // namespace Brenvik
