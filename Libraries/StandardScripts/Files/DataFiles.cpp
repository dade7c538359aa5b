/*
 * Reads, writes and names data files, and takes paths apart as plain text. The file operations
 * turn their path into a full one through FullPath before they reach System::IO::File, while the
 * directory operations hand theirs on unchanged. Texts go through bytes: WriteLines joins and
 * calls WriteText, and ReadLines splits what ReadText decoded from ReadBytes, so the two
 * directions must keep the same encoding. The parsing functions touch no file and work on views of
 * the caller's string. Nothing is kept between calls.
 */
#include "Libraries/StandardScripts/Files/DataFiles.h"

#include "ScriptAPI/Core/Application.h"
#include "StandIns/ScriptRuntime/File.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Ostrevan
{
namespace DataFilesCpp
{
bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// The view points into the string itself, so it is good only while the caller still holds the
// path.
std::u16string_view CheckedView(const Ref<System::String>& path)
{
    if (path.IsNull())
        ScriptRuntime::ThrowNullReference();
    return path->View();
}

// Only one trailing slash goes: "a\b\" becomes "a/b", "a//" becomes "a/", and "/" alone becomes
// empty.
std::u16string Normalized(std::u16string_view path)
{
    std::u16string text(path);
    for (char16_t& c : text)
        if (c == u'\\')
            c = u'/';
    if (!text.empty() && text.back() == u'/')
        text.pop_back();
    return text;
}

// The absolute-path pattern, on a normalised path: a leading slash, or a drive letter, a colon and
// a slash.
bool IsAbsolute(std::u16string_view path)
{
    if (!path.empty() && path.front() == u'/')
        return true;
    // The length test comes first and guards the three index reads. "C:/x" passes, while "C:x"
    // does not and counts as relative.
    const bool letter = path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
    return letter && path[1] == u':' && path[2] == u'/';
}

// The directory pattern's match: the longest prefix ending in a separator (its length, 0 for none).
size_t DirectoryPartLength(std::u16string_view path)
{
    // The index runs one ahead of the character it tests, so the unsigned counter can stop at 0
    // without wrapping. For "a/b\c" it stops at the backslash and returns 4.
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i;
    return 0;
}

// The root pattern's match: the shortest prefix ending in a separator (its length, 0 for none).
size_t RootPartLength(std::u16string_view path)
{
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            return i + 1;
    return 0;
}

Ref<System::String> Text(std::u16string_view text)
{
    return System::String::New(text);
}

// A path that ends in a separator gives an empty name, as the whole path is then its directory
// part.
Ref<System::String> FileNameOf(std::u16string_view path)
{
    return Text(path.substr(DirectoryPartLength(path)));
}

// With the data folder "/data/app", the name "saves\a.txt" becomes "/data/app/saves/a.txt", while
// "/tmp/a.txt" comes back as it is. Names already under the folder are left alone, so making a
// full path full again does not add the folder twice.
std::u16string FullPath(const Ref<System::String>& path)
{
    const std::u16string name = Normalized(CheckedView(path));
    Ref<System::String> dataPath = QuarnEngine::Application::get_persistentDataPath();
    // A null data path is treated as an empty folder.
    const std::u16string folder = Normalized(dataPath.IsNull() ? std::u16string_view() : dataPath->View());
    // An empty folder (the root "/" normalised) is a prefix of every name, but the name is not under it.
    if (IsAbsolute(name) || (!folder.empty() && std::u16string_view(name).starts_with(folder)))
        return name;
    return folder + u'/' + name;
}

Ref<System::String> FullPathText(const Ref<System::String>& path)
{
    return Text(FullPath(path));
}
} // namespace DataFilesCpp

void DataFiles::DeleteFile(Ref<System::String> path)
{
    System::IO::File::Delete(DataFilesCpp::FullPathText(path));
}

bool DataFiles::FileExists(Ref<System::String> path)
{
    return System::IO::File::Exists(DataFilesCpp::FullPathText(path));
}

void DataFiles::WriteBytes(Ref<System::String> path, Ref<System::Array<uint8_t>> bytes)
{
    System::IO::File::WriteAllBytes(DataFilesCpp::FullPathText(path), bytes);
}

Ref<System::Array<uint8_t>> DataFiles::ReadBytes(Ref<System::String> path)
{
    return System::IO::File::ReadAllBytes(DataFilesCpp::FullPathText(path));
}

void DataFiles::WriteText(Ref<System::String> path, Ref<System::String> text)
{
    // Checked before the path is used, so a null text raises without touching the file.
    if (text.IsNull())
        ScriptRuntime::ThrowNullReference();
    const Ref<System::String> fullPath = DataFilesCpp::FullPathText(path);
    // Code units in the device's byte order, which is little-endian on every target.
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(text->GetLength() * 2);
    for (int32_t i = 0; i < text->GetLength(); ++i)
    {
        (*bytes)[2 * i] = static_cast<uint8_t>(text->GetChars()[i] & 0xFF);
        (*bytes)[2 * i + 1] = static_cast<uint8_t>(text->GetChars()[i] >> 8);
    }
    System::IO::File::WriteAllBytes(fullPath, bytes);
}

void DataFiles::WriteLines(Ref<System::String> path, Ref<System::Array<System::String>> lines)
{
    if (lines.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Line feeds stand only between lines, and a null line counts as an empty one: "a", null, "b"
    // gives "a", two line feeds, "b". An empty array writes an empty file.
    std::u16string text;
    for (int32_t i = 0; i < lines->Length(); ++i)
    {
        if (i > 0)
            text += u'\n';
        if (!(*lines)[i].IsNull())
            text += (*lines)[i]->View();
    }
    WriteText(path, DataFilesCpp::Text(text));
}

Ref<System::String> DataFiles::ReadText(Ref<System::String> path)
{
    Ref<System::Array<uint8_t>> bytes = ReadBytes(path);
    if (bytes->Length() % 2 != 0)
        ScriptRuntime::ThrowArgument("Offset and length were out of bounds for the array or count is greater than "
                                     "the number of elements from index to the end of the source collection.");
    std::u16string text(size_t(bytes->Length() / 2), u'\0');
    // The bytes widen to int before the shift, so the high byte is not lost: 0x41 then 0x00 gives
    // U+0041. This must mirror the byte order of WriteText. A byte-order mark in the file would
    // stay in the text as its first character.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>((*bytes)[int32_t(2 * i)] | ((*bytes)[int32_t(2 * i + 1)] << 8));
    return DataFilesCpp::Text(text);
}

Ref<System::Array<System::String>> DataFiles::ReadLines(Ref<System::String> path)
{
    Ref<System::String> text = ReadText(path);
    // The line views below point into this string, so it must not change once the splitting has
    // begun.
    std::u16string kept;
    kept.reserve(size_t(text->GetLength()));
    // Every carriage return goes, not just those before a line feed: "a\rb" reads as "ab".
    for (char16_t c : text->View())
        if (c != u'\r')
            kept += c;
    std::vector<std::u16string_view> lines;
    std::u16string_view rest(kept);
    for (size_t end; (end = rest.find(u'\n')) != std::u16string_view::npos; rest.remove_prefix(end + 1))
        lines.push_back(rest.substr(0, end));
    // What follows the last line feed is added even when empty, so the result has at least one
    // line, also for an empty file.
    lines.push_back(rest);
    Ref<System::Array<System::String>> result = System::Array<System::String>::New(int32_t(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        (*result)[int32_t(i)] = DataFilesCpp::Text(lines[i]);
    return result;
}

Ref<System::String> DataFiles::GetFullPath(Ref<System::String> path)
{
    return DataFilesCpp::FullPathText(path);
}

Ref<System::IO::DirectoryInfo> DataFiles::CreateDirectory(Ref<System::String> path)
{
    // No data folder is put in front here. For a folder that the file operations will find by a
    // relative name, pass the result of GetFullPath.
    return System::IO::Directory::CreateDirectory(path);
}

void DataFiles::DeleteDirectory(Ref<System::String> path)
{
    System::IO::Directory::Delete(path);
}

bool DataFiles::DirectoryExists(Ref<System::String> path)
{
    return System::IO::Directory::Exists(path);
}

Ref<System::String> DataFiles::NormalizePath(Ref<System::String> path)
{
    return DataFilesCpp::Text(DataFilesCpp::Normalized(DataFilesCpp::CheckedView(path)));
}

Ref<System::String> DataFiles::GetDirectory(Ref<System::String> path)
{
    const std::u16string_view view = DataFilesCpp::CheckedView(path);
    const size_t directory = DataFilesCpp::DirectoryPartLength(view);
    if (directory == 0)
        return DataFilesCpp::Text(u"");
    // Only the last separator is rewritten, earlier ones keep their kind: "a\b\c" gives "a\b/".
    // For "/x" the part before it is empty and the result is "/".
    return DataFilesCpp::Text(std::u16string(view.substr(0, directory - 1)) + u'/');
}

Ref<System::String> DataFiles::GetFileName(Ref<System::String> path)
{
    return DataFilesCpp::FileNameOf(DataFilesCpp::CheckedView(path));
}

Ref<System::String> DataFiles::GetExtension(Ref<System::String> name)
{
    const std::u16string_view view = DataFilesCpp::CheckedView(name);
    // The last full stop of the whole argument counts, so this expects a bare file name: in
    // "v1.2/save" it would find the one in the folder. "a.tar.gz" gives ".gz".
    const size_t dot = view.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return Ref<System::String>();
    return DataFilesCpp::Text(view.substr(dot));
}

Ref<System::String> DataFiles::GetFileNameWithoutExtension(Ref<System::String> path)
{
    // The folders are cut off first, so that a full stop in one of them is not taken for the start
    // of the extension.
    Ref<System::String> fileName = GetFileName(path);
    Ref<System::String> extension = GetExtension(fileName);
    if (extension.IsNull())
        return fileName;
    // The extension is a suffix of the name, so the lengths can be subtracted: "save.tar.gz" has
    // 11 units less 3, which leaves "save.tar". A name such as ".cfg" leaves nothing.
    return DataFilesCpp::Text(fileName->View().substr(0, size_t(fileName->GetLength() - extension->GetLength())));
}

Ref<System::String> DataFiles::GetRootPart(Ref<System::String> path)
{
    const std::u16string_view view = DataFilesCpp::CheckedView(path);
    const size_t root = DataFilesCpp::RootPartLength(view);
    // "a/b/c" gives "a", and a path that starts with a separator gives an empty string.
    return root == 0 ? path : DataFilesCpp::Text(view.substr(0, root - 1));
}

Ref<System::IO::Stream> DataFiles::ReadToEnd(Ref<System::IO::Stream> stream)
{
    if (stream.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<System::IO::MemoryStream> memory = ScriptRuntime::New<System::IO::MemoryStream>();
    Ref<System::Array<uint8_t>> buffer = System::Array<uint8_t>::New(kReadChunkBytes);
    for (;;)
    {
        const int32_t read = stream->Read(buffer, 0, kReadChunkBytes);
        // Written before the length test, so the last, shorter chunk is kept. A stream of 2500
        // bytes takes reads of 1024, 1024 and 452; one of 2048 needs a third read that returns 0.
        memory->Write(buffer, 0, read);
        if (read < kReadChunkBytes)
            break;
    }
    // Writing left the position at the end; without this a caller would read nothing. The source
    // stream is neither rewound nor closed.
    memory->set_Position(0);
    return memory;
}

int32_t DataFiles::PackBytes(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // Masking drops higher bits and the sign, and unsigned shifts keep the top byte clear of
    // signed overflow. 1, 2, 3, 4 gives 0x04030201; a d of 128 or more makes the result negative.
    return static_cast<int32_t>((uint32_t(a) & 0xFF) | (uint32_t(b) & 0xFF) << 8 | (uint32_t(c) & 0xFF) << 16 |
                                (uint32_t(d) & 0xFF) << 24);
}

void DataFiles::Unsupported()
{
    ScriptRuntime::RaiseNew<System::NotImplementedException>("The method or operation is not implemented.");
}
} // namespace Ostrevan
