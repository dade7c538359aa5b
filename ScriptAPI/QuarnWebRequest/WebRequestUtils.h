#pragma once
// QuarnEngineInternal.WebRequestUtils: the URL rules of web requests. The engine resolves every
// redirect it follows through RedirectTo (on a background worker attached to the script runtime).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngineInternal
{
class WebRequestUtils final : public System::Object
{
    SCRIPT_CLASS(WebRequestUtils, System::Object)

public:
    // The absolute URL a redirect's "Location" names: an absolute location stands alone, a relative one
    // is resolved against baseUri (RFC 3986, section 5.2). A null argument raises
    // ArgumentNullException, a relative location against a base that is not absolute FormatException.
    static ScriptRuntime::Ref<System::String> RedirectTo(ScriptRuntime::Ref<System::String> baseUri,
                                                         ScriptRuntime::Ref<System::String> redirectUri);
};
} // namespace QuarnEngineInternal
