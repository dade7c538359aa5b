#include "Runtime/Scripting/ScriptingStackTrace.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstring>
#include <string_view>

namespace ScriptingStackTraceCpp
{
constexpr const char* kLibraryPrefixes[] = {"QuarnEditor.", "QuarnEngine.", "System.", "QuarnScript.Lang.",
                                            "Boo.Lang."};

thread_local bool t_ExtractingStackTrace = false;

class ExtractionScope
{
public:
    ExtractionScope() { t_ExtractingStackTrace = true; }
    ~ExtractionScope() { t_ExtractingStackTrace = false; }
    ExtractionScope(const ExtractionScope&) = delete;
    ExtractionScope& operator=(const ExtractionScope&) = delete;
};

bool IsLibraryFrame(std::string_view line)
{
    for (const char* prefix : kLibraryPrefixes)
    {
        if (line.starts_with(prefix))
            return true;
    }
    return false;
}

std::string_view Trim(std::string_view text)
{
    const char* kBlank = " \t\r";
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return std::string_view();
    const size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

void ReplaceAll(core::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    size_t position = 0;
    while ((position = text.find(from.data(), position, from.size())) != core::string::npos)
    {
        text.replace(position, from.size(), to.data(), to.size());
        position += to.size();
    }
}

bool Contains(const core::string& text, const char* part)
{
    return text.find(part) != core::string::npos;
}

// The file system's current directory with "/" appended and every "\" turned into "/"; empty when none.
core::string GetProjectFolder()
{
    core::string folder(GetFileSystem().GetCurrentDirectory(), kMemTempAlloc);
    if (!folder.empty())
    {
        folder += '/';
        ReplaceAll(folder, "\\", "/");
    }
    return folder;
}

// The cleaned-up form of one trimmed, kept line.
void CleanLine(core::string& line, const core::string& projectFolder)
{
    if (line.starts_with("at "))
        line.erase(0, 3);
    const size_t offsetStart = line.find("[0x");
    if (offsetStart != core::string::npos)
    {
        const size_t offsetEnd = line.find(']', offsetStart);
        if (offsetEnd != core::string::npos)
            line.erase(offsetStart, offsetEnd - offsetStart + 1);
    }
    ReplaceAll(line, "  in <filename unknown>:0", "");
    ReplaceAll(line, "\\", "/");
    if (!projectFolder.empty())
        ReplaceAll(line, std::string_view(projectFolder.c_str(), projectFolder.size()), "");
    const size_t place = line.rfind("  in ");
    if (place != core::string::npos)
    {
        line.replace(place, 5, " (at ", 5);
        line += ')';
    }
}
} // namespace ScriptingStackTraceCpp

bool IsLibraryStackFrame(const char* line)
{
    return line != nullptr && ScriptingStackTraceCpp::IsLibraryFrame(line);
}

void PostprocessStackTrace(const char* rawStackTrace, core::string& output)
{
    using namespace ScriptingStackTraceCpp;
    if (rawStackTrace == nullptr)
        return;

    dynamic_array<std::string_view> pieces(kMemTempAlloc);
    std::string_view raw(rawStackTrace);
    for (size_t start = 0;;)
    {
        const size_t end = raw.find('\n', start);
        pieces.push_back(raw.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    const core::string projectFolder = GetProjectFolder();
    core::string result(kMemTempAlloc);
    core::string line(kMemTempAlloc);
    const size_t count = pieces.size();
    for (size_t i = 0; i < count; ++i)
    {
        const std::string_view trimmed = Trim(pieces[i]);
        if (trimmed.empty() || trimmed.front() == '\n' || trimmed.starts_with("in (unmanaged)"))
            continue;
        // Frames below the editor's rendering of the game view belong to the editor, not to the game.
        if (trimmed.starts_with("QuarnEditor.EditorGUIUtility:RenderGameViewCameras"))
            break;
        line.assign(trimmed.data(), trimmed.size());
        if (i + 1 < count && IsLibraryFrame(trimmed))
        {
            // Of a run of library frames only the last one, the one that called into game code, stays.
            if (IsLibraryFrame(pieces[i + 1]))
                continue;
            const size_t place = line.find(" (at");
            if (place != core::string::npos)
                line.erase(place);
        }
        if (Contains(line, "(wrapper managed-to-native)") || Contains(line, "(wrapper delegate-invoke)") ||
            Contains(line, "at <0x00000> <unknown method>"))
            continue;
        if (line.starts_with("[") && line.ends_with("]"))
            continue;
        CleanLine(line, projectFolder);
        result += line;
        result += '\n';
    }
    output.assign(result.c_str(), result.size());
}

void GetLogMessageStackTrace(const core::string& message, core::string& strippedStackTrace, core::string& stackTrace,
                             core::string& file, int32_t& line, int32_t& column, int32_t mode, int32_t instanceID)
{
    using namespace ScriptingStackTraceCpp;
    if ((mode & kLogNoStackTrace) != 0 || t_ExtractingStackTrace)
        return;
    if (!ScriptingThreadIsAttached())
        return;
    ScriptingClassPtr utility = FindScriptingClassInAssembly("QuarnEngine.dll", "QuarnEngine", "StackTraceUtility");
    if (utility == nullptr)
        return;
    ScriptingMethodPtr extract = ScriptingClassGetMethodByName(utility, "ExtractStackTrace", 0);
    if (extract == nullptr)
        return;

    ScriptingObjectPtr trace;
    {
        ExtractionScope scope; // a log entry made by the extraction itself gets no trace
        ScriptingExceptionPtr exception = nullptr;
        trace = ScriptingMethodInvoke(extract, nullptr, nullptr, nullptr, 0, &exception, false);
        if (exception != nullptr)
        {
            PrintConsoleMessage("Failed to extract the script runtime stack trace for the log message\n");
            return;
        }
    }
    core::string text = ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(trace));
    stackTrace.assign(text.c_str(), text.size());
    if (stackTrace.empty())
        return;
    if ((mode & kLogFromScriptBinding) == 0)
    {
        core::string extended = Format("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), line);
        stackTrace.assign(extended.c_str(), extended.size());
    }
    PostprocessStackTrace(stackTrace.c_str(), strippedStackTrace);
}
