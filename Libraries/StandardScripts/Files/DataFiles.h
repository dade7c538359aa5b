#pragma once
// File operations on the game's data files: relative names are taken under the application's
// persistent data folder (Application.persistentDataPath), paths accept both slash kinds, and texts
// are stored compactly as their UTF-16 code units (little-endian, no byte-order mark, no terminator).
// Saves (WriteBytes, WriteText, WriteLines) replace the file atomically through the class library's
// File.WriteAllBytes, so an interrupted save leaves the old file whole. File errors pass to the caller
// as the class library's exceptions. Main thread for everything that makes a full path (it reads the
// engine's data path); the path parsing and ReadToEnd on any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class DataFiles : public System::Object
{
    SCRIPT_CLASS(DataFiles, System::Object)

public:
    SCRIPT_HIDDEN static constexpr int32_t kReadChunkBytes = 1024;

    // Made full paths first. A missing file is no error to DeleteFile; a missing folder on the way is.
    static void DeleteFile(Ref<System::String> path);
    static bool FileExists(Ref<System::String> path);
    static void WriteBytes(Ref<System::String> path, Ref<System::Array<uint8_t>> bytes);
    static Ref<System::Array<uint8_t>> ReadBytes(Ref<System::String> path);
    static void WriteText(Ref<System::String> path, Ref<System::String> text);
    // The lines joined by line feeds.
    static void WriteLines(Ref<System::String> path, Ref<System::Array<System::String>> lines);
    // A file of odd length raises ArgumentException (its last byte has no partner).
    static Ref<System::String> ReadText(Ref<System::String> path);
    // ReadText without carriage returns, split at line feeds (a final line feed gives an empty last line).
    static Ref<System::Array<System::String>> ReadLines(Ref<System::String> path);
    // The normalised path when it is absolute or already under the data folder, else the normalised
    // data folder, "/" and the normalised path.
    static Ref<System::String> GetFullPath(Ref<System::String> path);

    // On the path as given.
    static Ref<System::IO::DirectoryInfo> CreateDirectory(Ref<System::String> path);
    static void DeleteDirectory(Ref<System::String> path);
    static bool DirectoryExists(Ref<System::String> path);

    // Backslashes made forward slashes, then one trailing slash removed.
    static Ref<System::String> NormalizePath(Ref<System::String> path);
    // "" without a separator; else everything before the last separator, then "/".
    static Ref<System::String> GetDirectory(Ref<System::String> path);
    // What follows the last separator (the whole path without one).
    static Ref<System::String> GetFileName(Ref<System::String> path);
    // Null without a full stop, else "." and what follows the last full stop.
    static Ref<System::String> GetExtension(Ref<System::String> name);
    static Ref<System::String> GetFileNameWithoutExtension(Ref<System::String> path);
    // The first part, up to its separator (excluded); the whole path without a separator.
    static Ref<System::String> GetRootPart(Ref<System::String> path);
    // Reads 1024 bytes at a time until a read returns fewer; a new memory stream at position 0.
    static Ref<System::IO::Stream> ReadToEnd(Ref<System::IO::Stream> stream);
    // The low bytes of a, b, c and d, from the lowest byte up.
    static int32_t PackBytes(int32_t a, int32_t b, int32_t c, int32_t d);
    // Raises NotImplementedException.
    static void Unsupported();
};
} // namespace Ostrevan
