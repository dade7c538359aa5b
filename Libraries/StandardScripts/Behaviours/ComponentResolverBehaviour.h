#pragma once
// A scene component that offers the components below its own game object to the library's component
// lookup: registered among the resolvers while it is active, it answers a lookup by type, and by name
// skipping the requester, from its own subtree wherever the lookup started; disabled, inactive or
// destroyed it answers null. EagerComponentResolver registers already when made, so it answers before
// it is activated. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentResolvers.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

namespace Ostrevan
{
class ComponentResolverBehaviour : public TaskBehaviour, public IComponentResolver
{
    SCRIPT_CLASS(ComponentResolverBehaviour, TaskBehaviour)

public:
    Ref<System::Object> Resolve(Ref<QuarnEngine::Transform> start, Ref<System::Type> type, Ref<System::String> name,
                                Ref<QuarnEngine::Component> requester, bool includeInactive) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnUninitialize() override;
};

class EagerComponentResolver : public ComponentResolverBehaviour
{
    SCRIPT_CLASS(EagerComponentResolver, ComponentResolverBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnUninitialize() override;

private:
    Ref<System::Collections::IEnumerator> NothingToDo();
};
} // namespace Ostrevan
