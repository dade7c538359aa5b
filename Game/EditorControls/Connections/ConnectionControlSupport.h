#pragma once
// The highlight element of the selected object's element source, what the connection tool's controls act on and follow.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class IHighlightElement;
class IHighlightElementSource;

namespace ConnectionControlSupport
{
// The source's element; none without a source.
Ref<IHighlightElement> ElementOf(const Ref<IHighlightElementSource>& source);
} // namespace ConnectionControlSupport
} // namespace Brenvik
