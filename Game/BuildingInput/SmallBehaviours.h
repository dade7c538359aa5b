#pragma once
// The building screen's small behaviours: the guide line from the point being built (the drag's end, or
// the joint being moved) to its object, the colour applier of a UI graphic, the button that switches a
// behaviour by the debug switch, the building-state query, and components that only hold scene data.
// Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/Graphic.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class DebugSwitch;
class LinkBuilder;
class SelectionController;
class SelectionMode;

// Draws from the drag's end point while a link is dragged, else from the moved joint while selection mode
// is on, to this object; hidden otherwise (its points then stay as they were).
class GuideLine final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(GuideLine, Ostrevan::ExtendedBehaviour)

public:
    void OnEnable();
    void OnDisable();
    void OnRefresh() override;

    Ref<LinkBuilder> builder;
    Ref<SelectionController> selection;
    Ref<SelectionMode> mode;
    Ref<QuarnEngine::LineRenderer> line;

private:
    Ref<Ostrevan::ChangeCallback> m_OnChange;
};

// The colour a ColorApplier copies from its parents.
class ColorSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ColorSource, Ostrevan::ExtendedBehaviour)

public:
    QuarnEngine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

class ColorApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ColorApplier, Ostrevan::ExtendedBehaviour)

public:
    // The base routine, then the graphic on this object and the source in the parents.
    Ref<System::Object> OnInitialize() override;
    // The source's colour into the graphic, when both are there.
    void ApplySourceColor();
    // The own colour into the graphic (which must be there).
    void ApplyOwnColor();

    QuarnEngine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Ref<QuarnEngine::UI::Graphic> target;
    Ref<ColorSource> source;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// A click enables the behaviour while the debug switch is active, else disables it; without a switch a
// click does nothing.
class DebugButtonSwitch final : public ButtonClickHandler
{
    SCRIPT_CLASS(DebugButtonSwitch, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<QuarnEngine::Behaviour> behaviour;
    Ref<DebugSwitch> debugSwitch;
};

class BuildingStateProbe final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BuildingStateProbe, Ostrevan::ExtendedBehaviour)

public:
    // Whether the level's state is one of the building states (false without a state broadcaster).
    static bool IsBuildingState();
};

// Components that only hold what the scene sets.
class MarkerComponentA final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentA, QuarnEngine::MonoBehaviour)

public:
    // Engine messages, left empty: the marker only tags its object.
    void Start() {}
    void Update() {}
};

class MarkerComponentB final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentB, QuarnEngine::MonoBehaviour)
};

class MarkerComponentC final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentC, QuarnEngine::MonoBehaviour)
};

class MarkerComponentD final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentD, QuarnEngine::MonoBehaviour)
};

class DataComponentA final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentA, Ostrevan::ExtendedBehaviour)
};

class DataComponentB final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentB, Ostrevan::ExtendedBehaviour)
};

class DataComponentC final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentC, Ostrevan::ExtendedBehaviour)
};

class DataComponentD final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentD, Ostrevan::ExtendedBehaviour)
};

class DataComponentE final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentE, Ostrevan::ExtendedBehaviour)
};

class DataComponentF final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentF, Ostrevan::ExtendedBehaviour)
};

class DataComponentG final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentG, Ostrevan::ExtendedBehaviour)
};

class DataComponentH final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentH, Ostrevan::ExtendedBehaviour)
};

class DataComponentI final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentI, Ostrevan::ExtendedBehaviour)
};

class DataComponentJ final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DataComponentJ, Ostrevan::ExtendedBehaviour)
};

// The shared defaults of the text and keyed data components.
namespace DataComponentDefaults
{
constexpr const char* kSharedKey = "default";
constexpr const char* kText = "";
} // namespace DataComponentDefaults

class TextDataComponentA final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TextDataComponentA, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::String> key;
    Ref<System::String> text;
};

class TextDataComponentB final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TextDataComponentB, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::String> key;
    Ref<System::String> text;
};

class KeyedComponentA final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(KeyedComponentA, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::String> label;
    Ref<QuarnEngine::GameObject> target;
    Ref<System::String> key;
};

class KeyedComponentB final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(KeyedComponentB, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::String> label;
    Ref<QuarnEngine::GameObject> target;
    Ref<System::String> key;
};

class DataSingleton final : public Ostrevan::Singleton<DataSingleton>
{
    SCRIPT_CLASS(DataSingleton, Ostrevan::Singleton<DataSingleton>)
};

class NullButtonA final : public ButtonClickHandler
{
    SCRIPT_CLASS(NullButtonA, ButtonClickHandler)

public:
    void OnClick() override {}
};

class NullButtonB final : public ButtonClickHandler
{
    SCRIPT_CLASS(NullButtonB, ButtonClickHandler)

public:
    void OnClick() override {}
};

class EmptyRecord final : public System::Object
{
    SCRIPT_CLASS(EmptyRecord, System::Object)
};
} // namespace Brenvik
