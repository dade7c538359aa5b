/*
 * Fetches a cell by column name and converts its text, with the return value telling whether a
 * value was read. The float and double readers share ReadFloating, which tidies the text and
 * parses it in double precision. No state is kept between calls.
 */
#include "Libraries/Plugins/Data/TableRowReader.h"

#include <array>
#include <string>
#include <string_view>

namespace OstrevanPlugins
{
namespace
{
// Compared exactly, so a cell such as "Yes" or "tRUE" reads false.
constexpr std::array<std::u16string_view, 5> kTrueTexts = {u"1", u"true", u"True", u"TRUE", u"yes"};
} // namespace

bool TableRowReader::TryGetText(Ref<CsvRow> row, Ref<System::String> name, Ref<System::String>& value)
{
    value = Cell(row, name);
    return static_cast<bool>(value);
}

bool TableRowReader::TryGetInt(Ref<CsvRow> row, Ref<System::String> name, int32_t& value)
{
    value = 0;
    const Ref<System::String> text = Cell(row, name);
    int64_t parsed = 0;
    // Parsing in 64 bits first lets the range test refuse 3000000000 instead of wrapping it. The
    // null test has to come first because the others read the text.
    if (!text || !Ostrevan::ParseInvariantInt64(text->View(), parsed) || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool TableRowReader::TryGetBool(Ref<CsvRow> row, Ref<System::String> name, bool& value)
{
    const Ref<System::String> text = Cell(row, name);
    value = false;
    if (text)
        for (std::u16string_view trueText : kTrueTexts)
            value = value || text->View() == trueText;
    return true;
}

bool TableRowReader::ReadFloating(const Ref<System::String>& text, double& value)
{
    value = 0;
    if (!text)
        return false;
    std::u16string cell(text->View());
    double factor = 1;
    if (!cell.empty() && cell.back() == u'%')
    {
        cell.pop_back();
        factor = 0.01;
    }
    // "12,5%" has lost its sign by now, becomes "12.5" and yields 0.125. "1,234.5" becomes
    // "1.234.5", which is no number and is refused.
    for (char16_t& unit : cell)
        if (unit == u',')
            unit = u'.';
    double parsed = 0;
    if (!Ostrevan::ParseInvariantDouble(cell, Ostrevan::NumberGroups::Refused, parsed))
        return false;
    value = parsed * factor;
    return true;
}

bool TableRowReader::TryGetFloat(Ref<CsvRow> row, Ref<System::String> name, float& value)
{
    double parsed = 0;
    const bool read = ReadFloating(Cell(row, name), parsed);
    // After a failed read parsed is 0, so value is 0 as well.
    value = static_cast<float>(parsed);
    return read;
}

bool TableRowReader::TryGetDouble(Ref<CsvRow> row, Ref<System::String> name, double& value)
{
    return ReadFloating(Cell(row, name), value);
}

bool TableRowReader::TryGetDoubleOr(Ref<CsvRow> row, Ref<System::String> name, double& value, double defaultValue)
{
    const Ref<System::Collections::Generic::List<System::String>> header = row ? row->get_HeaderRecord() : nullptr;
    bool present = false;
    if (header && name)
        for (int32_t i = 0; i < header->Count() && !present; ++i)
            present = System::String::Equals((*header)[i].Get(), name.Get());
    // Only a missing column gives the default. A column that exists but holds an unreadable cell
    // goes on to TryGetDouble, which leaves 0 in value and answers false.
    if (!present)
    {
        value = defaultValue;
        return false;
    }
    return TryGetDouble(row, name, value);
}
} // namespace OstrevanPlugins
