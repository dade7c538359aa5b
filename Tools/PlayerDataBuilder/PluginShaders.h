#pragma once
// The plug-ins' built-in shaders: the glow highlighting's flat-colour, blur, cut and composite shaders
// and the two-pass mip effect's shaders, our own GLSL ES 3.00 text named from the plug-ins' names
// table. Appended after the engine's built-ins in the default resource file.
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"

#include <vector>

std::vector<BuiltinShaderSource> PluginShaderSources();
