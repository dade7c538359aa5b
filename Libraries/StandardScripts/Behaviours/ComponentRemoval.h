#pragma once
// Destroying a list of components at once in an order the engine accepts: a component goes only after
// every component that requires it (RequireComponent on its class or a base class) is gone, since the
// engine refuses to destroy a component another still requires. The ordering graph is built per call
// from the components' types. A second, built-in rule puts the 3D joints before the rigid body they
// hold; the physics image defines no joint class, so that rule matches nothing while it has none. Main thread.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/Component.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Ostrevan
{
class ComponentRemoval : public System::Object
{
    SCRIPT_CLASS(ComponentRemoval, System::Object)

public:
    using ComponentList = System::Collections::Generic::List<QuarnEngine::Component>;

    // Destroys the listed components (DestroyImmediate) in requirement order, taking each out of the list.
    // False when a requirement cycle left nothing that could go first: what was destroyed stays
    // destroyed, the rest stays listed. An empty list gives true.
    static bool DestroyInOrder(ScriptRuntime::Ref<ComponentList> components);
    // The attribute's first, second and third type, each only when set.
    static ScriptRuntime::Ref<System::Collections::Generic::List<System::Type>>
    RequiredTypes(ScriptRuntime::Ref<QuarnEngine::RequireComponent> attribute);
    // The base class whose components go before a rigid body: none while the physics image has no joint.
    static ScriptRuntime::Ref<System::Type> GetJointBaseType() { return {}; }
};
} // namespace Ostrevan
