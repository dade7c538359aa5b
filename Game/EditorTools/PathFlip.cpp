/*
 * Shows an object upright or mirrored through the sign of its local y scale. Initialisation looks
 * up the unset references, starts listening to the path if the component is enabled, and applies
 * the scale once. After that a change of the path runs Apply, while enabling and disabling switch
 * the subscription through Listen.
 */
#include "Game/EditorTools/PathFlip.h"

#include "Game/LevelData/PolylinePath.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
Ref<System::Object> PathFlip::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> PathFlip::Initialize()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    Ref<System::Object> pathStep = path ? Ostrevan::Routine::get_Completed()
                                        : Ref<System::Object>(ResolveComponent<PolylinePath>(this, path, {}, optional));
    Ref<System::Object> signStep =
        signSource ? Ostrevan::Routine::get_Completed()
                   : Ref<System::Object>(ResolveComponent<SignSource>(this, signSource, {}, optional));
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(), pathStep, signStep);
    // An enable that came before the path was found left m_Listening false, so the subscription is
    // made up for here.
    Listen(get_isActiveAndEnabled());
    Apply();
}

void PathFlip::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    Listen(true);
}

void PathFlip::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    Listen(false);
}

void PathFlip::Listen(bool on)
{
    if (on == m_Listening || !path)
        return;
    if (!m_OnPathChanged)
        m_OnPathChanged = System::Action<>::Bind<&PathFlip::Apply>(this);
    if (on)
        path->add_Changed(m_OnPathChanged);
    else
        path->remove_Changed(m_OnPathChanged);
    m_Listening = on;
}

void PathFlip::Apply()
{
    if (!signSource)
        return;
    Ref<QuarnEngine::Transform> transform = get_transform();
    QuarnEngine::Vector3 scale = transform->get_localScale();
    const float sign = signSource->value >= 0.0f ? 1.0f : -1.0f;
    // fabs drops the sign of the last run, so repeats do not toggle: a y of 2 or -2 gives -2 for a
    // value of 0 and 2 for -3.
    scale.y = -std::fabs(scale.y) * sign;
    transform->set_localScale(scale);
}
} // namespace Brenvik
