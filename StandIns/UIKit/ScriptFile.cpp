/*
 * Reads a whole script file into memory and then walks its text line by line, splitting each line
 * into words. The reader copies no characters: its line and words are views into the caller's
 * text, which must outlive it.
 */
#include "StandIns/UIKit/ScriptFile.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace ScriptFileCpp
{
bool IsBlank(char c)
{
    // Counting the carriage return as a blank keeps it out of the last word of a CRLF line.
    return c == ' ' || c == '\t' || c == '\r';
}
} // namespace ScriptFileCpp

bool ReadScriptFile(const char* path, const char* kind, core::string& text)
{
    FILE* file = fopen(path, "rb");
    QUARN_FAIL_RETURN_IF(file == nullptr, false,
                         Format("Could not open the %s '%s' (%s)", kind, path, strerror(errno)).c_str());
    constexpr long kMaxSize = 64 * 1024 * 1024;
    struct stat info;
    // Checks the file already opened, so the type and size belong to the same file that is read
    // below.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSize)
    {
        fclose(file);
        ErrorString(Format("The %s '%s' is not a regular file of at most 64 MB", kind, path).c_str());
        return false;
    }
    text.resize(static_cast<size_t>(info.st_size));
    // An empty text has no first byte to read into, so an empty file skips fread and succeeds.
    const size_t read = text.empty() ? 0 : fread(&text[0], 1, text.size(), file);
    fclose(file);
    QUARN_FAIL_RETURN_IF(read != text.size(), false, Format("Could not read the %s '%s'", kind, path).c_str());
    return true;
}

ScriptLineReader::ScriptLineReader(const char* text, size_t size, const char* sourceName, const char* kind)
    : m_Text(text, size), m_Words(kMemTempAlloc), m_SourceName(sourceName), m_Kind(kind)
{
}

bool ScriptLineReader::NextLine()
{
    using namespace ScriptFileCpp;
    // Cleared before the end check, so no words are left after the last line.
    m_Words.clear();
    if (m_Next >= m_Text.size())
        return false;
    const size_t end = m_Text.find('\n', m_Next);
    m_Line = m_Text.substr(m_Next, end == std::string_view::npos ? std::string_view::npos : end - m_Next);
    // For "a\n" the line end is at 1 and m_Next becomes 2, the size, so the next call returns
    // false.
    m_Next = end == std::string_view::npos ? m_Text.size() : end + 1;
    ++m_LineNumber;
    // Without a "#", find gives npos and substr takes the whole line.
    std::string_view content = m_Line.substr(0, m_Line.find('#'));
    size_t i = 0;
    while (i < content.size())
    {
        while (i < content.size() && IsBlank(content[i]))
            ++i;
        const size_t start = i;
        while (i < content.size() && !IsBlank(content[i]))
            ++i;
        // Blanks at the end of the line leave start equal to i, which must not add an empty word.
        if (i > start)
            m_Words.push_back(content.substr(start, i - start));
    }
    return true;
}

bool ScriptLineReader::Refuse(const char* problem) const
{
    ErrorString(Format("%s:%d: %s; the %s is not used", m_SourceName, m_LineNumber, problem, m_Kind).c_str());
    return false;
}
