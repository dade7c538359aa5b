#pragma once
// The text key of one issue of the level validator's result. Main thread.
#include "Game/Events/GameEvent.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "Game/LevelEditor/IValidationSource.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
using ScriptRuntime::Ref;
// Single bits, ascending; the values are stored in issue texts and compared by the validation lists.
enum class ValidationIssue : int32_t
{
    StoredBridgeInvalid = 1,
    CurrentBridgeInvalid = 2,
    LinkUnsatisfied = 4,
    Blocked = 8,
    Unsupported = 16,
    Misaligned = 32,
    LinkMissing = 64,
    PathBlocked = 128,
    PathUnsupported = 256,
    WrongSurface = 512,
};

class SCRIPT_ATTR(Serializable) IssueText final : public System::Object
{
    SCRIPT_CLASS(IssueText, System::Object)

public:
    int32_t issue = 0;
    Ref<System::String> textKey;
};
} // namespace Brenvik
