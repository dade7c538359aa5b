#pragma once
// Anything that gives a highlight element (a connectable level object as the editor's connection display meets it).
// Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class IHighlightElementSource
{
    SCRIPT_INTERFACE(IHighlightElementSource)

public:
    virtual ScriptRuntime::Ref<IHighlightElement> get_Element() = 0;
};
} // namespace Brenvik
