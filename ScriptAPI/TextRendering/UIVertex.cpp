/*
 * Builds the plain default vertex, reading the shared default tangent and colour at each call.
 */
#include "ScriptAPI/TextRendering/UIVertex.h"

namespace QuarnEngine
{
UIVertex UIVertex::get_simpleVert()
{
    return UIVertex{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, s_DefaultTangent, s_DefaultColor,
                    {0.0f, 0.0f},       {0.0f, 0.0f},        {0.0f, 0.0f},     {0.0f, 0.0f}};
}
} // namespace QuarnEngine
