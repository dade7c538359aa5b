/*
 * Fills the four corners of a gradient asset through chained Ctor overloads: no colour forwards to
 * one, one to four.
 */
#include "Packages/Veldtype/assets/VLD_ColorGradient.h"

namespace Veldtype
{
void VLD_ColorGradient::Ctor()
{
    Ctor(k_defaultColor);
}

void VLD_ColorGradient::Ctor(QuarnEngine::Color color)
{
    Ctor(color, color, color, color);
}

void VLD_ColorGradient::Ctor(QuarnEngine::Color color0, QuarnEngine::Color color1, QuarnEngine::Color color2,
                             QuarnEngine::Color color3)
{
    // The base Ctor runs once, since the shorter overloads just forward.
    QuarnEngine::ScriptableObject::Ctor();
    m_topLeft = color0;
    m_topRight = color1;
    m_bottomLeft = color2;
    m_bottomRight = color3;
}
} // namespace Veldtype
