#pragma once
// System.IO.File: whole-file operations. WriteAllBytes and WriteAllText replace the file atomically
// (WriteFileAtomically: a crash or full disk leaves the old file or the new one, never a mix), so
// they are the safe way for script code to save; a read-only file is refused as the class library
// refuses it. Failures raise the IO exceptions of IOError.h. Any thread.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/FileStream.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System::IO
{
class File final : public Object
{
    SCRIPT_CLASS(File, Object)

public:
    // True for a file, false for a folder, a missing entry or a null or empty path.
    static bool Exists(ScriptRuntime::Ref<String> path);
    // A missing file is no error; a missing folder on the way is (DirectoryNotFoundException).
    static void Delete(ScriptRuntime::Ref<String> path);
    // Renames the file; a missing source raises FileNotFoundException, an existing target IOException.
    static void Move(ScriptRuntime::Ref<String> sourceFileName, ScriptRuntime::Ref<String> destFileName);
    static ScriptRuntime::Ref<Array<uint8_t>> ReadAllBytes(ScriptRuntime::Ref<String> path);
    static void WriteAllBytes(ScriptRuntime::Ref<String> path, ScriptRuntime::Ref<Array<uint8_t>> bytes);
    // UTF-8; malformed bytes read as U+FFFD. Written without a byte-order mark.
    static ScriptRuntime::Ref<String> ReadAllText(ScriptRuntime::Ref<String> path);
    static void WriteAllText(ScriptRuntime::Ref<String> path, ScriptRuntime::Ref<String> contents);
    static ScriptRuntime::Ref<FileStream> OpenRead(ScriptRuntime::Ref<String> path);
    static ScriptRuntime::Ref<FileStream> Open(ScriptRuntime::Ref<String> path, FileMode mode, FileAccess access);
};
} // namespace System::IO
