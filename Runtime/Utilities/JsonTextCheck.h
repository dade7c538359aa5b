#pragma once
// A look at outside JSON text before a rapidjson document is built from it. A document is copied,
// written and (under a freeing allocator) released by recursion, so its depth is bounded before it is
// built, by a pass that needs no stack of its own; and rapidjson's streams take a zero byte for the
// end of the text, so a text holding one would read as the part before it. Any thread.
#include <cstdint>
#include <string_view>

// The deepest bracket nesting an outside JSON text may have.
constexpr int32_t kMaxJsonTextNesting = 256;

enum class JsonTextFault
{
    None,
    TooDeep,  // brackets outside strings nest deeper than kMaxJsonTextNesting
    ZeroByte, // JSON holds no zero byte, not even inside a string (it must be escaped there)
};

// The first fault of the whole text (to its length).
JsonTextFault FindJsonTextFault(std::string_view text);
// The fault in words for an error message ("it nests deeper than 256 levels"); empty for None.
const char* DescribeJsonTextFault(JsonTextFault fault);
