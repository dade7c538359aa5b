#pragma once
// Keepers of menu and level decoration:
// - ChildPositionKeeper: keeps the direct children of its object in place when the object moves: each
//   frame a top keeper (one whose parent has no keeper) moves the children back by the object's movement
//   since the position it recorded, once that movement passes 0.001 (smaller moves add up until then),
//   and then does the same for the keepers below it that registered with it, in their order.
// - ScaleKeeper: gives its object a fixed world scale (unless that is zero) and, when asked, a fixed world
//   rotation, at start when asked, and every frame outside play or in a level made in the editor.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ChildPositionKeeper final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ChildPositionKeeper, Ostrevan::ExtendedBehaviour)

public:
    static constexpr float kMinimumMove = 0.001f;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void Register();
    void Update();
    void Compensate();
    void OnDestroy();

    QuarnEngine::Vector3 recordedPosition{};
    bool initialized = false;
    Ref<System::Collections::Generic::List<ChildPositionKeeper>> children;
    bool isChild = false;

private:
    Ref<ChildPositionKeeper> ParentKeeper();
};

class ScaleKeeper final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScaleKeeper, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void Update();
    void Apply();

    bool keepScale = true;
    QuarnEngine::Vector3 worldScale{1.0f, 1.0f, 1.0f};
    bool keepRotation = false;
    QuarnEngine::Vector3 worldEulerAngles{};
    bool applyOnStart = false;
    bool applyEveryFrame = false;
};
} // namespace Brenvik
