/*
 * Parses a whole text into rows of unquoted strings while the object is constructed. Rows and
 * fields are cut as views into the source text, and Unquote then makes a string of its own for
 * each field. Quotes play no part in the splitting: a tab or line break between quotes still
 * separates.
 */
#include "Game/Localization/TabSeparatedTable.h"

#include "Game/Localization/LocalizationService.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>
#include <string_view>

namespace Brenvik
{
namespace LanguageTableDetail
{
// A field's quotes: enclosing ones dropped, doubled ones halved; a lone quote stays as written.
Ref<System::String> Unquote(std::u16string_view field, bool& loneQuote)
{
    constexpr char16_t quote = TabSeparatedTable::kQuote;
    if (!field.empty() && field.front() == quote)
    {
        if (field.size() < 2)
        {
            // One quote cannot both open and close a field. The flag is only ever raised here, so
            // one bad field marks its whole row.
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
        // Writes the first quote of a pair and skips the second, so four quotes in a row give two.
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
    // The "<=" gives a text ending in a separator its last, empty row: "a\n" has size 2, the round
    // at start 2 still runs, and two rows result. A null or empty text makes one row of one empty
    // field.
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
        // Count() is read before the row is added, so it is the index the row is about to get.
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
} // namespace Brenvik
