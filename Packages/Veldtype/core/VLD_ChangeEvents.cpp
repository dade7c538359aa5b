#include "Packages/Veldtype/core/VLD_ChangeEvents.h"

#include <algorithm>

namespace Veldtype
{
int32_t VLD_ChangeEvents::AddTextChanged(TextChangedListener listener)
{
    const int32_t handle = s_nextHandle++;
    s_textChanged.emplace_back(handle, std::move(listener));
    return handle;
}

void VLD_ChangeEvents::RemoveTextChanged(int32_t handle)
{
    std::erase_if(s_textChanged, [handle](const auto& entry) { return entry.first == handle; });
}

void VLD_ChangeEvents::RaiseTextChanged(VLD_Text* text)
{
    // A copy: a listener may subscribe or leave while it is called.
    const std::vector<std::pair<int32_t, TextChangedListener>> listeners = s_textChanged;
    for (const auto& entry : listeners)
        entry.second(text);
}
} // namespace Veldtype
