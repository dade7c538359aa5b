// A material's keyword string (the input's bytes as text, cut at the first zero) parsed into a
// shader's keyword space over a global map of its own: every set bit names a keyword, the names
// listed join into a string that parses back to the same set, and every keyword of the input is
// enabled in it.
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    ShaderGlobalKeywordMap globalMap;
    ShaderKeywordSpace space;
    ShaderKeywordSpace::Initialize(space, &globalMap);
    // A few local keywords, so names resolve both ways.
    space.localMap.Create("LOCAL_A");
    space.localMap.Create("LOCAL_B");
    ShaderKeywordSet set;
    ShaderKeywordSpace::ParseKeywords(space, text.c_str(), set);
    ShaderKeywordSetIterator it(set);
    for (int32_t index = it.Next(); index >= 0; index = it.Next())
        FUZZ_CHECK(ShaderKeywordSpace::GetKeywordName(space, index) != nullptr);
    core::string joined;
    ShaderKeywordSpace::GetKeywordString(space, set, joined);
    ShaderKeywordSet again;
    ShaderKeywordSpace::ParseKeywords(space, joined.c_str(), again);
    FUZZ_CHECK(again == set);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            FUZZ_CHECK(ShaderKeywordSpace::IsKeywordEnabled(space, set, text.substr(start, end - start).c_str()));
        start = end + 1;
    }
    return 0;
}
