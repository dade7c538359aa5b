#pragma once
// ILevelProvider: the current level as the selection and the input read it: whether there is one, and its
// type (1 for a level made with the level editor); implemented by the scene's level source. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
namespace LevelTypes
{
constexpr int32_t kEditorMade = 1;
// The type without a current level.
constexpr int32_t kNone = -1;
} // namespace LevelTypes

class ILevelProvider
{
    SCRIPT_INTERFACE(ILevelProvider)

public:
    virtual bool get_HasLevel() = 0;
    // LevelTypes::kNone without a current level.
    virtual int32_t get_CurrentLevelType() = 0;
    // Whether the current level takes its portal limit from the scene instead of the portal kind.
    virtual bool get_UsesScenePortalLimit() = 0;
};
} // namespace Brenvik
