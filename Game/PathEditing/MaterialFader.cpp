/*
 * Fades a renderer's material in or out over time, following a switchable object, and swaps in
 * another material while paths are edited. A refresh only records the direction and picks the
 * material; Update moves the time and writes the progress.
 */
#include "Game/PathEditing/MaterialFader.h"

#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Switches/SwitchableObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Time.h"

#include <algorithm>

namespace Brenvik
{
Ref<System::Object> MaterialFader::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> MaterialFader::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       ResolveComponent<SwitchableObject>(this, fadeSource),
                                       ResolveComponent<LevelEditor>(this, modeSource));
    // Read after the yield, once the base class and both lookups are done.
    targetRenderer = GetComponent<QuarnEngine::Renderer>();
    material = targetRenderer->get_material();
}

void MaterialFader::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (Ostrevan::DependencyReadiness::IsDependencyReady(this, fadeSource))
        fadingIn = fadeSource->get_IsOn();
    // Puts back the same material object that was stored, which ApplyProgress relies on when it
    // compares the two.
    if (targetRenderer && Ostrevan::DependencyReadiness::IsDependencyReady(this, modeSource))
        targetRenderer->set_sharedMaterial(modeSource->get_Mode() == EditorToolMode::Paths ? alternativeMaterial
                                                                                           : material);
}

void MaterialFader::Update()
{
    const float step = QuarnEngine::Time::get_deltaTime();
    // A reversal goes on from the current time: at 1.5 of 2 seconds, fading out takes 1.5 seconds.
    fadeTime = std::clamp(fadingIn ? fadeTime + step : fadeTime - step, 0.0f, std::max(fadeDuration, 0.0f));
    ApplyProgress(Progress());
}

float MaterialFader::Progress()
{
    // Without a duration the progress is 1 in both directions, which also avoids dividing by zero.
    return fadeDuration > 0.0f ? std::clamp(fadeTime / fadeDuration, 0.0f, 1.0f) : 1.0f;
}

void MaterialFader::ApplyProgress(float value)
{
    // Nothing is written while the other material is on, but the time runs on, so the fade resumes
    // further along.
    if (!material || !targetRenderer || targetRenderer->get_sharedMaterial() != material)
        return;
    Ref<System::String> property = SCRIPT_STR(kFadeProperty);
    if (material->GetFloat(property) != value)
        material->SetFloat(property, value);
}

void MaterialFader::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    if (material)
        QuarnEngine::Object::Destroy(material);
}
} // namespace Brenvik
