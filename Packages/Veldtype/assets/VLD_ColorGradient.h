#pragma once
// VLD_ColorGradient: an asset of four corner colours (top left, top right, bottom left, bottom right)
// from which rich text and the text components take a vertex gradient. Made without colours, every
// corner is the default colour, opaque white. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace Veldtype
{
class SCRIPT_ATTR(Serializable) VLD_ColorGradient final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(VLD_ColorGradient, QuarnEngine::ScriptableObject)

public:
    static constexpr QuarnEngine::Color k_defaultColor{1.0f, 1.0f, 1.0f, 1.0f};

    void Ctor();
    void Ctor(QuarnEngine::Color color);
    void Ctor(QuarnEngine::Color color0, QuarnEngine::Color color1, QuarnEngine::Color color2, QuarnEngine::Color color3);

    QuarnEngine::Color m_topLeft = k_defaultColor;
    QuarnEngine::Color m_topRight = k_defaultColor;
    QuarnEngine::Color m_bottomLeft = k_defaultColor;
    QuarnEngine::Color m_bottomRight = k_defaultColor;
};
} // namespace Veldtype
