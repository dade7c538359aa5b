#pragma once
// A WWW download of a URI's text. A file URI written without its authority ("file:/a/b") gets the
// empty one ("file:///a/b") after "file:", the form the download's file transport reads. Main thread.
#include "ScriptAPI/QuarnWebRequest/WWW.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class WebUtility : public System::Object
{
    SCRIPT_CLASS(WebUtility, System::Object)

public:
    // A null URI raises NullReferenceException.
    static ScriptRuntime::Ref<QuarnEngine::WWW> CreateWww(ScriptRuntime::Ref<System::String> uri);
};
} // namespace Ostrevan
