#pragma once
// The class library's System.Char queries that script code calls. The runtime's char record is the
// primitive UTF-16 code unit (CorlibClasses.h), so these are C++ functions only, not registered methods.
namespace System
{
struct Char
{
    // Unicode White_Space: the separator categories (space, line, paragraph), tab to carriage return,
    // next line (U+0085) and no-break space, as char.IsWhiteSpace answers.
    static constexpr bool IsWhiteSpace(char16_t c)
    {
        if (c == u' ' || (c >= u'\t' && c <= u'\r'))
            return true;
        if (c < 0x85)
            return false;
        return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
               c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }
};
} // namespace System
