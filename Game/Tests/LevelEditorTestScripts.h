#pragma once
// Script classes of the level editor's tests: an editor tool that counts its cancellations, and a pad
// cursor standing at a set screen position.
#include "Game/LevelEditor/EditorInputBehaviour.h"
#include "Game/LevelPresentation/IControllerCursor.h"

#include <cstdint>

namespace GameTests
{
using ScriptRuntime::Ref;

class CountingEditorTool final : public Brenvik::EditorInputBehaviour
{
    SCRIPT_CLASS(CountingEditorTool, Brenvik::EditorInputBehaviour)

public:
    void CancelInteraction() override { ++cancels; }

    int32_t cancels = 0;
};

class FixedPadCursor final : public Ostrevan::ExtendedBehaviour, public Brenvik::IControllerCursor
{
    SCRIPT_CLASS(FixedPadCursor, Ostrevan::ExtendedBehaviour)

public:
    // One a scene, as the real cursor.
    bool IsSingletonObject() override { return true; }
    void UpdateCursor(bool, float) override {}
    Ref<System::Object> TargetAt(QuarnEngine::Vector2) override { return nullptr; }
    QuarnEngine::Vector2 get_ScreenPosition() override { return position; }

    QuarnEngine::Vector2 position{};
};
} // namespace GameTests
