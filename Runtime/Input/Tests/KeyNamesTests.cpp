// The key-name table: names of the codes, look-up by name, and the joystick button codes.
#include "Runtime/Input/KeyNames.h"

#include <gtest/gtest.h>

TEST(KeyNames, MapsNamesToCodesByteForByte)
{
    struct Case
    {
        const char* name;
        int32_t code;
    };
    // Code 0 means no key, so the empty name, wrong case and unknown names all give 0. Joystick
    // names run in rows of 20 from 330: "joystick 16 button 19" is 330 + 16 * 20 + 19 = 669.
    const Case cases[] = {{"", 0},           {"Space", 0},           {"space", 32},
                          {"A", 0},          {"a", 97},              {"z", 122},
                          {"0", 48},         {"[", 91},              {"~", 126},
                          {"world 0", 160},  {"world 95", 255},      {"[0]", 256},
                          {"[+]", 270},      {"f1", 282},            {"f15", 296},
                          {"mouse 0", 323},  {"mouse 6", 329},       {"joystick button 0", 330},
                          {"joystick button 19", 349}, {"joystick 1 button 0", 350},
                          {"joystick 16 button 19", 669}, {"backspace", 8}, {"undo", 322},
                          {"right alt", 307}, {"print screen", 316}, {"no such key", 0},
                          {"joystick 17 button 0", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringToKey(c.name), c.code);
    }
    EXPECT_EQ(StringToKey(nullptr), 0);
}

TEST(KeyNames, NamesEveryCodeAndNothingOutsideTheTable)
{
    int32_t named = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const core::string name = KeyToString(code);
        if (name.empty())
            continue;
        ++named;
        // If two codes shared a name, the look-up could return just one of them, and the other
        // code would fail here.
        EXPECT_EQ(StringToKey(name.c_str()), code) << name.c_str() << ": each name belongs to one code";
    }
    // The loop skips codes without a name, so a lost name would pass unnoticed there; this total
    // catches it.
    EXPECT_EQ(named, 583);
    struct Case
    {
        int32_t code;
        const char* name;
    };
    // Codes 65 and 90 have no name because letters are named by their lower-case codes. -1 and 670
    // lie on either side of the table and give an empty string.
    const Case cases[] = {{0, ""},         {65, ""},       {90, ""},   {128, ""}, {299, ""},
                          {670, ""},       {-1, ""},       {330, "joystick button 0"},
                          {369, "joystick 1 button 19"},   {370, "joystick 2 button 0"},
                          {13, "return"},  {271, "enter"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(KeyToString(c.code).c_str(), c.name);
    }
}

TEST(KeyNames, ComputesJoystickButtonCodesWithinTheRows)
{
    struct Case
    {
        int32_t row, button, code;
    };
    // The code is 330 + row * 20 + button, so row 2, button 5 gives 375. Bounds matter because
    // neighbours are real keys: unchecked, button 20 of row 0 would be 350, the first button of
    // row 1, and button -1 would be 329, "mouse 6".
    const Case cases[] = {{0, 0, 330}, {1, 0, 350}, {16, 19, 669}, {17, 0, 0},
                          {0, 20, 0},  {0, -1, 0},  {-1, 0, 0},    {2, 5, 375}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.button);
        EXPECT_EQ(GetJoystickButtonKey(c.row, c.button), c.code);
    }
}
