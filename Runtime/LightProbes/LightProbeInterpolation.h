#pragma once
// The records of a scene's baked light probes and the tetrahedron walk that expresses a point as a
// weighted blend of three or four probes: inside the probes' convex hull by the barycentric weights
// of the tetrahedron holding the point, outside it by the weights of the outer cell the point lies
// in (a hull triangle pushed outwards along its probes' hull rays).
// Threads: the walk only reads the view; any thread, while the probes do not change.
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

// The occlusion a probe stores for up to four lights: the light's index and the shadow-mask
// channel it writes (-1: none).
struct LightProbeOcclusion
{
    int32_t lightIndex[4] = {-1, -1, -1, -1};
    float occlusion[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int8_t channel[4] = {-1, -1, -1, -1};
    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Three rows of four: held column by column (e00, e10, e20, e01, ...), stored row by row.
struct LightProbeMatrix3x4
{
    float m[12] = {};
    float Get(int row, int column) const { return m[column * 3 + row]; }
    float& Get(int row, int column) { return m[column * 3 + row]; }
    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// An inner tetrahedron (probes[3] >= 0): the matrix's left 3x3 block maps p - P3 to the weights of
// probes 0 to 2. An outer cell (probes[3] < 0): probes 0 to 2 are a hull triangle and row r gives
// the coefficient c_r(p) of the equation of the cell's hull distance, a cubic for probes[3] == -1
// and a quadratic otherwise. Neighbour k lies across the face opposite vertex k.
struct LightProbeTetrahedron
{
    int32_t probes[4] = {-1, -1, -1, -1};
    int32_t neighbors[4] = {-1, -1, -1, -1};
    LightProbeMatrix3x4 matrix;
    bool IsOuterCell() const { return probes[3] < 0; }
    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A scene's light probes as the walk and the render loops read them (arrays of probeCount, or of
// tetrahedronCount; any may be null when its count is 0).
struct LightProbeSceneData
{
    const float* bakedCoefficients = nullptr; // 27 per probe: 9 red, 9 green, 9 blue
    const float* realtimeCoefficients = nullptr;
    const LightProbeOcclusion* occlusion = nullptr;
    const LightProbeTetrahedron* tetrahedra = nullptr;
    const Vector3f* positions = nullptr;
    const Vector3f* hullRays = nullptr; // by probe index
    int32_t probeCount = 0;
    int32_t tetrahedronCount = 0;
};

// The weights of p in the cell: the barycentric weights of an inner tetrahedron, or those of an
// outer cell (w3 0; (0, 0, 0, -1) when p lies on the inner side of the cell's hull face).
void EvaluateLightProbeCell(const LightProbeSceneData& data, int32_t tetrahedronIndex, const Vector3f& p,
                            float weights[4]);
// Walks from tetrahedron `index` (out of range: 0) towards the cell holding p, at most once per
// tetrahedron and stopping where it would step back into the cell it left one step before; `index`
// becomes the last cell evaluated and `weights` its weights, negative ones included when the walk
// did not reach p. Without tetrahedra nothing is written.
void GetLightProbeInterpolationWeights(const LightProbeSceneData& data, const Vector3f& p, int32_t& index,
                                       float weights[4]);
