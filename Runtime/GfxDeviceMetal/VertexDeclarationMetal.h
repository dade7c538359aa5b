#pragma once
// The Metal device's vertex declarations: a layout's channel records kept as they are; the Metal
// vertex descriptor is made with each render pipeline, as it also depends on the vertex program's
// inputs. Byte-equal layouts share one declaration, so its address can be part of pipeline keys.
//
// Threads: as VertexDeclarationCache.
#include "Runtime/GfxDevice/ChannelVertexDeclaration.h"

using VertexDeclarationMetal = ChannelVertexDeclaration;
using VertexDeclarationCacheMetal = ChannelVertexDeclarationCache;
