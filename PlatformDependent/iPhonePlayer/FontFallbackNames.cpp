#include "PlatformDependent/iPhonePlayer/FontFallbackNames.h"

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include <cstring>

void FillPlatformFallbackFontNames(const char* languageTag, const char* names[19])
{
    static const char* const kNames[19] = {
        "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", ".Sukhumvit Set UI",
        "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari",
        "Kohinoor Bangla", "Kohinoor Telugu", "Lao Sangam MN", "Geeza Pro", "Kailasa", ".PhoneFallback",
        ".LastResort", nullptr};
    for (int i = 0; i < 19; ++i)
        names[i] = kNames[i];
    if (std::strncmp(languageTag, "ko", 2) == 0)
    {
        names[0] = "Apple SD Gothic Neo";
        names[1] = "Hiragino Kaku Gothic ProN";
        names[2] = "Heiti TC";
        names[3] = "Heiti SC";
    }
    else if (std::strncmp(languageTag, "zh", 2) == 0)
    {
        names[0] = "Heiti TC";
        names[1] = "Heiti SC";
        names[2] = "Hiragino Kaku Gothic ProN";
        names[3] = "Apple SD Gothic Neo";
    }
}

const char* const* GetPlatformFallbackFontNames()
{
    static const char* s_Names[19] = {};
    if (s_Names[0] == nullptr)
    {
        char tag[64] = {};
        GetPreferredLanguageTag(tag, sizeof(tag));
        FillPlatformFallbackFontNames(tag, s_Names);
    }
    return s_Names;
}
