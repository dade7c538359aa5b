/*
 * Splits one line of text at its semicolons and turns the first six pieces into a filled record.
 * Parse checks the part count first, then converts the parts from left to right through KindNamed
 * and the invariant number readers, and creates the object last. A short line therefore answers
 * null, while a part that cannot be read raises.
 */
#include "Libraries/Plugins/Data/LineRecord.h"

#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OstrevanPlugins
{
namespace
{
constexpr std::array<std::pair<std::u16string_view, LineRecordKind>, 4> kKindNames = {{
    {u"None", LineRecordKind::None},
    {u"Point", LineRecordKind::Point},
    {u"Segment", LineRecordKind::Segment},
    {u"Area", LineRecordKind::Area},
}};
constexpr size_t kParts = 6;

// Folds only A to Z; other characters have to match exactly.
char16_t Lower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

LineRecordKind KindNamed(std::u16string_view name)
{
    for (const auto& [member, kind] : kKindNames)
    {
        // The lengths must agree before any letter is compared, which keeps both indexes in range.
        // "SEGMENT" finds Segment, while "Point " with a trailing space finds nothing and raises.
        bool same = member.size() == name.size();
        for (size_t i = 0; same && i < name.size(); ++i)
            same = Lower(member[i]) == Lower(name[i]);
        if (same)
            return kind;
    }
    std::u16string text(name);
    ScriptRuntime::RaiseNew<System::ArgumentException>("Requested value '" +
                                                       System::String::New(text)->ToUtf8() +
                                                       "' was not found in LineRecordKind.");
}
} // namespace

Ref<LineRecord> LineRecord::Parse(Ref<System::String> line)
{
    if (System::String::IsNullOrEmpty(line.Get()))
        return nullptr;
    const std::u16string_view text = line->View();
    std::vector<std::u16string_view> parts;
    // An empty piece still counts as a part: "a;;b" gives three, and a closing semicolon adds an
    // empty one at the end. The pieces are views into the text of line, not copies.
    for (size_t start = 0;;)
    {
        const size_t end = text.find(u';', start);
        parts.push_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    if (parts.size() < kParts)
        return nullptr;
    // Every part is read before the record exists, so a failure leaves nothing behind.
    const LineRecordKind kind = KindNamed(parts[0]);
    const int32_t intValue1 = Ostrevan::InvariantFormat::ParseIntText(parts[1]);
    const int32_t intValue2 = Ostrevan::InvariantFormat::ParseIntText(parts[2]);
    // "Point;1;2;0.5;1.5;2.5" puts 0.5 in floatValue3, 1.5 in floatValue2 and 2.5 in floatValue1.
    const float floatValue3 = Ostrevan::InvariantFormat::ParseFloatText(parts[3]);
    const float floatValue2 = Ostrevan::InvariantFormat::ParseFloatText(parts[4]);
    const float floatValue1 = Ostrevan::InvariantFormat::ParseFloatText(parts[5]);
    Ref<LineRecord> record = ScriptRuntime::New<LineRecord>();
    record->m_Kind = kind;
    record->m_IntValue1 = intValue1;
    record->m_IntValue2 = intValue2;
    record->m_FloatValue1 = floatValue1;
    record->m_FloatValue2 = floatValue2;
    record->m_FloatValue3 = floatValue3;
    return record;
}
} // namespace OstrevanPlugins
