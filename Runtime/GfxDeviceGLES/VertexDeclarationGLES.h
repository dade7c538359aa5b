#pragma once
// The OpenGL ES device's vertex declarations: a layout's channel records kept as they are, since
// the GL attribute pointers can only be set at draw time.
//
// Threads: as VertexDeclarationCache.
#include "Runtime/GfxDevice/ChannelVertexDeclaration.h"

using VertexDeclarationGLES = ChannelVertexDeclaration;
using VertexDeclarationCacheGLES = ChannelVertexDeclarationCache;
