// String's comparisons, searches and the operations that make new texts from one.
#include "StandIns/ScriptRuntime/String.h"

#include "StandIns/ScriptRuntime/Exception.h"

#include <locale.h>
#include <string>
#include <vector>
#include <wctype.h>

namespace ScriptRuntime
{
namespace
{
// glibc's C.UTF-8 locale carries Unicode's simple case mappings; without it only ASCII maps.
locale_t CaseLocale()
{
    // Created once on first use and kept for the life of the process. A failed newlocale leaves
    // null here, which MapUnit checks for.
    static const locale_t s_Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return s_Locale;
}

bool IsSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Maps one unit to one unit, so a text never changes length. ASCII is shifted by arithmetic and
// needs no locale: for upper case, 'a' (0x61) plus -32 gives 'A' (0x41), and units outside the 26
// letters stay as they are.
template <class Map> char16_t MapUnit(char16_t unit, Map map, char16_t asciiFirst, int32_t asciiShift)
{
    if (unit < 0x80)
        return unit >= asciiFirst && unit < asciiFirst + 26 ? static_cast<char16_t>(unit + asciiShift) : unit;
    locale_t locale = CaseLocale();
    // Half of a surrogate pair is no character by itself, so it passes through unchanged;
    // characters above U+FFFF therefore have no case mapping here.
    if (IsSurrogate(unit) || locale == static_cast<locale_t>(nullptr))
        return unit;
    const wint_t mapped = map(static_cast<wint_t>(unit), locale);
    // A result that does not fit in one unit, or that lands in the surrogate range, is dropped in
    // favour of the original unit.
    return mapped <= 0xFFFF && !IsSurrogate(static_cast<char16_t>(mapped)) ? static_cast<char16_t>(mapped) : unit;
}
} // namespace

bool IsWhiteSpace(char16_t unit)
{
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

char16_t ToUpperInvariant(char16_t unit)
{
    return MapUnit(unit, &towupper_l, u'a', 'A' - 'a');
}

char16_t ToLowerInvariant(char16_t unit)
{
    return MapUnit(unit, &towlower_l, u'A', 'a' - 'A');
}
} // namespace ScriptRuntime

namespace System
{
namespace
{
using ScriptRuntime::Ref;

// Reduces the six comparison kinds to one question. Culture, invariant and ordinal kinds end up in
// the same unit-by-unit comparison, so no culture's sorting rules apply.
bool IgnoresCase(StringComparison comparison)
{
    switch (comparison)
    {
    case StringComparison::CurrentCulture:
    case StringComparison::InvariantCulture:
    case StringComparison::Ordinal:
        return false;
    case StringComparison::CurrentCultureIgnoreCase:
    case StringComparison::InvariantCultureIgnoreCase:
    case StringComparison::OrdinalIgnoreCase:
        return true;
    }
    // Reached when a number outside the enum was cast to StringComparison; the switch has no
    // default, so such a value falls through to here.
    ScriptRuntime::ThrowArgument("The string comparison type passed in is currently not supported.", "comparisonType");
}

// Compares two runs of units, ignoring case through the invariant upper case.
int32_t CompareUnits(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    // The shared length is compared first and the sizes decide only when it matches: "ab" against
    // "abc" gives -1. Order follows unit values, so "B" (0x42) sorts before "a" (0x61) with case,
    // but after it when case is ignored, since then 0x42 meets 0x41.
    const size_t length = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < length; ++i)
    {
        char16_t x = a[i];
        char16_t y = b[i];
        if (ignoreCase)
        {
            x = ScriptRuntime::ToUpperInvariant(x);
            y = ScriptRuntime::ToUpperInvariant(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Turns a pointer argument into a reference, raising ArgumentNullException with the caller's
// parameter name when it is null.
const String& Required(const String* text, const char* name)
{
    if (text == nullptr)
        ScriptRuntime::ThrowArgumentNull(name);
    return *text;
}

bool InSet(char16_t unit, const Array<char16_t>* set)
{
    // A null or empty set stands for white space. Both the trims and Split rely on this, so a
    // Split without separators cuts at white space.
    if (set == nullptr || set->Length() == 0)
        return ScriptRuntime::IsWhiteSpace(unit);
    for (char16_t member : *set)
        if (member == unit)
            return true;
    return false;
}

Ref<String> TrimView(const String& text, const Array<char16_t>* trimChars, bool start, bool end)
{
    std::u16string_view view = text.View();
    size_t first = 0;
    size_t last = view.size();
    // The first < last bound ends the scan on a text made up wholly of trimmed units. For three
    // spaces, first reaches 3, the second loop does not run, and the result is the empty piece at
    // 3.
    while (start && first < last && InSet(view[first], trimChars))
        ++first;
    while (end && last > first && InSet(view[last - 1], trimChars))
        --last;
    // Nothing was cut, so the same string object is returned without an allocation. The const_cast
    // is needed because the callers are const while Ref holds a mutable pointer.
    if (first == 0 && last == view.size())
        return Ref<String>(const_cast<String*>(&text));
    return String::New(view.substr(first, last - first));
}

Ref<String> Mapped(const String& text, char16_t (*map)(char16_t))
{
    // Works on a copy, so the source text keeps its units.
    std::u16string units(text.View());
    for (char16_t& unit : units)
        unit = map(unit);
    return String::New(units);
}
} // namespace

bool String::Equals(const String* a, const String* b, StringComparison comparison)
{
    // Evaluated before the shortcuts below, so an unsupported comparison value raises even when
    // both arguments are the same object or null.
    const bool ignoreCase = IgnoresCase(comparison);
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    // Case mapping keeps the number of units, so texts of different lengths cannot be equal and
    // the unit loop is skipped for them.
    return a->m_Length == b->m_Length && CompareUnits(a->View(), b->View(), ignoreCase) == 0;
}

int32_t String::Compare(const String* a, const String* b, StringComparison comparison)
{
    const bool ignoreCase = IgnoresCase(comparison);
    if (a == b)
        return 0;
    // Null sorts before every text, the empty one included; two nulls were already found equal
    // above.
    if (a == nullptr || b == nullptr)
        return a == nullptr ? -1 : 1;
    return CompareUnits(a->View(), b->View(), ignoreCase);
}

int32_t String::Compare(const String* a, const String* b, bool ignoreCase)
{
    return Compare(a, b, ignoreCase ? StringComparison::CurrentCultureIgnoreCase : StringComparison::CurrentCulture);
}

bool String::StartsWith(const String* value, StringComparison comparison) const
{
    const String& prefix = Required(value, "value");
    const bool ignoreCase = IgnoresCase(comparison);
    // The length test must come first: it keeps the cut within this text, and a longer prefix is
    // simply no match. An empty prefix matches every text.
    return prefix.m_Length <= m_Length &&
           CompareUnits(View().substr(0, static_cast<size_t>(prefix.m_Length)), prefix.View(), ignoreCase) == 0;
}

bool String::EndsWith(const String* value, StringComparison comparison) const
{
    const String& suffix = Required(value, "value");
    const bool ignoreCase = IgnoresCase(comparison);
    // Checking the length first keeps the subtraction from going negative before it is cast to
    // size_t, where it would become a huge start position.
    return suffix.m_Length <= m_Length &&
           CompareUnits(View().substr(static_cast<size_t>(m_Length - suffix.m_Length)), suffix.View(), ignoreCase) == 0;
}

int32_t String::IndexOf(const String* value) const
{
    // An empty value is found at index 0, even in an empty text.
    const size_t found = View().find(Required(value, "value").View());
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t String::LastIndexOf(char16_t unit) const
{
    const size_t found = View().rfind(unit);
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t String::LastIndexOf(const String* value) const
{
    const String& sought = Required(value, "value");
    // For "abc" this answers 2, where rfind would give 3, one past the last unit.
    if (sought.m_Length == 0) // the class library's answer for the empty text: the last index
        return m_Length > 0 ? m_Length - 1 : 0;
    const size_t found = View().rfind(sought.View());
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

Ref<String> String::Trim(const Array<char16_t>* trimChars) const
{
    return TrimView(*this, trimChars, true, true);
}

Ref<String> String::TrimStart(const Array<char16_t>* trimChars) const
{
    return TrimView(*this, trimChars, true, false);
}

Ref<String> String::TrimEnd(const Array<char16_t>* trimChars) const
{
    return TrimView(*this, trimChars, false, true);
}

Ref<Array<String>> String::Split(const Array<char16_t>* separators, StringSplitOptions options) const
{
    const bool dropEmpty = options == StringSplitOptions::RemoveEmptyEntries;
    if (!dropEmpty && options != StringSplitOptions::None)
        ScriptRuntime::ThrowArgument("Illegal enum value.", "options");
    // Pieces are views into this string's units, so the strings are made only after the count, and
    // with it the array size, is known.
    std::vector<std::u16string_view> pieces;
    std::u16string_view view = View();
    size_t start = 0;
    // Runs one step past the last unit so that the end of the text closes the final piece. "a,,b"
    // split at ',' gives "a", "" and "b", or just "a" and "b" when empty entries are removed. An
    // empty text gives one empty piece, or none with removal.
    for (size_t i = 0; i <= view.size(); ++i)
        if (i == view.size() || InSet(view[i], separators))
        {
            if (!dropEmpty || i > start)
                pieces.push_back(view.substr(start, i - start));
            start = i + 1;
        }
    Ref<Array<String>> result = Array<String>::New(static_cast<int32_t>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i)
        result.Get()->Data()[i] = String::New(pieces[i]);
    return result;
}

Ref<String> String::Replace(const String* oldValue, const String* newValue) const
{
    const String& old = Required(oldValue, "oldValue");
    if (old.m_Length == 0)
        ScriptRuntime::ThrowArgument("String cannot be of zero length.", "oldValue");
    // A null replacement deletes the matches.
    const std::u16string_view replacement = newValue != nullptr ? newValue->View() : std::u16string_view();
    std::u16string_view view = View();
    std::u16string result;
    size_t from = 0;
    for (size_t found = view.find(old.View()); found != std::u16string_view::npos;
         found = view.find(old.View(), from))
    {
        result.append(view.substr(from, found - from));
        result.append(replacement);
        // Searching resumes in the source text after the match, so inserted text is never searched
        // and matches do not overlap. Replacing "aa" with "b" in "aaa" finds index 0, moves to 2,
        // then adds the remaining "a" for "ba".
        from = found + static_cast<size_t>(old.m_Length);
    }
    // The old value has at least one unit, so a match always moves from above 0. Zero thus means
    // no match, and this same string is returned.
    if (from == 0)
        return Ref<String>(const_cast<String*>(this));
    result.append(view.substr(from));
    return String::New(result);
}

Ref<String> String::Replace(char16_t oldUnit, char16_t newUnit) const
{
    std::u16string units(View());
    for (char16_t& unit : units)
        if (unit == oldUnit)
            unit = newUnit;
    // Goes through String::New even if no unit matched, unlike the text overload, which returns
    // its own object in that case.
    return String::New(units);
}

Ref<String> String::Join(const String* separator, const Array<String>* values)
{
    if (values == nullptr)
        ScriptRuntime::ThrowArgumentNull("value");
    std::u16string result;
    for (int32_t i = 0; i < values->Length(); ++i)
    {
        // The separator depends on position, not on content, so a null element still takes its
        // place: "a", null, "b" joined with "," gives "a,,b". A null separator adds nothing.
        if (i > 0 && separator != nullptr)
            result.append(separator->View());
        if (const String* value = values->Data()[i].Get())
            result.append(value->View());
    }
    return String::New(result);
}

Ref<String> String::ToLowerInvariant() const
{
    return Mapped(*this, &ScriptRuntime::ToLowerInvariant);
}

Ref<String> String::ToUpperInvariant() const
{
    return Mapped(*this, &ScriptRuntime::ToUpperInvariant);
}
} // namespace System
