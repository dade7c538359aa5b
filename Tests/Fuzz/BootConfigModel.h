#pragma once
// A plain reading of the boot configuration's rules, written apart from BootConfig so the fuzz
// targets can compare the two: "key=value" lines, then command-line options that replace what the
// file said for their key; and the conversions of a value text to the parameter types.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace BootConfigModel
{
struct Key
{
    std::string name; // as first written
    std::vector<std::string> values;
};

inline char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

class Config
{
public:
    std::vector<Key> keys;

    Key& FindOrAdd(const std::string& name)
    {
        for (Key& key : keys)
            if (SameName(key.name, name))
                return key;
        keys.push_back(Key{name, {}});
        return keys.back();
    }
    const Key* Find(const std::string& name) const
    {
        for (const Key& key : keys)
            if (SameName(key.name, name))
                return &key;
        return nullptr;
    }

    void ReadText(const std::string& text)
    {
        auto lineEnd = [](char c) { return c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
        auto spaceOrTab = [](char c) { return c == ' ' || c == '\t'; };
        auto trimEnd = [&](std::string s) {
            while (!s.empty() && spaceOrTab(s.back()))
                s.pop_back();
            return s;
        };
        size_t i = 0;
        while (true)
        {
            while (i < text.size() && (spaceOrTab(text[i]) || lineEnd(text[i])))
                ++i;
            if (i == text.size())
                return;
            const size_t keyBegin = i;
            while (i < text.size() && text[i] != '=' && !lineEnd(text[i]))
                ++i;
            Key& key = FindOrAdd(trimEnd(text.substr(keyBegin, i - keyBegin)));
            if (i < text.size() && text[i] == '=')
            {
                ++i;
                while (i < text.size() && spaceOrTab(text[i]))
                    ++i;
                const size_t valueBegin = i;
                while (i < text.size() && !lineEnd(text[i]))
                    ++i;
                key.values.push_back(trimEnd(text.substr(valueBegin, i - valueBegin)));
            }
        }
    }

    void AddArguments(const std::vector<std::string>& arguments)
    {
        std::string current;
        for (const std::string& argument : arguments)
        {
            const bool option = argument.size() >= 2 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
            if (option)
            {
                current = argument.substr(1);
                FindOrAdd(current).values.clear();
            }
            else
                FindOrAdd(current).values.push_back(argument);
        }
    }
};

// Parameter conversions. nullopt stands for "the default".
inline std::optional<bool> ToBool(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return true;
    const std::string word(text);
    for (const char* yes : {"true", "yes", "1", "on"})
        if (SameName(word, yes))
            return true;
    for (const char* no : {"false", "no", "0", "off"})
        if (SameName(word, no))
            return false;
    return std::nullopt;
}

// strtoll reads what "%d" reads (blanks, one sign, decimal digits); values outside the type are
// refused rather than wrapped.
inline std::optional<int32_t> ToInt32(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// "%u" negates in unsigned arithmetic: "-1" is 4294967295; a magnitude beyond 32 bits is refused.
inline std::optional<uint32_t> ToUInt32(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!(*p >= '0' && *p <= '9'))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long magnitude = strtoull(p, &end, 10);
    if (errno == ERANGE || magnitude > UINT32_MAX)
        return std::nullopt;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}
} // namespace BootConfigModel
