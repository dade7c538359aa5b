#pragma once
// ScreenKit: the menus' screen opener, as far as the level's small components use it: it is busy while a
// screen change runs and ready once its screens are set up; Open and OpenAlternate name the screen to
// show (the last one asked is kept), Reset forgets it; RegisterElement keeps the controls an element set
// gives it, by kind, in order. Nothing is drawn headless. One kit a scene. Main thread.
#include "Game/Screens/ScreenKit/ScreenKitRegistration.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
