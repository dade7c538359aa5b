// Caller-set web request header fields: the first byte picks the replace flag, the rest splits at its
// first NUL into name and value. Whatever the bytes, a field the list accepts can never start a new
// line in the message: a CR only ever opens a folded continuation (CR LF then space or tab), no LF
// stands alone, and the name is printable ASCII without separators. A refused field changes nothing.
#include "Modules/QuarnWebRequest/HeaderHelper.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool replace = (data[0] & 1) != 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const void* split = std::memchr(text, 0, length);
    const size_t nameLength = split != nullptr ? static_cast<const char*>(split) - text : length;
    const core::string name(text, nameLength);
    const core::string value = nameLength < length ? core::string(text + nameLength + 1, length - nameLength - 1)
                                                   : core::string();

    HeaderHelper headers;
    headers.SetHeader("Accept", "*/*", true);
    const QuarnWebRequestError code = headers.SetRequestHeader(name, value, replace);
    if (code != QuarnWebRequestError::OK)
    {
        FUZZ_CHECK(code == QuarnWebRequestError::HeaderNameContainsInvalidCharacters ||
                   code == QuarnWebRequestError::HeaderValueContainsInvalidCharacters ||
                   code == QuarnWebRequestError::CannotOverrideSystemHeaders);
        FUZZ_CHECK(headers.size() == 1 && headers[0].value == core::string("*/*"));
        return 0;
    }
    FUZZ_CHECK(!name.empty());
    for (size_t i = 0; i < name.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(name[i]);
        FUZZ_CHECK(byte > 0x20 && byte < 0x7F && byte != ':');
    }
    const core::string* stored = headers.FindHeader(name);
    FUZZ_CHECK(stored != nullptr);
    for (size_t i = 0; i < stored->size(); ++i)
    {
        const char c = (*stored)[i];
        if (c == '\r')
            FUZZ_CHECK(i + 2 < stored->size() && (*stored)[i + 1] == '\n' &&
                       ((*stored)[i + 2] == ' ' || (*stored)[i + 2] == '\t'));
        if (c == '\n')
            FUZZ_CHECK(i > 0 && (*stored)[i - 1] == '\r');
        FUZZ_CHECK(c != '\0');
    }
    return 0;
}
