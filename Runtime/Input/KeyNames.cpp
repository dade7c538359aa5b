/*
 * Builds one table that maps key codes to names and back, and answers look-ups from it.
 * BuildKeyNameMap stores what NameOfCode gives for each code, then sorts the codes that have a
 * name so that StringToKey can binary-search them. KeyToString indexes the table directly, and
 * GetJoystickButtonKey computes its result from a cached base code. While s_Table is null, before
 * the build and after the clean-up, these look-ups answer 0 or an empty string.
 */
#include "Runtime/Input/KeyNames.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace KeyNamesCpp
{
struct NamedKey
{
    int16_t code;
    const char* name;
};

// The names that follow no rule.
constexpr NamedKey kNamedKeys[] = {
    {8, "backspace"},      {9, "tab"},          {12, "clear"},        {13, "return"},       {19, "pause"},
    {27, "escape"},        {32, "space"},       {127, "delete"},      {271, "enter"},       {272, "equals"},
    {273, "up"},           {274, "down"},       {275, "right"},       {276, "left"},        {277, "insert"},
    {278, "home"},         {279, "end"},        {280, "page up"},     {281, "page down"},   {300, "numlock"},
    {301, "caps lock"},    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"}, {305, "right ctrl"},
    {306, "left ctrl"},    {307, "right alt"},  {308, "left alt"},    {309, "right cmd"},   {310, "left cmd"},
    {311, "left super"},   {312, "right super"}, {313, "alt gr"},     {314, "compose"},     {315, "help"},
    {316, "print screen"}, {317, "sys req"},    {318, "break"},       {319, "menu"},        {320, "power"},
    {321, "euro"},         {322, "undo"},
};
// Indexed by code minus 266, so the order must follow the codes: 268 gives "[*]".
constexpr const char* kKeypadSymbols[] = {"[.]", "[/]", "[*]", "[-]", "[+]"};

struct KeyNameTable
{
    explicit KeyNameTable(MemLabelId label) : names(label), byName(label) {}
    dynamic_array<core::string> names; // indexed by code
    dynamic_array<int16_t> byName;     // the named codes, ordered by name byte for byte
    int32_t joystickButton0 = 0;       // the code of "joystick button 0", cached
};

KeyNameTable* s_Table = nullptr;

core::string NameOfCode(int32_t code, MemLabelId label)
{
    // These character codes name themselves, so 97 is "a". The gap from 65 to 90 leaves the
    // upper-case letters to fall through to the empty name at the end.
    if ((code >= 33 && code <= 64) || (code >= 91 && code <= 126))
        return core::string(1, static_cast<char>(code), label);
    if (code >= 160 && code <= 255)
        return core::string(Format("world %d", code - 160).c_str(), label);
    if (code >= 256 && code <= 265)
        return core::string(Format("[%d]", code - 256).c_str(), label);
    if (code >= 266 && code <= 270)
        return core::string(kKeypadSymbols[code - 266], label);
    if (code >= 282 && code <= 296)
        return core::string(Format("f%d", code - 281).c_str(), label);
    if (code >= 323 && code <= 329)
        return core::string(Format("mouse %d", code - 323).c_str(), label);
    if (code >= 330 && code <= 349)
        return core::string(Format("joystick button %d", code - 330).c_str(), label);
    // Twenty codes per joystick, with joysticks counted from 1: 373 has offset 23, which gives
    // "joystick 2 button 3", and the last code, 669, gives "joystick 16 button 19".
    if (code >= 350 && code < kKeyCodeCount)
    {
        const int32_t offset = code - 350;
        return core::string(Format("joystick %d button %d", offset / kJoystickButtonsPerRow + 1,
                                   offset % kJoystickButtonsPerRow).c_str(), label);
    }
    for (const NamedKey& key : kNamedKeys)
    {
        if (key.code == code)
            return core::string(key.name, label);
    }
    return core::string(label);
}

// Byte-wise order: a shorter name orders first on a common prefix.
bool NameLess(const core::string& a, const char* b)
{
    return std::strcmp(a.c_str(), b) < 0;
}
} // namespace KeyNamesCpp

void BuildKeyNameMap()
{
    using namespace KeyNamesCpp;
    if (s_Table != nullptr)
        return;
    KeyNameTable* table = QUARN_NEW_ARGS(KeyNameTable, kMemResource, kMemResource);
    table->names.reserve(kKeyCodeCount);
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        table->names.push_back(NameOfCode(code, kMemResource));
        // The empty name repeats; look-ups never use it, so it stays out of the order.
        if (!table->names.back().empty())
            table->byName.push_back(static_cast<int16_t>(code));
    }
    // This must stay the same strcmp order that NameLess uses, or the binary search in StringToKey
    // would miss names.
    std::sort(table->byName.begin(), table->byName.end(), [table](int16_t a, int16_t b) {
        return std::strcmp(table->names[a].c_str(), table->names[b].c_str()) < 0;
    });
    // Set before the next line because StringToKey reads s_Table and returns 0 while it is null.
    // The cached code comes out as 330.
    s_Table = table;
    s_Table->joystickButton0 = StringToKey("joystick button 0");
}

void CleanupKeyNameMap()
{
    using namespace KeyNamesCpp;
    if (s_Table == nullptr)
        return;
    QUARN_DELETE(s_Table, kMemResource);
    // Back to null so that later look-ups take their early return instead of reading the deleted
    // table, and a new build can run.
    s_Table = nullptr;
}

int32_t StringToKey(const char* name)
{
    using namespace KeyNamesCpp;
    // 0 cannot be mistaken for a found key, since code 0 has an empty name and is left out of
    // byName.
    if (s_Table == nullptr || name == nullptr || name[0] == '\0')
        return 0;
    const dynamic_array<core::string>& names = s_Table->names;
    const int16_t* found = std::lower_bound(s_Table->byName.begin(), s_Table->byName.end(), name,
                                            [&names](int16_t code, const char* key) { return NameLess(names[code], key); });
    // The search yields the first name not less than the key, so the unknown "f16" lands on "f2"
    // and only the equality test rejects it. The end check must come first, as end cannot be
    // dereferenced.
    if (found == s_Table->byName.end() || std::strcmp(names[*found].c_str(), name) != 0)
        return 0;
    return *found;
}

core::string KeyToString(int32_t code)
{
    using namespace KeyNamesCpp;
    if (s_Table == nullptr || code < 0 || code >= kKeyCodeCount)
        return core::string();
    return s_Table->names[code];
}

int32_t GetJoystickButtonKey(int32_t row, int32_t button)
{
    using namespace KeyNamesCpp;
    if (s_Table == nullptr || row < 0 || row >= kJoystickRowCount || button < 0 || button >= kJoystickButtonsPerRow)
        return 0;
    // Row 2, button 3 gives 330 + 40 + 3 = 373, the reverse of the split in NameOfCode. Row 0
    // gives the codes 330 to 349, whose names carry no joystick number.
    return s_Table->joystickButton0 + row * kJoystickButtonsPerRow + button;
}
