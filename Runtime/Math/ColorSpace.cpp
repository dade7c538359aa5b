/*
 * Keeps one source and one hook as plain globals; queries call the source afresh, caching nothing.
 */
#include "Runtime/Math/ColorSpace.h"

namespace ColorSpaceCpp
{
ActiveColorSpaceSource s_Source = nullptr;
ActiveColorSpaceChangeHook s_ChangeHook = nullptr;
} // namespace ColorSpaceCpp

int32_t GetActiveColorSpace()
{
    return ColorSpaceCpp::s_Source != nullptr ? ColorSpaceCpp::s_Source() : -1;
}

void SetActiveColorSpaceSource(ActiveColorSpaceSource source)
{
    ColorSpaceCpp::s_Source = source;
    // Must follow the store, so a hook that queries sees the new source's answer.
    NoteActiveColorSpaceChange();
}

void SetActiveColorSpaceChangeHook(ActiveColorSpaceChangeHook hook)
{
    // Replaces the previous hook without calling the new one.
    ColorSpaceCpp::s_ChangeHook = hook;
}

void NoteActiveColorSpaceChange()
{
    if (ColorSpaceCpp::s_ChangeHook != nullptr)
        ColorSpaceCpp::s_ChangeHook();
}
