#pragma once
// The redirect resolver the module installs: script code's WebRequestUtils.RedirectTo answers on the
// background worker (its thread attached to the script runtime for the call). What the script method
// throws is logged with "QuarnWebRequest redirect failed: " before the message and answered with an
// empty text, which fails the next hop. Without the script runtime or the method, the engine's own
// reference resolution answers.
#include "Runtime/Core/Containers/String.h"

core::string ResolveWebRequestRedirectThroughScript(const core::string& currentUrl, const core::string& location);
