/*
 * Declares plain holders whose number and flag defaults come from member initialisers, while the
 * texts of TextBundleSettings are assigned in its Ctor. The methods of NoOpOperations have empty
 * bodies and keep no state, so they may be called in any order, and Begin needs no matching End.
 */
#pragma once
// Classes that scenes and data may carry and nothing reads: three settings components holding only their
// defaults, an empty component, an empty data object, and a set of operations that do nothing.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class FlaggedValueSettings final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FlaggedValueSettings, QuarnEngine::MonoBehaviour)

public:
    int32_t settingValue = 0;
    bool settingFlag = true;
};

class TextBundleSettings final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TextBundleSettings, QuarnEngine::MonoBehaviour)

public:
    // Assigns textA to textF; the numbers and flags already hold their initialisers' values when
    // it runs.
    void Ctor();

    // Left alone by Ctor, as is lastSlot, so neither has a default object.
    Ref<System::Object> firstSlot;
    Ref<System::String> textA;
    bool flagA = true;
    bool flagB = true;
    bool flagC = true;
    bool flagD = true;
    bool flagE = true;
    Ref<System::String> textB;
    Ref<System::String> textC;
    Ref<System::String> textD;
    float floatSetting = 168.0f;
    int32_t intSettingA = 3;
    int32_t numberSlot = 0;
    int32_t intSettingB = 1;
    Ref<System::String> textE;
    Ref<System::String> textF;
    Ref<System::Object> lastSlot;
};

class PairedNumberSettings final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PairedNumberSettings, QuarnEngine::MonoBehaviour)

public:
    // Both numbers start equal, but nothing here ties them together afterwards.
    int32_t firstNumber = 12000;
    int32_t secondNumber = 12000;
};

class SCRIPT_ATTR(Serializable) EmptyDataObject final : public System::Object
{
    SCRIPT_CLASS(EmptyDataObject, System::Object)
};

class EmptySettingsComponent final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptySettingsComponent, QuarnEngine::MonoBehaviour)
};

class NoOpOperations final : public System::Object
{
    SCRIPT_CLASS(NoOpOperations, System::Object)

public:
    void Begin() {}
    void End() {}
    // The parameters of the setters are unnamed because their values are dropped: there is no
    // field to read them back from.
    void SetValue(int32_t) {}
    void SetScale(float) {}
    void SetName(Ref<System::String>) {}
    void SetEnabled(bool) {}
    void SetPosition(QuarnEngine::Vector3) {}
    void Attach(Ref<QuarnEngine::GameObject>) {}
    void SetRange(int32_t, int32_t) {}
    void Report(Ref<System::String>, float) {}
};
} // namespace OstrevanPlugins
