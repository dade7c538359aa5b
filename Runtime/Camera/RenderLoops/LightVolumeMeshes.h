#pragma once
// The built-in light-volume meshes and the probe box, made from their shapes: the spheres (an
// icosahedron, and one subdivided once) hold the unit sphere inside their faces, so a volume scaled by
// a light's range covers all it lights; the pyramid has its apex at the origin and its square base at
// z = 1 from -1 to 1; the cube is the unit cube around the origin with face normals.
// Threads: main thread (they fill mesh objects).
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

class Mesh;

void BuildLightVolumeMesh(LightVolumeMesh kind, Mesh& mesh);
void BuildUnitCubeMesh(Mesh& mesh);
