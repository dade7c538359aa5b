// GLSL program text as the OpenGL ES device receives it from shader data, and uniform names as the
// driver reports them: stage blocks cut out of any source under any stage name, and any name taken
// apart as a struct member or an array. Checks that no read leaves the input (the sanitizers), that
// the blocks and the remainder together never exceed the source, that the remainder is the source
// itself when nothing was cut, and that a parsed member's struct and member names are a prefix and
// a suffix of the name.
//
// Input: a length-prefixed stage name (up to its first NUL), then the source, which is also the name
// that is parsed.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/GfxDevice/GLSLUtilities.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const std::string stage = input.String(24);
    const std::string rest = input.Rest();
    const core::string source(rest.data(), rest.size(), kMemShader);

    core::string remainder;
    const core::string blocks = ExtractIfdefBlocks(stage.c_str(), source, &remainder);
    FUZZ_CHECK(blocks.size() + remainder.size() <= source.size());
    FUZZ_CHECK(blocks.get_memory_label() == kMemShader);
    FUZZ_CHECK(ExtractIfdefBlocks(stage.c_str(), source, nullptr) == blocks);
    if (source.find("#ifdef ") == core::string::npos)
        FUZZ_CHECK(blocks.empty() && remainder == source);

    core::string structName("unset"), memberName("unset"), error;
    int32_t index = -12345;
    const bool member = ParseStructMemberName(source, structName, memberName, index, error);
    if (!member || !error.empty())
    {
        FUZZ_CHECK(structName == "unset" && memberName == "unset" && index == -12345);
        FUZZ_CHECK(member || error.empty());
    }
    else
    {
        FUZZ_CHECK(structName.size() + memberName.size() < source.size());
        FUZZ_CHECK(source.substr(0, structName.size()) == structName);
        FUZZ_CHECK(source.substr(source.size() - memberName.size()) == memberName);
    }

    // The raw bytes, so a read past the name's length is a read past the input.
    bool zeroIndex = false;
    const char* name = reinterpret_cast<const char*>(data);
    const bool array = IsArrayUniformName(name, size, 1, &zeroIndex);
    FUZZ_CHECK(array == zeroIndex);
    FUZZ_CHECK(zeroIndex == (size >= 4 && std::memcmp(name + size - 3, "[0]", 3) == 0));
    return 0;
}
