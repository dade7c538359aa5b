#pragma once
// PlacedObjectSet: the level's placed objects in the order they were added, each with its integer kind
// and the body whose transform gives its position (the object's own transform without one); the
// building cursor snaps to those of kind 4 in the pad mode. One per level scene. PlacedObject: one such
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
namespace PlacedObjectKinds
{
constexpr int32_t kCursorTarget = 4;
} // namespace PlacedObjectKinds

class PlacedObject final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PlacedObject, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    void OnDisable();
    QuarnEngine::Vector3 get_Position();

    int32_t kind = 0;
    Ref<QuarnEngine::Component> body;
};

class PlacedObjectSet final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PlacedObjectSet, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    void Ctor();
    void Add(Ref<PlacedObject> placed);
    void Remove(Ref<PlacedObject> placed);
    int32_t get_Count() { return objects->Count(); }
    Ref<PlacedObject> Get(int32_t index) { return (*objects)[index]; }

    Ref<System::Collections::Generic::List<PlacedObject>> objects;
};
} // namespace Brenvik
