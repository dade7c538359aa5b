#include "ScriptAPI/Core/UI/Canvas.h"

namespace QuarnEngine::UI
{
void Canvas::set_scaleFactor(float value)
{
    m_ScaleFactor = value;
}
} // namespace QuarnEngine::UI
