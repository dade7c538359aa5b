#pragma once
// Small screen views. MaterialKeywordToggle drives its renderer's shared material every frame: the
// float property from value, keyword "DETAIL_LOW" below 0.95, else "DETAIL_HIGH" (switched only when the
// side changes). MaterialByKey gives its renderer the material of the first entry keyed by the current
// preset's name (one without a material empties the slot), else defaultMaterial. FlagVisibility shows
// its children while its ScreenFlag is set. ConsoleFileRegistration lists its files, under the file
// system's root, in the developer console, in order. PointerHandlerLabel shows the pointer handler's
// description; the rest add nothing. A missing renderer, material or key source raises
// NullReferenceException. Main thread.
#include "Game/Input/InputReceiver.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Screens/PresetSelector.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/UI/CanvasScaler.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
class MaterialKeywordToggle final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MaterialKeywordToggle, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kPropertyName = "_DetailLevel";
    SCRIPT_HIDDEN static constexpr const char* kLowKeyword = "DETAIL_LOW";
    SCRIPT_HIDDEN static constexpr const char* kHighKeyword = "DETAIL_HIGH";
    // Compared as a float: 0.95 set in the scene is the float nearest 0.95, just below the double 0.95.
    SCRIPT_HIDDEN static constexpr float kThreshold = 0.95f;

    void Awake();
    void Update();
    void SetKeyword(bool on);

    Ref<QuarnEngine::Material> sharedMaterial;
    Ref<QuarnEngine::Renderer> targetRenderer;
    bool keywordOn = false;
    int32_t propertyId = 0;
    float value = 0.0f;
};

class SCRIPT_ATTR(Serializable) KeyedMaterial final : public System::Object
{
    SCRIPT_CLASS(KeyedMaterial, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> entryKey);

    Ref<System::String> key;
    Ref<QuarnEngine::Material> material;
};

class MaterialByKey final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(MaterialByKey, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<PresetSelector> keySource;
    Ref<QuarnEngine::Renderer> targetRenderer;
    Ref<QuarnEngine::Material> defaultMaterial;
    Ref<System::Collections::Generic::List<KeyedMaterial>> materials;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

class ScreenFlag final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ScreenFlag, Ostrevan::ExtendedBehaviour)

public:
    bool get_isSet() { return isSet; }
    // A change notifies what follows the flag.
    void set_isSet(bool value);

    bool isSet = false;
};

class FlagVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(FlagVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ScreenFlag> source;
};

class ConsoleFileRegistration final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConsoleFileRegistration, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;

    Ref<System::Collections::Generic::List<System::String>> fileNames;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

class PointerHandlerLabel final : public BoundLabel<PointerInputController>
{
    SCRIPT_CLASS(PointerHandlerLabel, BoundLabel<PointerInputController>)

public:
    Ref<System::String> Format(Ref<PointerInputController> from) override;
};

class CanvasScalerVariant final : public QuarnEngine::UI::CanvasScaler
{
    SCRIPT_CLASS(CanvasScalerVariant, QuarnEngine::UI::CanvasScaler)
};

class PlainExtendedBehaviour final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PlainExtendedBehaviour, Ostrevan::ExtendedBehaviour)
};

class PlainInputReceiver final : public InputReceiver
{
    SCRIPT_CLASS(PlainInputReceiver, InputReceiver)
};
} // namespace Brenvik
