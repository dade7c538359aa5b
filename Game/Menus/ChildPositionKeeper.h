#pragma once
// Keeps the direct children of its object in place when the object moves: each frame a top keeper (one whose parent has
// no keeper) moves the children back by the object's movement since the position it recorded, once that movement passes
// 0.001 (smaller moves add up until then), and then does the same for the keepers below it that registered with it, in
// their order. Main thread.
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
} // namespace Brenvik
