/*
 * Draws the level rows and turns a press into a restart: the chosen file's bytes go to
 * PendingLevelData first, then ReloadWithLevel clears the scene and loads the first one.
 * LevelRestarter supplies only the scene index here; its delay and its kept objects play no part.
 */
#include "Game/SceneRequests/DebugLevelList.h"

#include "Game/SceneRequests/LevelRestarter.h"
#include "Game/SceneRequests/PendingLevelData.h"
#include "Game/SceneRequests/RestartDetail.h"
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
using OstrevanDiagnostics::DebugGuiLayout;
using QuarnEngine::Object;

void DebugLevelList::Ctor()
{
    ExtendedBehaviour::Ctor();
    levels = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::TextAsset>>();
}

DebugGuiLayout DebugLevelList::DrawList(bool clickable, DebugGuiLayout cursor)
{
    for (int32_t i = 0; levels && i < levels->Count(); ++i)
    {
        Ref<QuarnEngine::TextAsset> level = (*levels)[i];
        if (!level)
            continue;
        // The row is taken before the clickable check, so the list has the same height whether or
        // not its buttons are drawn. Null entries take no row.
        const QuarnEngine::Rect row = DebugGuiLayout::NextRow(cursor, OstrevanDiagnostics::DebugGuiScale::get_RowHeight());
        if (!clickable)
            continue;
        if (QuarnEngine::GUI::Button(row, level->get_name(), OstrevanDiagnostics::DebugGuiStyles::get_Button()))
        {
            // Stored before the reload, which destroys the objects this list belongs to.
            PendingLevelData::Store(level->get_bytes());
            ReloadWithLevel();
        }
    }
    DebugGuiLayout::NextRow(cursor, kGap);
    return cursor;
}

void DebugLevelList::ReloadWithLevel()
{
    // Nothing is spared, not even objects under the root that LevelRestarter keeps.
    Ref<System::Array<Object>> objects = RestartDetail::AllGameObjects();
    for (int32_t i = 0; objects && i < objects->Length(); ++i)
        Object::Destroy((*objects)[i]);
    QuarnEngine::SceneManagement::SceneManager::LoadScene(LevelRestarter::kFirstScene);
}
} // namespace Brenvik
