#pragma once
// The polygon tessellator's surface that the 2D polygon collider and the sprite outline triangulation
// call: contours in, convex polygons of at most polySize vertices out, under a winding rule. Over the
// system's GLU tessellator. A tessellator keeps its working storage between tessellations. One
// tessellator per thread at a time.

typedef float TESSreal;
typedef int TESSindex;
typedef struct TESStesselator TESStesselator;
typedef struct TESSalloc TESSalloc;

#define TESS_UNDEF (~(TESSindex)0)

enum TessWindingRule
{
    TESS_WINDING_ODD,
    TESS_WINDING_NONZERO,
    TESS_WINDING_POSITIVE,
    TESS_WINDING_NEGATIVE,
    TESS_WINDING_ABS_GEQ_TWO,
};

enum TessElementType
{
    TESS_POLYGONS,
    TESS_CONNECTED_POLYGONS,
    TESS_BOUNDARY_CONTOURS,
};

// The allocator is accepted for the surface's sake; memory comes from the C++ heap. Null when GLU
// cannot make a tessellator.
TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
// size coordinates per vertex (2 or 3; a third is ignored), stride bytes between vertices.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
// 1 when the tessellation ran (possibly with no polygon), 0 on a request it does not serve or when GLU
// reports an error. The contours are consumed either way. GLU cuts the contours into triangles (the
// edge-flag callback makes it give plain triangles), then neighbouring triangles are merged while the
// result stays convex and within polySize vertices. Only 2D vertices (vertexSize 2, the normal taken as
// +z) and TESS_POLYGONS of at most 32 vertices are produced; other requests give no result. A merge needs
// a strict left turn at both ends of the shared edge, so no piece has a straight or doubled-back corner
// there. Ties between equally good merges go to the earlier polygon and its earlier edge.
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);
// The distinct vertices (coincident points share one).
int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
// polySize indices per polygon, counter-clockwise, a polygon with fewer vertices padded with TESS_UNDEF.
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
