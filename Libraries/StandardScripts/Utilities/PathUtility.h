#pragma once
// A path relative to a base folder, as "../" steps and the remaining names: both paths are absolute,
// "\\" counts as "/", the base is a folder (a trailing "/" is added when missing), and %XX escapes in the
// result are decoded. A path on another root than the base comes back whole. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class PathUtility : public System::Object
{
    SCRIPT_CLASS(PathUtility, System::Object)

public:
    static ScriptRuntime::Ref<System::String> MakeRelative(ScriptRuntime::Ref<System::String> path,
                                                           ScriptRuntime::Ref<System::String> basePath);
};
} // namespace Ostrevan
