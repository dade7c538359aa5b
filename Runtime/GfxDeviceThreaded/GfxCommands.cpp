// The command stream's layout, pinned at compile time: the record sizes and member offsets, and
// the item positions of the payloads, as the format gives them. With the id at position 0 (8n), and
// where it matters at 4 (8n + 4).
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"

#include <cstddef>

// Checks at compile time, with no runtime code, that payload items and record members lie where
// the stream format puts them, so a changed type stops the build instead of shifting what the
// worker reads. GfxLayoutIs recomputes each position after the 4-byte id and also compares the
// item count and the end, so an added item fails too. The sizeof and offsetof checks cover the
// inside of records copied whole, which the item positions cannot show. Here the id fills 0 to 3,
// the value lies at 4 and the command ends at 8.
static_assert(GfxLayoutIs<GfxCmdInt>(0, {4}, 8));
static_assert(GfxLayoutIs<GfxCmdByte>(0, {4}, 8), "a byte takes a slot of 4");
static_assert(GfxLayoutIs<GfxCmdAddress>(0, {8}, 16), "an address after an id at 8n skips 4 bytes");
// With the case above, this covers both paddings: slots are multiples of 4 and no alignment
// exceeds 8, so an id lies at 8n or 8n + 4. Either way the address lands at 8 and ends at 16, but
// the command takes 16 bytes from 0 and 12 from 4.
static_assert(GfxLayoutIs<GfxCmdAddress>(4, {8}, 16), "an address after an id at 8n + 4 follows at once");
static_assert(GfxLayoutIs<GfxCmdMatrix>(0, {4}, 68), "a matrix is rec4(64)");
static_assert(GfxLayoutIs<GfxCmdRect>(4, {8}, 24), "a rectangle is rec4(16)");
// The size alone would still match if two members of equal size changed places, so the offsets are
// pinned as well.
static_assert(sizeof(GfxCmdClear::Rec) == 28 && offsetof(GfxCmdClear::Rec, color) == 4 &&
              offsetof(GfxCmdClear::Rec, depth) == 20 && offsetof(GfxCmdClear::Rec, stencil) == 24);
static_assert(GfxLayoutIs<GfxCmdClear>(0, {4}, 32));
static_assert(GfxLayoutIs<GfxCmdBlendState>(0, {8}, 16));
// The 8-byte first item ends at 16, where a 4-byte item needs no padding, so the command ends at
// 20 and the next id lies at 8n + 4.
static_assert(GfxLayoutIs<GfxCmdSetStencilState>(0, {8, 16}, 20));
static_assert(GfxLayoutIs<GfxCmdSetStencilState>(4, {8, 16}, 20));
// Two 4-byte slots bring the matrix to 12, which is enough because its slot is 4-aligned: 12 + 64
// = 76.
static_assert(GfxLayoutIs<GfxCmdSetStereoMatrix>(0, {4, 8, 12}, 76));
static_assert(GfxLayoutIs<GfxCmdSetStereoViewport>(0, {4, 8, 24}, 28));
static_assert(GfxLayoutIs<GfxCmdSetStereoScissorRects>(0, {4}, 36));
static_assert(GfxLayoutIs<GfxCmdSetGlobalDepthBias>(0, {4, 8}, 12));
static_assert(sizeof(GfxCmdBindings::Rec) == 8 && GfxLayoutIs<GfxCmdBindings>(0, {4}, 12));
static_assert(sizeof(GfxTextureBinding) == 16 && sizeof(GfxShaderBufferBinding) == 8);
static_assert(GfxLayoutIs<GfxCmdSetTextureParams>(0, {4, 8}, 48));
static_assert(GfxLayoutIs<GfxCmdApplyPropertySheet>(4, {8}, 16));
static_assert(sizeof(GfxCmdSetShaders::Rec) == 96 && offsetof(GfxCmdSetShaders::Rec, parameters) == 48);
static_assert(GfxLayoutIs<GfxCmdSetShaders>(0, {8}, 104));
static_assert(sizeof(GfxCmdUpdateConstantBuffer::Rec) == 16 && GfxLayoutIs<GfxCmdUpdateConstantBuffer>(0, {8}, 24));
static_assert(sizeof(JobFence) == 16 && sizeof(GfxCmdUpdateConstantBuffers::Rec) == 24 &&
              offsetof(GfxCmdUpdateConstantBuffers::Rec, count) == 16);
static_assert(sizeof(GfxCmdSetStereoConstantBuffers::Rec) == 24 &&
              offsetof(GfxCmdSetStereoConstantBuffers::Rec, size) == 16);
static_assert(GfxLayoutIs<GfxCmdSetStereoConstantBuffers>(0, {8}, 32), "a rec8 after an id at 8n skips 4 bytes");
static_assert(sizeof(GfxCmdSetObjectName::Rec) == 16 && GfxLayoutIs<GfxCmdSetObjectName>(4, {8}, 24));
// The byte at 16 is padded to a full slot; without the rounding, the next item would still be
// aligned up from 17 to 20, but a command ending in a byte would leave the next id unaligned.
static_assert(GfxLayoutIs<GfxCmdSetBufferData>(0, {8, 16, 20}, 24), "a uint32 starts 4 bytes after a byte");
static_assert(sizeof(GfxCmdUpdateBuffer::Rec) == 16 && offsetof(GfxCmdUpdateBuffer::Rec, hasData) == 12);
static_assert(sizeof(GfxCmdEndBufferWrite::Rec) == 24 && GfxLayoutIs<GfxCmdEndBufferWrite>(0, {8}, 32));
static_assert(sizeof(GfxCmdUpdateBufferRegions::Rec) == 32 && offsetof(GfxCmdUpdateBufferRegions::Rec, rangeEnd) == 24);
static_assert(GfxLayoutIs<GfxCmdDrawBuffersBatched>(0, {8}, 88));
// The small members are packed inside the record, at 9 and 10, because the rounding to 4 applies
// to whole stream items and not to a record's members.
static_assert(sizeof(GfxCmdDrawBuffers::Rec) == 24 && offsetof(GfxCmdDrawBuffers::Rec, hasStrides) == 9 &&
              offsetof(GfxCmdDrawBuffers::Rec, streamCount) == 10 &&
              offsetof(GfxCmdDrawBuffers::Rec, drawCount) == 12 && offsetof(GfxCmdDrawBuffers::Rec, declaration) == 16);
static_assert(sizeof(GfxCmdDrawBuffersIndirect::Rec) == 40 &&
              offsetof(GfxCmdDrawBuffersIndirect::Rec, argumentsBuffer) == 16 &&
              offsetof(GfxCmdDrawBuffersIndirect::Rec, argumentsOffset) == 24 &&
              offsetof(GfxCmdDrawBuffersIndirect::Rec, declaration) == 32);
static_assert(GfxLayoutIs<GfxCmdDrawProceduralNullGeometry>(0, {4, 8, 12}, 16));
static_assert(GfxLayoutIs<GfxCmdDrawProceduralIndexed>(0, {4, 8, 16, 20, 24}, 28));
// Padding can move between items as well as follow the id. From 0 the first item ends at 8 and the
// 8-byte one follows at once, 28 bytes in all; from 4 the first ends at 12, so the second skips to
// 16 and the command takes 32. That is the bound GfxWriteCommand checks for: 4 for the id, 24 of
// slots and 4 of possible padding.
static_assert(GfxLayoutIs<GfxCmdDrawProceduralIndexed>(4, {8, 16, 24, 28, 32}, 36));
static_assert(GfxLayoutIs<GfxCmdTwoWords>(0, {4}, 12));
static_assert(sizeof(GfxCmdBeginDynamicGeometry::Rec) == 24 &&
              offsetof(GfxCmdBeginDynamicGeometry::Rec, elementSize) == 16);
// Only 8 bytes lie between fence and drawCount, so a 16-byte JobFence would not fit there by
// value.
static_assert(sizeof(GfxCmdDrawDynamicGeometry::Rec) == 96 && offsetof(GfxCmdDrawDynamicGeometry::Rec, fence) == 72 &&
              offsetof(GfxCmdDrawDynamicGeometry::Rec, drawCount) == 80 &&
              offsetof(GfxCmdDrawDynamicGeometry::Rec, declaration) == 88);
static_assert(sizeof(GfxCmdScheduleGeometryJobs::Rec) == 16 && sizeof(GeometryJobInstruction) == 48);
static_assert(sizeof(GfxCmdScheduleDynamicVBOGeometryJobs::Rec) == 112 &&
              offsetof(GfxCmdScheduleDynamicVBOGeometryJobs::Rec, jobCount) == 40 &&
              offsetof(GfxCmdScheduleDynamicVBOGeometryJobs::Rec, vertices) == 48 &&
              offsetof(GfxCmdScheduleDynamicVBOGeometryJobs::Rec, indices) == 80);
static_assert(sizeof(GfxCmdBeginDynamicBatch::Rec) == 48 && offsetof(GfxCmdBeginDynamicBatch::Rec, declaration) == 16 &&
              offsetof(GfxCmdBeginDynamicBatch::Rec, topology) == 40);
static_assert(sizeof(GfxCmdDynamicBatchMesh::Rec) == 112 && offsetof(GfxCmdDynamicBatchMesh::Rec, vertices) == 64 &&
              offsetof(GfxCmdDynamicBatchMesh::Rec, indices) == 80 &&
              offsetof(GfxCmdDynamicBatchMesh::Rec, sourceLayout) == 92 &&
              offsetof(GfxCmdDynamicBatchMesh::Rec, transformFlags) == 100);
static_assert(GfxLayoutIs<GfxCmdUpdatePoseBuffer>(0, {8, 16}, 24));
static_assert(sizeof(GfxCmdSkinMeshesOnGPU::Rec) == 48 && offsetof(GfxCmdSkinMeshesOnGPU::Rec, poses) == 8 &&
              offsetof(GfxCmdSkinMeshesOnGPU::Rec, e) == 32);
static_assert(GfxLayoutIs<GfxCmdDisplayListCall>(0, {8}, 16) && GfxLayoutIs<GfxCmdDisplayListCall>(4, {8}, 16));
static_assert(sizeof(GfxCmdScheduleDynamicVBOGeometryJobs::Rec) == 112 &&
              offsetof(GfxCmdScheduleDynamicVBOGeometryJobs::Rec, fenceCallback) == 24);
static_assert(sizeof(GfxCmdCreateRenderSurface::Rec) == 16);
static_assert(GfxLayoutIs<GfxCmdRenderSurfaceAcquired>(0, {8, 16, 20, 24, 28}, 32));
static_assert(GfxLayoutIs<GfxCmdSetRenderTargets>(0, {8}, 120));
static_assert(GfxLayoutIs<GfxCmdSetRenderSurfaceStoreFlags>(4, {8}, 24), "a rec8(16) occupies 16 bytes");
static_assert(sizeof(GfxCmdGrabIntoRenderTexture::Rec) == 32);
// The first item fills the 4 bytes after the id, so the 8-aligned one at 8 needs no padding;
// putting the 4-byte item last would move all the positions.
static_assert(GfxLayoutIs<GfxCmdSetActiveDisplay>(0, {4, 8, 16}, 24));
static_assert(sizeof(GfxCmdRegisterNativeTexture::Rec) == 24);
static_assert(GfxLayoutIs<GfxCmdUploadTexture2D>(0, {4}, 40), "the upload record is rec4(36)");
static_assert(GfxLayoutIs<GfxCmdCopyTextureRegion>(0, {4}, 72));
static_assert(sizeof(GfxCmdUploadTexture2DArray::Rec) == 40 && offsetof(GfxCmdUploadTexture2DArray::Rec, flags) == 36);
// The flags lie at 32 here and at 36 in the 2D array record, though both records are 40 bytes, so
// one cannot be read as the other.
static_assert(sizeof(GfxCmdUploadTextureCubeArray::Rec) == 40 &&
              offsetof(GfxCmdUploadTextureCubeArray::Rec, flags) == 32);
static_assert(sizeof(GfxCmdCreateSparseTexture::Rec) == 32 && offsetof(GfxCmdCreateSparseTexture::Rec, result) == 24);
// The second item starts at 16 and takes 48 bytes, up to 64.
static_assert(GfxLayoutIs<GfxCmdIssuePluginCustomTextureUpdate>(0, {8, 16}, 64));
static_assert(sizeof(GfxCmdPresentFrame::Rec) == 12 && offsetof(GfxCmdPresentFrame::Rec, argument) == 4 &&
              GfxLayoutIs<GfxCmdPresentFrame>(0, {4}, 16));
static_assert(GfxLayoutIs<GfxCmdVector3>(0, {4}, 16) && GfxLayoutIs<GfxCmdColor>(0, {4}, 20) &&
              GfxLayoutIs<GfxCmdTexCoordIndexed>(0, {4}, 20));
static_assert(sizeof(GfxCmdReadbackImage::Rec) == 32 && offsetof(GfxCmdReadbackImage::Rec, result) == 24);
static_assert(sizeof(GfxCmdReadPixels::Rec) == 40 && offsetof(GfxCmdReadPixels::Rec, result) == 32);
static_assert(GfxLayoutIs<GfxCmdIssuePluginEventAndData>(0, {8, 16, 24}, 32));
static_assert(sizeof(GfxCmdResolveComputeProgramResources::Rec) == 40);
static_assert(GfxLayoutIs<GfxCmdDynamicVBOChunk>(0, {8}, 96) && GfxLayoutIs<GfxCmdDynamicVBOChunk>(4, {8}, 96));
// The size is a multiple of the alignment, so in an array whose first element is 8-aligned the
// next ones, at 40 and 80 bytes, are aligned too.
static_assert(sizeof(RenderPassAttachment) == 40 && alignof(RenderPassAttachment) == 8,
              "a pass attachment is rec8(40)");
static_assert(GfxLayoutIs<GfxCmdCreateRenderSurface>(0, {8}, 24) &&
              offsetof(GfxCmdCreateRenderSurface::Rec, surface) == 8);
static_assert(GfxLayoutIs<GfxCmdGrabIntoRenderTexture>(4, {8}, 40));
static_assert(GfxLayoutIs<GfxCmdSetActiveContext>(0, {8, 16, 24}, 32));
// The 40-byte record is 8-aligned, so it starts at 8 and ends at 48; the 36-byte record of
// GfxCmdUploadTexture2D is 4-aligned and starts at 4.
static_assert(GfxLayoutIs<GfxCmdUploadTexture2DArray>(0, {8}, 48));
