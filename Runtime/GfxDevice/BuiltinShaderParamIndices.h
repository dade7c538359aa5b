#pragma once
// The fixed indices of the built-in shader parameters: the values the engine itself supplies to
// shaders, in four sets (object matrices, vectors, matrices, textures). An index is a name's
// position in its set; the device's built-in vector and matrix tables are indexed by them, and the
// property-name service tags them into property IDs. BuiltinShaderParamNames.h maps names to them.
#include <cstdint>

// Matrices a GPU program's constants may name per object.
enum BuiltinShaderObjectMatrixParam : int32_t
{
    kShaderObjMatObjectToWorld = 0,
    kShaderObjMatWorldToObject,
    kShaderObjMatView,
    kShaderObjMatInvView,
    kShaderObjMatProjection,
    kShaderObjMatViewProj,
    kShaderObjMatCount // 6
};

enum BuiltinShaderVectorParam : int32_t
{
    kShaderVecLightColor0 = 0, // 0 to 7: quarn_LightColor0 to 7
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecVertexLightParams = 32,
    kShaderVecLightModelAmbient,
    kShaderVecWorldSpaceLightPos0,
    kShaderVecLightColor0Forward,
    kShaderVecWorldSpaceCameraPos,
    kShaderVecWorldTransformParams,
    kShaderVecProjectionParams, // 38
    kShaderVecScreenParams,
    kShaderVecZBufferParams,
    kShaderVecOrthoParams, // 41
    kShaderVecLightPositionRange,
    kShaderVecLightProjectionParams,
    kShaderVecAmbient,
    kShaderVecLightmapFade,
    kShaderVecOcclusionMaskSelector,
    kShaderVecProbesOcclusion,     // 47
    kShaderVecShadowOffsets0 = 48, // 48 to 51
    kShaderVecLightShadowData = 52,
    kShaderVecLightShadowBias,
    kShaderVecLightSplitsNear,
    kShaderVecLightSplitsFar,           // 55
    kShaderVecShadowSplitSpheres0 = 56, // 56 to 59
    kShaderVecShadowSplitSqRadii = 60,
    kShaderVecShadowCascadeScales,
    kShaderVecShadowFadeCenterAndType,
    kShaderVecShadowColor,
    kShaderVecLODFade,
    kShaderVecRenderingLayer,
    kShaderVecLightmapST,
    kShaderVecDynamicLightmapST, // 67
    kShaderVecSHAr,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC, // 74
    kShaderVecTime,
    kShaderVecLastTime,
    kShaderVecSinTime,
    kShaderVecCosTime,
    kShaderVecPiTime,
    kShaderVecDeltaTime, // 80
    kShaderVec4LightPosX0,
    kShaderVec4LightPosY0,
    kShaderVec4LightPosZ0,
    kShaderVec4LightAtten0, // 84
    kShaderVecFogStart,
    kShaderVecFogEnd,
    kShaderVecFogDensity,
    kShaderVecFogColor,
    kShaderVecFogParams,                   // 89
    kShaderVecCameraWorldClipPlanes0 = 90, // 90 to 95
    kShaderVecAmbientSky = 96,
    kShaderVecAmbientEquator,
    kShaderVecAmbientGround,
    kShaderVecIndirectSpecColor, // 99
    kShaderVecSpecCube0HDR,
    kShaderVecSpecCube0BoxMax,
    kShaderVecSpecCube0BoxMin,
    kShaderVecSpecCube0ProbePosition,
    kShaderVecSpecCube1HDR,
    kShaderVecSpecCube1BoxMax,
    kShaderVecSpecCube1BoxMin,
    kShaderVecSpecCube1ProbePosition, // 107
    kShaderVecBillboardNormal,
    kShaderVecBillboardTangent,
    kShaderVecBillboardCameraParams, // 110
    kShaderVecProbeVolumeMin,
    kShaderVecProbeVolumeSizeInv,
    kShaderVecProbeVolumeParams, // 113
    kShaderVecStereoEyeIndex,
    kShaderVecLightData,
    kShaderVecLightIndices0,
    kShaderVecLightIndices1,
    kShaderVecReflectionProbeData,
    kShaderVecMotionVectorsParams,
    kShaderVecHalfStereoSeparation, // 120
    kShaderVecCount                 // 121
};

enum BuiltinShaderMatrixParam : int32_t
{
    kShaderMatProj = 0, // the device projection (the projection in the device's clip space)
    kShaderMatView,
    kShaderMatInvView,
    kShaderMatViewProj,
    kShaderMatWorldToCamera,
    kShaderMatCameraToWorld,
    kShaderMatWorldToShadow0, // 6 to 9
    kShaderMatLightmap = 10,
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClipTexture,
    kShaderMatWorldToLight,
    kShaderMatCameraProjection,
    kShaderMatCameraInvProjection,
    kShaderMatProbeVolumeWorldToObject,
    kShaderMatPreviousM,
    kShaderMatPreviousMI, // 20
    kShaderMatCount       // 21
};

enum BuiltinShaderTexEnvParam : int32_t
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvBlackCube = 10,
    kShaderTexEnvDitherMaskLOD2D = 20,
    kShaderTexEnvProbeVolumeSH = 25,
    kShaderTexEnvCount // 26
};
