#include "ScriptAPI/UI/Graphic.h"

#include <algorithm>

namespace QuarnEngine::UI
{
namespace
{
std::vector<Graphic*>& EnabledGraphics()
{
    static std::vector<Graphic*> s_Graphics;
    return s_Graphics;
}
} // namespace

void Graphic::OnEnable()
{
    EnabledGraphics().push_back(this);
}

void Graphic::OnDisable()
{
    std::vector<Graphic*>& graphics = EnabledGraphics();
    graphics.erase(std::remove(graphics.begin(), graphics.end(), this), graphics.end());
}

const std::vector<Graphic*>& Graphic::GetEnabledGraphics()
{
    return EnabledGraphics();
}
} // namespace QuarnEngine::UI
