/*
 * Drives small views from scene state: materials from a float or a preset name, visibility from a
 * flag, console entries from a file list and a label from the pointer controller. The behaviours
 * look up their sources in OnInitialize and use them in OnRefresh, so a refresh depends on that
 * lookup having succeeded. MaterialKeywordToggle works differently: Awake caches its material and
 * property id, and Update then relies on them every frame without checking again.
 */
#include "Game/Screens/ScreenViews.h"

#include "Libraries/Diagnostics/Console/DeveloperConsole.h"
#include "Libraries/FileSystem/Manager/FileSystemManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Shader.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
namespace ScreenViewsCpp
{
// The keys of the three entries a new component offers: the presets of the settings menu.
constexpr const char* kDefaultKeys[] = {"low", "medium", "high"};

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace ScreenViewsCpp

void MaterialKeywordToggle::Awake()
{
    targetRenderer = GetComponent<QuarnEngine::Renderer>();
    if (!targetRenderer)
        ScriptRuntime::ThrowNullReference();
    propertyId = QuarnEngine::Shader::PropertyToID(ScreenViewsCpp::Text(kPropertyName));
    sharedMaterial = targetRenderer->get_sharedMaterial();
    if (!sharedMaterial)
        ScriptRuntime::ThrowNullReference();
    // The starting side is read from the material, so the first SetKeyword does nothing if the low
    // keyword is already on and wanted.
    keywordOn = sharedMaterial->IsKeywordEnabled(ScreenViewsCpp::Text(kLowKeyword));
}

void MaterialKeywordToggle::Update()
{
    sharedMaterial->SetFloat(propertyId, value);
    // The comparison is strict: 0.9 selects the low keyword, while a value equal to the threshold
    // selects the high one.
    SetKeyword(value < kThreshold);
}

void MaterialKeywordToggle::SetKeyword(bool on)
{
    if (on == keywordOn)
        return;
    // Both keywords are changed together, so that after a switch one is on and the other off.
    sharedMaterial->EnableKeyword(ScreenViewsCpp::Text(on ? kLowKeyword : kHighKeyword));
    sharedMaterial->DisableKeyword(ScreenViewsCpp::Text(on ? kHighKeyword : kLowKeyword));
    keywordOn = on;
}

void KeyedMaterial::Ctor() {}

void KeyedMaterial::Ctor(Ref<System::String> entryKey)
{
    key = entryKey;
}

void MaterialByKey::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    materials = ScriptRuntime::New<System::Collections::Generic::List<KeyedMaterial>>();
    // These entries get a key but no material; the materials have to be assigned separately.
    for (const char* key : ScreenViewsCpp::kDefaultKeys)
        materials->Add(ScriptRuntime::New<KeyedMaterial>(ScreenViewsCpp::Text(key)));
}

Ref<System::Object> MaterialByKey::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> MaterialByKey::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<PresetSelector>(this, keySource));
    // Runs after the yielded initialisation, and a renderer that was already assigned is kept.
    if (!targetRenderer)
        targetRenderer = GetComponent<QuarnEngine::Renderer>();
}

void MaterialByKey::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!keySource || !keySource->get_CurrentPreset() || !targetRenderer)
        ScriptRuntime::ThrowNullReference();
    Ref<System::String> key = keySource->get_CurrentPreset()->name;
    // The first equal key wins, so a later duplicate is never reached. With the default entries,
    // "medium" fails against "low", matches the second entry and returns before the fallback
    // below.
    for (const Ref<KeyedMaterial>& entry : *materials)
        if (entry && System::String::Equals(entry->key.Get(), key.Get()))
        {
            targetRenderer->set_sharedMaterial(entry->material);
            return;
        }
    targetRenderer->set_sharedMaterial(defaultMaterial);
}

void ScreenFlag::set_isSet(bool value)
{
    if (value == isSet)
        return;
    isSet = value;
    NotifyChanged();
}

Ref<System::Object> FlagVisibility::OnInitialize()
{
    Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
    // The base class's own initialisation is returned along with the lookup, so that it is not
    // lost by overriding.
    return Ostrevan::RoutineSet::Of(defaults, ResolveComponent<ScreenFlag>(this, source));
}

void FlagVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    if (!source)
        ScriptRuntime::ThrowNullReference();
    SetVisible(source->isSet);
}

void ConsoleFileRegistration::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    fileNames = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

Ref<System::Object> ConsoleFileRegistration::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ConsoleFileRegistration::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    co_yield nullptr; // the console registers itself first
    Ref<OstrevanDiagnostics::DeveloperConsole> console = OstrevanDiagnostics::DeveloperConsole::get_Instance();
    // Root and name are joined as they stand, with no separator added: "/data/" and "log.txt" give
    // "/data/log.txt".
    const std::string root = OstrevanFiles::FileSystemManager::get_RootPath()->ToUtf8();
    for (const Ref<System::String>& name : *fileNames)
        console->AddFileEntry(System::String::FromUtf8(root + name->ToUtf8()), false, System::String::Empty());
}

Ref<System::String> PointerHandlerLabel::Format(Ref<PointerInputController> from)
{
    // A missing controller and a missing description both give an empty label.
    if (!from)
        return System::String::Empty();
    Ref<System::Object> description = from->GetHandlerDescription();
    return description ? description->ToString() : System::String::Empty();
}
} // namespace Brenvik
