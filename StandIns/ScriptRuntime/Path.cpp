/*
 * Joins and splits paths by searching their UTF-16 text for the last "/" and the last ".". The
 * parts are views into the caller's string, and a new String is made only for a result that is not
 * already at hand. Extensions are looked for in the file name alone, so the dot in "a.b/c" does
 * not count.
 */
#include "StandIns/ScriptRuntime/Path.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <string>

namespace System::IO
{
using ScriptRuntime::Ref;

namespace PathCpp
{
std::u16string_view FileNameOf(std::u16string_view path)
{
    // A path ending in "/" has an empty file name: for "a/b/" the view starts at the end of the
    // text.
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The position of the extension's "." in the file name, or npos.
size_t ExtensionStart(std::u16string_view name)
{
    // A dot at the end starts no extension ("a." has none), while a leading one does: ".x" is all
    // extension.
    const size_t dot = name.find_last_of(u'.');
    return dot == std::u16string_view::npos || dot + 1 == name.size() ? std::u16string_view::npos : dot;
}
} // namespace PathCpp

Ref<String> Path::Combine(Ref<String> path1, Ref<String> path2)
{
    if (path1.IsNull())
        ScriptRuntime::ThrowArgumentNull("path1");
    if (path2.IsNull())
        ScriptRuntime::ThrowArgumentNull("path2");
    const std::u16string_view first = path1->View();
    const std::u16string_view second = path2->View();
    // Must come before the rooted test, since front() needs a non-empty view.
    if (second.empty())
        return path1;
    if (first.empty() || second.front() == DirectorySeparatorChar)
        return path2;
    // Neither part is empty here, so back() is valid. "a" and "/"-ended "a/" both join with "b" to
    // "a/b".
    std::u16string joined(first);
    if (joined.back() != DirectorySeparatorChar)
        joined.push_back(DirectorySeparatorChar);
    joined.append(second);
    return String::New(joined);
}

bool Path::IsPathRooted(Ref<String> path)
{
    return !path.IsNull() && path->GetLength() > 0 && path->View().front() == DirectorySeparatorChar;
}

Ref<String> Path::GetDirectoryName(Ref<String> path)
{
    if (path.IsNull())
        return Ref<String>();
    const std::u16string_view text = path->View();
    if (text.empty())
        ScriptRuntime::ThrowArgument("The path is not of a legal form.", "path");
    size_t slash = text.find_last_of(u'/');
    if (slash == std::u16string_view::npos)
        return String::Empty();
    size_t end = slash;
    while (end > 0 && text[end - 1] == u'/')
        --end; // "a//b" has the folder "a"
    // Only separators precede the name. "/" and "//" are the root itself and give null; "/a" has
    // slash 0 and length 2, so its folder is "/".
    if (end == 0)
        return slash + 1 == text.size() ? Ref<String>() : String::New(u"/");
    return String::New(text.substr(0, end));
}

Ref<String> Path::GetFileName(Ref<String> path)
{
    return path.IsNull() ? Ref<String>() : String::New(PathCpp::FileNameOf(path->View()));
}

Ref<String> Path::GetExtension(Ref<String> path)
{
    if (path.IsNull())
        return Ref<String>();
    const std::u16string_view name = PathCpp::FileNameOf(path->View());
    const size_t dot = PathCpp::ExtensionStart(name);
    return dot == std::u16string_view::npos ? String::Empty() : String::New(name.substr(dot));
}

Ref<String> Path::GetFileNameWithoutExtension(Ref<String> path)
{
    if (path.IsNull())
        return Ref<String>();
    const std::u16string_view name = PathCpp::FileNameOf(path->View());
    // Does not use ExtensionStart, because a trailing dot is dropped here too: "a." gives "a",
    // although its extension is empty.
    const size_t dot = name.find_last_of(u'.');
    return String::New(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}
} // namespace System::IO
