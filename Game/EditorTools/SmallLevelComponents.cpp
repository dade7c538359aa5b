/*
 * Supplies the keyed settings with a two-entry table, and flips an object by the sign of a number.
 * The table is built from first and second, which Ctor gives their starting values. The flip works
 * separately: initialisation resolves the references, Listen ties Apply to the path's change
 * event, and Apply rewrites the local y scale.
 */
#include "Game/EditorTools/SmallLevelComponents.h"

#include "Game/LevelData/PolylinePath.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
void KeyedRecordSetup::Ctor()
{
    Ostrevan::Singleton<KeyedRecordSetup>::Ctor();
    first.Ctor(0, 1, 0.0f, 0);
    second.Ctor(0, 2, 0.0f, 0);
}

void KeyedRecordSetup::SetupIfPlaying()
{
    if (QuarnEngine::Application::get_isPlaying())
        Setup();
}

void KeyedRecordSetup::Setup()
{
    Ref<KeyedSettings> settings = KeyedSettings::get_Instance();
    if (!settings)
        return;
    // A fresh dictionary lets Setup run again: adding key 1 or 2 to the old table a second time
    // would fail as a duplicate.
    auto table = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, KeyedRecord>>();
    table->Add(1, first);
    table->Add(2, second);
    settings->table = table;
}

Ref<System::Object> PathFlip::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> PathFlip::Initialize()
{
    // A missing component is accepted without a logged error, since Listen does nothing without a
    // path and Apply nothing without a sign source.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    Ref<System::Object> pathStep = path ? Ostrevan::Routine::get_Completed()
                                        : Ref<System::Object>(ResolveComponent<PolylinePath>(this, path, {}, optional));
    Ref<System::Object> signStep =
        signSource ? Ostrevan::Routine::get_Completed()
                   : Ref<System::Object>(ResolveComponent<SignSource>(this, signSource, {}, optional));
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(), pathStep, signStep);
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
    // Enable, disable and the end of initialisation all come here, so a call that changes nothing
    // must not add Apply twice.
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
    scale.y = -std::fabs(scale.y) * sign;
    transform->set_localScale(scale);
}
} // namespace Brenvik
