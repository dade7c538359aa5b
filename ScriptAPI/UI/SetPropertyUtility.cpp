/*
 * Stores a colour only when some channel differs exactly, so a NaN channel counts as a change.
 */
#include "ScriptAPI/UI/SetPropertyUtility.h"

namespace QuarnEngine::UI
{
bool PropertySet::SetColor(Color& currentValue, Color newValue)
{
    if (currentValue.r == newValue.r && currentValue.g == newValue.g && currentValue.b == newValue.b &&
        currentValue.a == newValue.a)
        return false;
    currentValue = newValue;
    return true;
}
} // namespace QuarnEngine::UI
