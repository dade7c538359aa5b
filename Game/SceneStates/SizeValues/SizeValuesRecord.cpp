/*
 * Sets the size to (1, 1) in the managed constructor once the base constructor has run, the same
 * default as the field's initialiser.
 */
#include "Game/SceneStates/SizeValues/SizeValuesRecord.h"

#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
using OstrevanDiagnostics::DebugGuiLayout;

void SizeValuesRecord::Ctor()
{
    Object::Ctor();
    size = QuarnEngine::Vector2{1.0f, 1.0f};
}
} // namespace Brenvik
