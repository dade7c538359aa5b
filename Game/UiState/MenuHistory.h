#pragma once
// MenuHistory: the menus' history of screens, newest on top. Back pops the top entry when there is one;
// the new top entry (none once the history is empty) becomes the current entry, and the history notifies
// its change listeners so that what shows the current entry follows. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class MenuHistory final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(MenuHistory, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    // The entry goes on top and becomes the current one.
    void Push(Ref<System::Object> entry);
    void Back();
    Ref<System::Object> get_Current() { return current; }
    int32_t get_Count() { return entries->Count(); }

    Ref<System::Collections::Generic::List<System::Object>> entries;

private:
    Ref<System::Object> current;
};
} // namespace Brenvik
