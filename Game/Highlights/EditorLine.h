#pragma once
// One straight world-space line the editor line drawer draws: its start, its end and its colour. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class EditorLine final : public System::Object
{
    SCRIPT_CLASS(EditorLine, System::Object)

public:
    QuarnEngine::Vector2 start{};
    QuarnEngine::Vector2 end{};
    QuarnEngine::Color color{};
};
} // namespace Brenvik
