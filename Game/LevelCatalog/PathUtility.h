#pragma once
// The app layer's path helpers: the directory of a file path, a directory joined with a name, and a name
// joined with an extension by the extension separator. A name for that join must be a plain name: one
// holding the extension separator, a path separator or ".." raises ArgumentException (a player's name
// must neither hide a second extension nor reach outside the directory). Stateless; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PathUtility final : public System::Object
{
    SCRIPT_CLASS(PathUtility, System::Object)

public:
    static Ref<System::String> DirectoryOf(Ref<System::String> filePath);
    static Ref<System::String> Join(Ref<System::String> directory, Ref<System::String> name);
    static Ref<System::String> WithExtension(Ref<System::String> name, Ref<System::String> extension);
};
} // namespace Brenvik
