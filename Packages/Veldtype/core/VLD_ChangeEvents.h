#pragma once
// VLD_ChangeEvents: the package-wide notice that a text's layout was rebuilt. Listeners are called in
// the order they subscribed, each at most once a raise; a listener removes itself before it goes away.
// Main thread.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Veldtype
{
class VLD_Text;

class VLD_ChangeEvents
{
public:
    using TextChangedListener = std::function<void(VLD_Text*)>;

    // The handle that removes the listener.
    static int32_t AddTextChanged(TextChangedListener listener);
    static void RemoveTextChanged(int32_t handle);
    static void RaiseTextChanged(VLD_Text* text);

private:
    static inline std::vector<std::pair<int32_t, TextChangedListener>> s_textChanged;
    static inline int32_t s_nextHandle = 1;
};
} // namespace Veldtype
