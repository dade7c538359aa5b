// The rich-text tag parser: reads one tag from the code-point buffer into the fixed tag buffer and
// attribute records, and hands an accepted tag to ApplyTag (VLD_TagApplication.cpp). A tag it does not
// accept is left to be laid out as text.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <span>

namespace Veldtype
{
namespace VLD_TagParserDetail
{
// Position inside a tag: Name gathers an attribute name, Value reads what follows '=', and Between
// skips what trails a finished value until a space opens the next name.
enum class Phase : uint8_t
{
    Name,
    Value,
    Between,
};

// ParseTag checks no other bound before writing to m_tagBuffer, so the buffer needs at least this
// many units.
constexpr int32_t kTagBufferUnits = 128;
} // namespace VLD_TagParserDetail

using namespace VLD_TagParserDetail;

// `start` is the index just past the opening '<', as a '<' met here rejects the tag. With
// "size=50%>" at start 10, `end` becomes 18 and p is 8. `end` stays at `start` if no '>' is
// reached, but already points at '>' when ApplyTag refuses the tag, so go by the return value.
bool VLD_Text::ParseTag(std::span<const int32_t> codes, int32_t start, int32_t& end)
{
    end = start;
    m_tagAttributes[0] = VLD_TagAttribute{};
    // Only the name hashes are cleared here. The other fields of these records may still hold an
    // earlier tag's values until nextAttribute resets the record.
    for (int32_t k = 1; k < 5; ++k)
        m_tagAttributes[static_cast<size_t>(k)].nameHashCode = 0;
    int32_t a = 0;
    Phase phase = Phase::Name;
    VLD_TagValueKind kind = VLD_TagValueKind::None;
    // One unit serves the whole tag, not one per attribute; it stays Pixels unless a number is
    // ended by '%' or 'e'.
    VLD_TagUnit unit = VLD_TagUnit::Pixels;
    bool bareSpace = false;
    int32_t p = 0;
    const auto nextAttribute = [&] {
        // Running out of records raises the index error and leaves ParseTag by exception, not by a
        // false return.
        if (++a >= static_cast<int32_t>(m_tagAttributes.size()))
            ScriptRuntime::ThrowIndexOutOfRange();
        m_tagAttributes[static_cast<size_t>(a)] = VLD_TagAttribute{};
    };

    bool complete = false;
    for (int32_t i = start; i < static_cast<int32_t>(codes.size()); ++i)
    {
        const int32_t code = codes[static_cast<size_t>(i)];
        // This test comes before the one for '>', so a tag must close by the time 127 units are
        // copied. A zero or a second '<' also means the text was no tag.
        if (code == 0 || code == u'<' || p == kTagBufferUnits)
            return false;
        if (code == u'>')
        {
            end = i;
            // 127 units at most are copied, so the end mark fits.
            m_tagBuffer[static_cast<size_t>(p)] = 0;
            complete = true;
            break;
        }
        const char16_t c = static_cast<char16_t>(code);
        m_tagBuffer[static_cast<size_t>(p)] = c;
        VLD_TagAttribute& attribute = m_tagAttributes[static_cast<size_t>(a)];
        bool handled = false;
        if (phase == Phase::Value)
        {
            bool ends = false;
            switch (kind)
            {
            case VLD_TagValueKind::None:
                if (c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))
                {
                    kind = VLD_TagValueKind::Numeric;
                    attribute.valueType = static_cast<int32_t>(kind);
                    attribute.valueStartIndex = p;
                    attribute.valueLength = 1;
                }
                else if (c == u'#')
                {
                    kind = VLD_TagValueKind::HexColor;
                    attribute.valueType = static_cast<int32_t>(kind);
                    attribute.valueStartIndex = p;
                    attribute.valueLength = 1;
                }
                else if (c == u'"')
                {
                    kind = VLD_TagValueKind::Literal;
                    attribute.valueType = static_cast<int32_t>(kind);
                    // The value starts past the opening quote, and its length stays 0 until a unit
                    // follows, so "" gives an empty value.
                    attribute.valueStartIndex = p + 1;
                    attribute.valueLength = 0;
                }
                else
                {
                    kind = VLD_TagValueKind::Literal;
                    attribute.valueType = static_cast<int32_t>(kind);
                    attribute.valueStartIndex = p;
                    attribute.valueLength = 1;
                    attribute.valueHashCode = c;
                }
                break;
            case VLD_TagValueKind::Numeric:
                // Any other unit extends the number unchecked. For "50%" the length is 2 and the
                // unit Percent; for "2em" the 'e' ends the value and the 'm' is skipped in
                // Between.
                if (c == u' ' || c == u'p' || c == u'e' || c == u'%')
                {
                    ends = true;
                    if (c == u'%')
                        unit = VLD_TagUnit::Percent;
                    else if (c == u'e')
                    {
                        unit = VLD_TagUnit::Ems;
                        handled = true;
                    }
                }
                else
                    ++attribute.valueLength;
                break;
            case VLD_TagValueKind::Literal:
                // Spaces belong to a literal, quoted or not. Without a quote to end it, the value
                // runs on to '>'.
                if (c == u'"')
                    ends = true;
                else
                {
                    ++attribute.valueLength;
                    // The unsigned multiply lets the hash wrap without signed overflow. Unquoted
                    // "ab" gives 97, then (97 * 33) ^ 98 = 3299.
                    attribute.valueHashCode =
                        static_cast<int32_t>((static_cast<uint32_t>(attribute.valueHashCode) * 33u) ^ c);
                }
                break;
            case VLD_TagValueKind::HexColor:
                // The length counts the '#' too, so "#FF0000" has length 7.
                if (c == u' ')
                    ends = true;
                else
                    ++attribute.valueLength;
                break;
            }
            if (ends)
            {
                nextAttribute();
                phase = Phase::Between;
                kind = VLD_TagValueKind::None;
            }
        }
        ++p;
        if (handled)
            continue;
        if (c == u'=')
        {
            phase = Phase::Value;
            continue;
        }
        if (phase == Phase::Between)
        {
            // A space that has just ended a value also lands here in the same pass, so "a=5 b=6"
            // goes straight on to the name b.
            if (c == u' ')
                phase = Phase::Name;
        }
        else if (phase == Phase::Name)
        {
            if (c == u' ')
            {
                // One space may follow a name that has no value, as in "sprite index=1"; a second
                // one rejects the tag. This leaves prose such as "< b and c >" as text.
                if (bareSpace)
                    return false;
                bareSpace = true;
                nextAttribute();
            }
            else
            {
                VLD_TagAttribute& named = m_tagAttributes[static_cast<size_t>(a)];
                // From a start of 0, "b" hashes to 98 and "br" to 98 * 7 + 114 = 800. Case
                // matters, as units are hashed unchanged.
                named.nameHashCode = static_cast<int32_t>(static_cast<uint32_t>(named.nameHashCode) * 7u + c);
            }
        }
    }
    // The codes ran out before a '>' was found.
    if (!complete)
        return false;
    return ApplyTag(start, p, unit);
}
} // namespace Veldtype
