#pragma once
// ScreenKit: the menus' screen opener, as far as the level's small components use it: it is busy while a
// screen change runs and ready once its screens are set up; Open and OpenAlternate name the screen to
// show (the last one asked is kept), Reset forgets it; RegisterElement keeps the controls an element set
// gives it, by kind, in order. An element set (ScreenKitElementSet) holds handlers, each accepting one
// control and counting its activations; a focus element counts the focus calls it gets. Nothing is drawn
// headless. One kit a scene. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// A control the kit registered under a kind.
class ScreenKitRegistration final : public System::Object
{
    SCRIPT_CLASS(ScreenKitRegistration, System::Object)

public:
    int32_t kind = 0;
    Ref<QuarnEngine::Component> element;
};

class ScreenKitHandler final : public System::Object
{
    SCRIPT_CLASS(ScreenKitHandler, System::Object)

public:
    bool Accepts(Ref<QuarnEngine::Component> element) { return element && element.Get() == target.Get(); }
    void Activate() { ++activations; }

    Ref<QuarnEngine::Component> target;
    int32_t activations = 0;
};

class ScreenKitElementSet : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ScreenKitElementSet, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Every handler that accepts the element is activated.
    void ActivateHandlers(Ref<QuarnEngine::Component> element);

    Ref<System::Collections::Generic::List<ScreenKitHandler>> handlers;
};

class ScreenKitFocusElement final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScreenKitFocusElement, QuarnEngine::MonoBehaviour)

public:
    void Focus() { ++focusCount; }

    int32_t focusCount = 0;
};

class ScreenKit final : public Ostrevan::Singleton<ScreenKit>
{
    SCRIPT_CLASS(ScreenKit, Ostrevan::Singleton<ScreenKit>)

public:
    SCRIPT_HIDDEN static constexpr int32_t kNoScreen = -1;

    void Ctor();

    static void Open(int32_t screen);
    static void OpenAlternate(int32_t screen);
    static void Reset();
    bool IsReady() { return ready && !busy; }
    // Nothing without a kit or an element.
    static void RegisterElement(int32_t kind, Ref<QuarnEngine::Component> element);

    bool ready = false;
    bool busy = false;
    int32_t openScreen = kNoScreen;
    bool openedAlternate = false;
    int32_t openCount = 0;
    Ref<System::Collections::Generic::List<ScreenKitRegistration>> registrations;

private:
    static void Show(int32_t screen, bool alternate);
};
} // namespace Brenvik
