#pragma once
// The class library's System.Char queries that script code calls. The runtime's char record is the
// primitive UTF-16 code unit (CorlibClasses.h), so these are C++ functions only, not registered methods.
// The category queries and case mappings read ICU's Unicode data (a surrogate unit has no letter case).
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
    // Zs, Zl and Zp: below U+0100 only space and no-break space.
    static constexpr bool IsSeparator(char16_t c)
    {
        return c == u' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
               c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }
    // Cc: C0 controls, delete and C1 controls.
    static constexpr bool IsControl(char16_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }
    // Lu, Ll, Lt, Lm and Lo.
    static bool IsLetter(char16_t c);
    static bool IsDigit(char16_t c);
    static bool IsLetterOrDigit(char16_t c);
    static bool IsLower(char16_t c);
    static bool IsUpper(char16_t c);
    // Pc, Pd, Ps, Pe, Pi, Pf and Po.
    static bool IsPunctuation(char16_t c);
    // Simple one-unit mappings; a unit without one stays.
    static char16_t ToUpper(char16_t c);
    static char16_t ToLower(char16_t c);
};
} // namespace System
