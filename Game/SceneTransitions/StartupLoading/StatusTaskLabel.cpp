/*
 * Copies the task's message into the Text on its own object at each refresh. Initialisation
 * fetches the text first, then waits for the base initialisation and the task lookup together.
 */
#include "Game/SceneTransitions/StartupLoading/StatusTaskLabel.h"

#include "Game/SceneTransitions/StartupLoading/StatusTask.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> StatusTaskLabel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StatusTaskLabel::InitializeSteps()
{
    text = GetComponent<QuarnEngine::UI::Text>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<StatusTask>(this, source));
}

void StatusTaskLabel::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // The source is dereferenced only after the readiness check has passed. A null message keeps
    // the text already shown, whereas the empty message a StatusTask starts with clears it.
    if (text && Ostrevan::DependencyReadiness::IsDependencyReady(this, source.GetObject()) && source->message)
        text->set_text(source->message);
}
} // namespace Brenvik
