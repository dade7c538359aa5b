#pragma once
// System.IO.Path on this platform's paths (separator "/"; a path starting with it is rooted): joining
// and the parts of a path, as the class library answers them on Unix. Text only: nothing asks the file
// system. Any thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace System
{
class String;
}

namespace System::IO
{
class Path final : public Object
{
    SCRIPT_CLASS(Path, Object)

public:
    static constexpr char16_t DirectorySeparatorChar = u'/';

    // Null raises ArgumentNullException; a rooted second path replaces the first.
    static ScriptRuntime::Ref<String> Combine(ScriptRuntime::Ref<String> path1, ScriptRuntime::Ref<String> path2);
    // Null for null or the root; "" without a folder part; empty raises ArgumentException.
    static ScriptRuntime::Ref<String> GetDirectoryName(ScriptRuntime::Ref<String> path);
    static ScriptRuntime::Ref<String> GetFileName(ScriptRuntime::Ref<String> path); // null for null
    // From the last "." of the file name on ("" without one or when it ends the name); null for null.
    static ScriptRuntime::Ref<String> GetExtension(ScriptRuntime::Ref<String> path);
    static ScriptRuntime::Ref<String> GetFileNameWithoutExtension(ScriptRuntime::Ref<String> path);
    // Whether the path starts with the separator; false for null and empty.
    static bool IsPathRooted(ScriptRuntime::Ref<String> path);
};
} // namespace System::IO
