/*
 * Builds a relative path by comparing two paths name by name. MakeRelative unifies the separators,
 * splits both paths with Segments, skips the leading folders they share, climbs out of the base's
 * remaining folders and appends what is left of the target. Escapes are decoded last, so an
 * encoded slash cannot split a name.
 */
#include "Libraries/StandardScripts/Utilities/PathUtility.h"

#include "Runtime/Utilities/HexString.h"

#include <string>
#include <vector>

namespace Ostrevan
{
namespace
{
std::vector<std::string> Segments(const std::string& path)
{
    // Holds at least one part, even for empty text; "/a/b.txt" gives "", "a" and "b.txt".
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start))
    {
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    parts.push_back(path.substr(start)); // the file name, empty for a folder
    return parts;
}

std::string DecodeEscapes(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must exist and be valid, otherwise the "%" stays as it is. "%20" gives 2 *
        // 16 + 0 = 32, a space; decoded output is not scanned again.
        int high = i + 2 < text.size() && text[i] == '%' ? HexDigitValue(text[i + 1]) : -1;
        int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
        if (low >= 0)
        {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        }
        else
        {
            decoded += text[i];
        }
    }
    return decoded;
}
} // namespace

ScriptRuntime::Ref<System::String> PathUtility::MakeRelative(ScriptRuntime::Ref<System::String> path,
                                                             ScriptRuntime::Ref<System::String> basePath)
{
    std::string target = path->ToUtf8();
    std::string base = basePath->ToUtf8();
    for (std::string* text : {&target, &base})
        for (char& c : *text)
            if (c == '\\')
                c = '/';
    // Without the final slash the base's last folder would pass for a file name and get no "../".
    if (base.empty() || base.back() != '/')
        base += '/';
    std::vector<std::string> to = Segments(target);
    std::vector<std::string> from = Segments(base);
    if (to.empty() || from.empty() || to[0] != from[0])
        return System::String::FromUtf8(DecodeEscapes(target));
    // Folders both paths share, the target's file name never counted as one.
    size_t shared = 0;
    // Base "C:/game/data" and target "C:/game/art/a.png" share 2 names, leaving one folder to
    // climb: "../art/a.png".
    while (shared + 1 < from.size() && shared + 1 < to.size() && from[shared] == to[shared])
        ++shared;
    std::string relative;
    for (size_t i = shared; i + 1 < from.size(); ++i)
        relative += "../";
    for (size_t i = shared; i < to.size(); ++i)
        relative += to[i] + (i + 1 < to.size() ? "/" : "");
    return System::String::FromUtf8(DecodeEscapes(relative));
}
} // namespace Ostrevan
