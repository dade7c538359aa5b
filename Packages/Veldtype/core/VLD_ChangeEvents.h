#pragma once
// VLD_ChangeEvents: the package-wide notice that a text's layout was rebuilt (TextChanged, raised with
// the text component each time mesh generation finishes). Subscribers are called in the order they
// subscribed, each at most once a raise; a subscriber removes itself before it goes away. The package's
// other notice lists are raised by nothing here and are left out. Main thread.
#include "Packages/Veldtype/util/VLD_EventList.h"
#include "StandIns/ScriptRuntime/Object.h"

namespace Veldtype
{
class VLD_ChangeEvents
{
public:
    using TextChangedList = VLD_EventList<ScriptRuntime::Ref<System::Object>>;

    static TextChangedList& TextChanged() { return s_textChanged; }
    static void RaiseTextChanged(System::Object* obj);

private:
    static inline TextChangedList s_textChanged;
};
} // namespace Veldtype
