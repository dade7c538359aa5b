#pragma once
// The shadow tests' view: a camera at the origin looking along +Z with the culling parameters its cull
// would make, and the shadow culling context from it.
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/MatrixOperations.h"

// A perspective camera at the origin looking along +Z (60 degrees, aspect 1.5, near 0.3, far 100),
// its culling parameters as the camera's cull makes them.
struct ShadowTestView
{
    ShadowCameraInput input;
    SceneCullingParameters parameters;
    float layerDistances[32] = {};

    explicit ShadowTestView(bool orthographic = false, float far = 100.0f)
    {
        input.orthographic = orthographic;
        input.farClip = far;
        input.aspect = 1.5f;
        input.pixelWidth = 1136.0f;
        input.pixelHeight = 640.0f;
        input.worldToCamera.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        input.cameraToWorld.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        if (orthographic)
            input.projection.SetOrtho(-input.orthographicSize * input.aspect, input.orthographicSize * input.aspect,
                                      -input.orthographicSize, input.orthographicSize, input.nearClip, far);
        else
            input.projection.SetPerspective(input.fieldOfView, input.aspect, input.nearClip, far);
        MultiplyMatrices4x4(input.projection, input.worldToCamera, &parameters.worldToClipMatrix);
        Vector4f planes[6];
        ExtractProjectionPlanes(parameters.worldToClipMatrix, planes);
        for (int i = 0; i < 6; ++i)
            parameters.cullingPlanes[i] = planes[i];
        parameters.cullingPlaneCount = 6;
        parameters.cullingMask = 0xFFFFFFFFu;
        input.layerCullDistances = layerDistances;
    }
    ShadowCullData Setup(bool stableFit, float shadowDistance) const
    {
        ShadowCullData data;
        ShadowCulling::SetupShadowCullData(input, parameters, stableFit, data, shadowDistance);
        return data;
    }
};

