#pragma once
// ElementHolder: a holder into which one level editor object is attached: the object's root goes under
// holdTransform (keeping its local scale, not its world position) and the object records the holder.
// A holder with any child under holdTransform is occupied and accepts nothing; otherwise it accepts
// every kind but its excluded ones. Detaching puts the root back under the holder's own parent. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelEditorObject;

class ElementHolder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ElementHolder, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<LevelEditorObject> get_Held() { return held; }
    void set_Held(Ref<LevelEditorObject> value) { held = value; }
    bool get_IsOccupied();
    bool CanAccept(Ref<LevelEditorObject> candidate);
    // Takes the editor object already lying under holdTransform as the held one.
    void AdoptChild();
    void Attach(Ref<LevelEditorObject> candidate);
    void Detach(Ref<LevelEditorObject> candidate);

    Ref<QuarnEngine::Transform> holdTransform;
    Ref<LevelEditorObject> held;
    Ref<System::Collections::Generic::HashSet<int32_t>> excludedKinds; // kind numbers

private:
    // The object's root: its snap anchor's pivot, else its own transform.
    SCRIPT_HIDDEN static Ref<QuarnEngine::Transform> RootOf(const Ref<LevelEditorObject>& object);
    SCRIPT_HIDDEN static void MoveUnder(const Ref<LevelEditorObject>& object, Ref<QuarnEngine::Transform> parent);
};
} // namespace Brenvik
