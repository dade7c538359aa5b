#pragma once
// A texture's binding facts for shader property sheets (ShaderTextureFacts): its ids, extents,
// dimension, texel size and encoding. Main thread, like the texture.
#include "Runtime/Shaders/ShaderTextureFacts.h"

class Texture;

ShaderTextureFacts GetShaderTextureFacts(const Texture& texture);
