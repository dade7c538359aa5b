#include "Runtime/Math/ColorSpace.h"

namespace ColorSpaceCpp
{
ActiveColorSpaceSource s_Source = nullptr;
} // namespace ColorSpaceCpp

uint32_t ColorSpaceDetail::g_ActiveColorSpaceChanges = 0;

int32_t GetActiveColorSpace()
{
    return ColorSpaceCpp::s_Source != nullptr ? ColorSpaceCpp::s_Source() : -1;
}

void SetActiveColorSpaceSource(ActiveColorSpaceSource source)
{
    ColorSpaceCpp::s_Source = source;
    NoteActiveColorSpaceChange();
}

void NoteActiveColorSpaceChange()
{
    ++ColorSpaceDetail::g_ActiveColorSpaceChanges;
}
