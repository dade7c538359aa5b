#pragma once
// The rules the Metal device builds render passes by: the store action an attachment ends with and
// the texture level, slice and depth plane it renders into. The pass code itself is part of the
// device (GfxDeviceMetal.h).
#include "StandIns/Metal/MetalTypes.h"

#include <cstdint>

struct MTLPassAttachment;
struct RenderSurfaceBase;
class MTLTexture;

// The Metal store action for the engine's (0 store, 1 resolve, 2 store and resolve, 3 don't care)
// given the surface's render flags, the texture's storage mode and whether a resolve texture is
// attached; force resolve: the resolve is needed even when the set asked for a plain store.
MTLStoreAction ChooseStoreAction(uint8_t engineAction, uint32_t renderFlags, MTLStorageMode storage, bool hasResolve,
                                 bool forceResolve);

// Level = mip clamped to the texture's levels; slice and plane from the cube face (cubes), the
// depth slice (arrays) or the depth plane (3D), negatives meaning 0. Fills the attachment's three
// fields and its texture.
void SetAttachmentSlice(MTLPassAttachment& attachment, const RenderSurfaceBase& surface, int32_t mip, int32_t face,
                        int32_t depthSlice, MTLTexture* texture);
