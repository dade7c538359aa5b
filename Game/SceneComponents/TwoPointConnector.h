#pragma once
// TwoPointConnector: an object that spans two end objects. Around an edit that moves the ends together
// with the object (a replacement copying poses), BeginEdit records both ends' world positions, once per
// edit, and EndEdit closes the edit, taking the ends' positions then as the last ones. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class TwoPointConnector final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TwoPointConnector, QuarnEngine::MonoBehaviour)

public:
    // A second begin before the end keeps the first recording.
    void BeginEdit();
    // Nothing outside an edit.
    void EndEdit();
    bool get_IsEditing() const { return editing; }

    Ref<QuarnEngine::Component> endA;
    Ref<QuarnEngine::Component> endB;
    QuarnEngine::Vector3 lastA{};
    QuarnEngine::Vector3 lastB{};
    bool editing = false;

private:
    SCRIPT_HIDDEN void RecordEnds();
};
} // namespace Brenvik
