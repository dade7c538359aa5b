/*
 * Waits by polling: the first advance stamps the start time, and later ones compare the clock with
 * that stamp until Reset makes the next advance stamp anew.
 */
#include "Game/SceneRequests/RealtimeWait.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace Brenvik
{
bool RealtimeWait::MoveNext()
{
    const float now = QuarnEngine::Time::get_realtimeSinceStartup();
    if (state == kNotStarted)
    {
        startTime = now;
        state = kWaiting;
    }
    // With a start of 10 and a duration of 0.5, advances return true below 10.5 and false from
    // there on; a zero duration ends at the first advance.
    return now < startTime + duration;
}
} // namespace Brenvik
