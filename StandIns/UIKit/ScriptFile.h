#pragma once
// The one reader of the text scripts the headless host replays: the touch script (TouchScript.h) and
// the sample's build script (SampleGame/Scripts/BuildScript.h) read their files and lines here and add
// only their own commands. A file is read whole with stdio, so its path is the process's own (relative
// to its current directory, not the engine's data folder). A line is split into words at blanks, tabs
// and carriage returns once its comment ("#" to the line's end) is dropped. Any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// True with the file's bytes in text; false otherwise, text then unspecified. A missing or unreadable
// file, or one that is not a regular file of at most 64 MB, is logged as an error naming the kind of
// script, the path and the reason.
bool ReadScriptFile(const char* path, const char* kind, core::string& text);

// The lines of a script's text, one at a time, numbered from 1.
class ScriptLineReader
{
public:
    // kind names the script in refusals ("touch script"); both strings outlive the reader.
    ScriptLineReader(const char* text, size_t size, const char* sourceName, const char* kind);

    // Moves to the next line; false after the last (a final line end starts no line).
    bool NextLine();
    // The line as written, without its line end (its comment and any NUL byte included).
    std::string_view GetLine() const { return m_Line; }
    int32_t GetLineNumber() const { return m_LineNumber; }
    const dynamic_array<std::string_view>& GetWords() const { return m_Words; }

    // Logs "<source>:<line>: <problem>; the <kind> is not used" as an error; returns false, so a
    // grammar refuses the whole script in one statement.
    bool Refuse(const char* problem) const;

private:
    std::string_view m_Text;
    size_t m_Next = 0;
    std::string_view m_Line;
    int32_t m_LineNumber = 0;
    dynamic_array<std::string_view> m_Words;
    const char* m_SourceName;
    const char* m_Kind;
};
