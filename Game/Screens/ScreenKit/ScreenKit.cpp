/*
 * Keeps requests and registered controls on the single kit instance; the static methods first
 * check that one exists and otherwise do nothing.
 */
#include "Game/Screens/ScreenKit/ScreenKit.h"

namespace Brenvik
{
void ScreenKit::Ctor()
{
    Singleton<ScreenKit>::Ctor();
    registrations = ScriptRuntime::New<System::Collections::Generic::List<ScreenKitRegistration>>();
}

void ScreenKit::RegisterElement(int32_t kind, Ref<QuarnEngine::Component> element)
{
    if (!element || !DoesInstanceExist())
        return;
    // The list does not filter duplicates: registering one control twice gives two entries.
    Ref<ScreenKitRegistration> registration = ScriptRuntime::New<ScreenKitRegistration>();
    registration->kind = kind;
    registration->element = element;
    get_Instance()->registrations->Add(registration);
}

void ScreenKit::Show(int32_t screen, bool alternate)
{
    if (!DoesInstanceExist())
        return;
    Ref<ScreenKit> kit = get_Instance();
    kit->openScreen = screen;
    kit->openedAlternate = alternate;
    // Counts requests, not distinct screens: asking for screen 3 twice adds 2.
    ++kit->openCount;
}

void ScreenKit::Open(int32_t screen)
{
    Show(screen, false);
}

void ScreenKit::OpenAlternate(int32_t screen)
{
    Show(screen, true);
}

void ScreenKit::Reset()
{
    // openedAlternate and openCount survive a reset.
    if (DoesInstanceExist())
        get_Instance()->openScreen = kNoScreen;
}
} // namespace Brenvik
