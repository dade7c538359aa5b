#pragma once
// The two deep texts every reader of outside JSON is tried with, made as JSONTestSuite's
// n_structure_100000_opening_arrays.json and n_structure_open_array_object.json are: far deeper than any
// reader's nesting limit, and than a recursive reader's stack holds (a level costs a few dozen bytes of
// stack: 32,000 levels fill a 1 MB stack). Made here rather than committed, for their size.
#include <string>
#include <vector>

namespace DeepJsonTexts
{
struct DeepText
{
    const char* name;
    std::string text;
};

inline std::vector<DeepText> Make()
{
    std::string openArrayObject;
    for (int i = 0; i < 50000; ++i)
        openArrayObject += "[{\"\":";
    openArrayObject += '\n';
    return {{"n_structure_100000_opening_arrays", std::string(100000, '[')},
            {"n_structure_open_array_object", openArrayObject}};
}
} // namespace DeepJsonTexts
