/*
 * Writes a run's messages to one file and reads the preceding run's lines from another. Init has
 * to set the paths first, and PrepareFiles has to copy the current file aside before the first
 * Append overwrites it. The flag started sends the first line to WriteFirst and later ones to
 * WriteNext. Exceptions caught in PrepareFiles and Append go to ReportFailure, while those of
 * ReadPreviousLines reach the caller.
 */
#include "Libraries/Diagnostics/Report/LogFiles.h"

#include "Libraries/Diagnostics/Console/ConsoleStrings.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/iOS/Device.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/File.h"

#include <cstring>

namespace OstrevanDiagnostics
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;
using System::Collections::Generic::List;
using System::IO::File;

namespace
{
constexpr const char* kLogLineEnd = "\n";

Ref<String> Line(Ref<String> text)
{
    return ConsoleStrings::Joined({text, ConsoleStrings::Text(kLogLineEnd)});
}

bool StartsWithMark(const System::Array<uint8_t>& bytes)
{
    // The length is compared first, so a file shorter than the mark is not read past its end.
    const std::string_view mark = ConsoleStrings::kUtf8ByteOrderMark;
    return bytes.Length() >= static_cast<int32_t>(mark.size()) && std::memcmp(bytes.Data(), mark.data(), mark.size()) == 0;
}
} // namespace

void LogFiles::Ctor(Ref<String> folder_)
{
    System::Object::Ctor();
    Init(folder_);
}

void LogFiles::Init(Ref<String> folder_)
{
    // Only the paths change. The flag started keeps its value, so a folder set after the first
    // Append gets appended lines.
    folder = folder_;
    previousPath = ConsoleStrings::Joined({folder, ConsoleStrings::Text(kPreviousFileName)});
    currentPath = ConsoleStrings::Joined({folder, ConsoleStrings::Text(kCurrentFileName)});
}

void LogFiles::PrepareFiles()
{
    if (suppress)
        return;
    try
    {
        const Ref<String> subFolder = ConsoleStrings::Joined({folder, ConsoleStrings::Text(kSubFolder)});
        if (!System::IO::Directory::Exists(subFolder))
            System::IO::Directory::CreateDirectory(subFolder);
        // After this even the very first run has a file for ReadPreviousLines to open.
        if (!File::Exists(previousPath))
            File::WriteAllText(previousPath, String::Empty());
        if (File::Exists(currentPath))
        {
            // The current file is copied, not emptied: it keeps the last run's text until
            // WriteFirst replaces it.
            File::WriteAllBytes(previousPath, File::ReadAllBytes(currentPath));
            QuarnEngine::iOS::Device::SetNoBackupFlag(previousPath);
        }
        else
        {
            File::WriteAllText(currentPath, String::Empty());
        }
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        ReportFailure(failure, false);
    }
}

void LogFiles::Append(Ref<String> text)
{
    if (suppress)
        return;
    try
    {
        if (started)
            WriteNext(Line(text));
        else
            WriteFirst(Line(text));
    }
    catch (const ScriptRuntime::ManagedException& failure)
    {
        // Append runs while the log relay delivers a message, and the engine hands nothing logged then to
        // the listeners: the warning reaches them here.
        ReportFailure(failure, true);
    }
}

void LogFiles::WriteFirst(Ref<String> line)
{
    // GetBytes gives the text without a byte-order mark, so the mark is put in front by hand.
    const Ref<System::Array<uint8_t>> encoded = System::Text::Encoding::get_UTF8()->GetBytes(line);
    const std::string_view mark = ConsoleStrings::kUtf8ByteOrderMark;
    const int32_t markLength = static_cast<int32_t>(mark.size());
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(markLength + encoded->Length());
    std::memcpy(bytes->Data(), mark.data(), mark.size());
    if (encoded->Length() > 0)
        std::memcpy(bytes->Data() + markLength, encoded->Data(), static_cast<size_t>(encoded->Length()));
    File::WriteAllBytes(currentPath, bytes);
    // Set only after the write succeeded: if it throws, the next message is again treated as the
    // first and replaces the file.
    started = true;
    QuarnEngine::iOS::Device::SetNoBackupFlag(currentPath);
}

void LogFiles::WriteNext(Ref<String> line)
{
    const Ref<System::Array<uint8_t>> encoded = System::Text::Encoding::get_UTF8()->GetBytes(line);
    // The file is opened for each line and closed again, so no handle stays open between messages.
    Ref<System::IO::FileStream> stream =
        New<System::IO::FileStream>(currentPath, System::IO::FileMode::Append, System::IO::FileAccess::Write);
    try
    {
        stream->Write(encoded, 0, encoded->Length());
    }
    catch (...)
    {
        // Closes the file on failure too, then lets Append report the exception.
        stream->Close();
        throw;
    }
    stream->Close();
}

void LogFiles::ReportFailure(const ScriptRuntime::ManagedException& failure, bool handToListeners)
{
    // LogWarning can lead back to Append through a listener; with the flag up that call returns at
    // once instead of trying the file again.
    suppress = true;
    try
    {
        QuarnEngine::Debug::LogWarning(failure.GetRef());
        if (handToListeners)
            Ostrevan::LogMessageHook::HandleMessage(failure.Get()->ToString(), String::Empty(),
                                                    QuarnEngine::LogType::Warning);
    }
    catch (...)
    {
        // The flag has to come down on this path as well, or Append would drop every later
        // message.
        suppress = false;
        throw;
    }
    suppress = false;
}

Ref<String> LogFiles::get_PreviousPath()
{
    return previousPath;
}

Ref<String> LogFiles::get_CurrentPath()
{
    return currentPath;
}

Ref<List<String>> LogFiles::ReadPreviousLines()
{
    const Ref<System::Array<uint8_t>> bytes = File::ReadAllBytes(previousPath);
    const int32_t skip = StartsWithMark(*bytes) ? static_cast<int32_t>(ConsoleStrings::kUtf8ByteOrderMark.size()) : 0;
    const Ref<String> text = System::Text::Encoding::get_UTF8()->GetString(bytes, skip, bytes->Length() - skip);
    Ref<List<String>> lines = New<List<String>>();
    // The view borrows the characters of text, which must outlive the loop.
    const std::u16string_view units = text->View();
    size_t start = 0;
    size_t at = 0;
    while (at < units.size())
    {
        const char16_t unit = units[at];
        if (unit != u'\r' && unit != u'\n')
        {
            ++at;
            continue;
        }
        lines->Add(text->Substring(static_cast<int32_t>(start), static_cast<int32_t>(at - start)));
        // CR LF counts as one line end, while a line end right after another yields an empty line:
        // "a\r\n\nb" gives "a", "" and "b".
        at += (unit == u'\r' && at + 1 < units.size() && units[at + 1] == u'\n') ? 2 : 1;
        start = at;
    }
    // Picks up a last line that has no line end; after "a\n" start equals the size and nothing is
    // added.
    if (start < units.size())
        lines->Add(text->Substring(static_cast<int32_t>(start), static_cast<int32_t>(units.size() - start)));
    return lines;
}

void LogFiles::ResetForTests()
{
    folder = nullptr;
    previousPath = nullptr;
    currentPath = nullptr;
    started = false;
    suppress = false;
}
} // namespace OstrevanDiagnostics
