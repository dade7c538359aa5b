#pragma once
// EditorObjectRegistry: the level's placed objects in the order they were added, each with its integer kind
// and the body whose transform gives its position (the object's own transform without one); the
// building cursor snaps to those of kind 4 in the pad mode. One per level scene. LevelEditorObject: one such
// object, added to the scene's set when it is enabled and removed when disabled. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Vector3.h"

#include <cstdint>

namespace QuarnEngine
{
class Component;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

// The object kinds the building input reads.
namespace EditorObjectKinds
{
constexpr int32_t kCursorTarget = 4;
} // namespace EditorObjectKinds

class LevelEditorObject final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelEditorObject, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    void OnDisable();
    QuarnEngine::Vector3 get_Position();

    int32_t kind = 0;
    Ref<QuarnEngine::Component> body;
};

class EditorObjectRegistry final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorObjectRegistry, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    void Ctor();
    void Add(Ref<LevelEditorObject> placed);
    void Remove(Ref<LevelEditorObject> placed);
    int32_t get_Count() { return objects->Count(); }
    Ref<LevelEditorObject> Get(int32_t index) { return (*objects)[index]; }

    Ref<System::Collections::Generic::List<LevelEditorObject>> objects;
    SCRIPT_EVENT(SnapshotStarting, System::Action<>)
};
} // namespace Brenvik
