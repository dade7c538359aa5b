#include "StandIns/UIKit/ScriptFile.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool ReadScriptFile(const char* path, const char* kind, core::string& text)
{
    FILE* file = fopen(path, "rb");
    QUARN_FAIL_RETURN_IF(file == nullptr, false,
                         Format("Could not open the %s '%s' (%s)", kind, path, strerror(errno)).c_str());
    constexpr long kMaxSize = 64 * 1024 * 1024;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSize)
    {
        fclose(file);
        ErrorString(Format("The %s '%s' is not a regular file of at most 64 MB", kind, path).c_str());
        return false;
    }
    text.resize(static_cast<size_t>(info.st_size));
    const size_t read = text.empty() ? 0 : fread(&text[0], 1, text.size(), file);
    fclose(file);
    QUARN_FAIL_RETURN_IF(read != text.size(), false, Format("Could not read the %s '%s'", kind, path).c_str());
    return true;
}
