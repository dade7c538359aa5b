#pragma once
// The resolution options' screen change: the resolution in the screen's current mode, with its refresh rate in full
// screen. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Screen.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace ResolutionOptionsDetail
{
using QuarnEngine::Resolution;
using QuarnEngine::Screen;

inline void SetScreen(const Resolution& resolution)
{
    if (!Screen::get_fullScreen())
        Screen::SetResolution(resolution.m_Width, resolution.m_Height, false);
    else
        Screen::SetResolution(resolution.m_Width, resolution.m_Height, Screen::get_fullScreenMode(), resolution.m_RefreshRate);
}
} // namespace ResolutionOptionsDetail
} // namespace Brenvik
