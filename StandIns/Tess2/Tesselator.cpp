#include "StandIns/Tess2/Tesselator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

struct TESStesselator
{
    GLUtesselator* glu = nullptr;
    // Input contours: x, y, 0 per vertex, and where each contour starts.
    std::vector<double> coordinates;
    std::vector<size_t> contourStarts;
    // GLU's output during one tessellation: vertex positions by GLU vertex number, triangle corners.
    std::vector<double> gluVertices;
    std::vector<int> triangleCorners;
    bool failed = false;
    // The result.
    std::vector<TESSreal> vertices;
    std::vector<TESSindex> elements;
    int elementCount = 0;
};

namespace Tess2Cpp
{
using Callback = void (*)();

// GLU hands vertex numbers back as their data pointer, offset by one so that none is null.
void* DataOf(size_t vertex)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(vertex + 1));
}

int VertexOf(void* data)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(data) - 1);
}

void OnBegin(GLenum, void*) {}
void OnEdgeFlag(GLboolean, void*) {}
void OnEnd(void*) {}

void OnVertex(void* vertex, void* polygon)
{
    static_cast<TESStesselator*>(polygon)->triangleCorners.push_back(VertexOf(vertex));
}

void OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* polygon)
{
    TESStesselator& tess = *static_cast<TESStesselator*>(polygon);
    const size_t vertex = tess.gluVertices.size() / 3;
    tess.gluVertices.insert(tess.gluVertices.end(), {coords[0], coords[1], 0.0});
    *out = DataOf(vertex);
}

void OnError(GLenum, void* polygon)
{
    static_cast<TESStesselator*>(polygon)->failed = true;
}

GLdouble GluWinding(int rule)
{
    switch (rule)
    {
    case TESS_WINDING_ODD: return GLU_TESS_WINDING_ODD;
    case TESS_WINDING_NONZERO: return GLU_TESS_WINDING_NONZERO;
    case TESS_WINDING_POSITIVE: return GLU_TESS_WINDING_POSITIVE;
    case TESS_WINDING_NEGATIVE: return GLU_TESS_WINDING_NEGATIVE;
    case TESS_WINDING_ABS_GEQ_TWO: return GLU_TESS_WINDING_ABS_GEQ_TWO;
    default: return -1.0;
    }
}

uint64_t EdgeKey(int from, int to)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

double Cross(const std::vector<TESSreal>& v, int a, int b, int c)
{
    const double abx = double(v[2 * b]) - v[2 * a], aby = double(v[2 * b + 1]) - v[2 * a + 1];
    const double bcx = double(v[2 * c]) - v[2 * b], bcy = double(v[2 * c + 1]) - v[2 * b + 1];
    return abx * bcy - aby * bcx;
}

// Merges neighbouring counter-clockwise polygons across shared edges while the result stays convex
// and within polySize vertices.
class ConvexMerger
{
public:
    ConvexMerger(const std::vector<TESSreal>& vertices, int polySize) : m_Vertices(vertices), m_PolySize(polySize) {}

    void Add(const int* corners, int count)
    {
        const int polygon = static_cast<int>(m_Polygons.size());
        m_Polygons.emplace_back(corners, corners + count);
        m_Alive.push_back(true);
        for (int i = 0; i < count; ++i)
            m_Edges[EdgeKey(corners[i], corners[(i + 1) % count])] = polygon;
    }

    void MergeAll()
    {
        for (size_t polygon = 0; polygon < m_Polygons.size(); ++polygon)
        {
            if (!m_Alive[polygon])
                continue;
            bool merged = true;
            while (merged)
            {
                merged = false;
                const std::vector<int>& own = m_Polygons[polygon];
                for (size_t k = 0; k < own.size() && !merged; ++k)
                    merged = TryMerge(static_cast<int>(polygon), k);
            }
        }
    }

    void Write(std::vector<TESSindex>& elements, int& count) const
    {
        count = 0;
        for (size_t polygon = 0; polygon < m_Polygons.size(); ++polygon)
        {
            if (!m_Alive[polygon])
                continue;
            const std::vector<int>& corners = m_Polygons[polygon];
            for (int i = 0; i < m_PolySize; ++i)
                elements.push_back(i < static_cast<int>(corners.size()) ? corners[i] : TESS_UNDEF);
            ++count;
        }
    }

private:
    bool TryMerge(int polygon, size_t k)
    {
        std::vector<int>& own = m_Polygons[polygon];
        const size_t n = own.size();
        const int a = own[k];
        const int b = own[(k + 1) % n];
        const auto found = m_Edges.find(EdgeKey(b, a));
        if (found == m_Edges.end() || found->second == polygon || !m_Alive[found->second])
            return false;
        const int otherIndex = found->second;
        const std::vector<int>& other = m_Polygons[otherIndex];
        const size_t m = other.size();
        if (static_cast<int>(n + m - 2) > m_PolySize)
            return false;
        size_t at = 0;
        while (at < m && other[at] != b)
            ++at;
        if (at == m || other[(at + 1) % m] != a)
            return false;
        // Corners around a: own's corner before a, a, other's corner after a; around b likewise.
        const int beforeA = own[(k + n - 1) % n];
        const int afterA = other[(at + 2) % m];
        const int beforeB = other[(at + m - 1) % m];
        const int afterB = own[(k + 2) % n];
        if (Cross(m_Vertices, beforeA, a, afterA) <= 0.0 || Cross(m_Vertices, beforeB, b, afterB) <= 0.0)
            return false;
        std::vector<int> joined;
        joined.reserve(n + m - 2);
        for (size_t i = 0; i <= k; ++i)
            joined.push_back(own[i]); // up to a
        for (size_t i = 2; i < m; ++i)
            joined.push_back(other[(at + i) % m]); // around the other polygon, after a, before b
        for (size_t i = k + 1; i < n; ++i)
            joined.push_back(own[i]); // b onwards
        m_Edges.erase(EdgeKey(a, b));
        m_Edges.erase(EdgeKey(b, a));
        m_Alive[otherIndex] = false;
        own = std::move(joined);
        for (size_t i = 0; i < own.size(); ++i)
        {
            const uint64_t key = EdgeKey(own[i], own[(i + 1) % own.size()]);
            if (key != EdgeKey(a, b))
                m_Edges[key] = polygon;
        }
        return true;
    }

    const std::vector<TESSreal>& m_Vertices;
    int m_PolySize;
    std::vector<std::vector<int>> m_Polygons;
    std::vector<bool> m_Alive;
    std::unordered_map<uint64_t, int> m_Edges;
};

uint64_t PointKey(TESSreal x, TESSreal y)
{
    uint32_t bx, by;
    // +0 and -0 are one point.
    x = x == 0.0f ? 0.0f : x;
    y = y == 0.0f ? 0.0f : y;
    std::memcpy(&bx, &x, sizeof(bx));
    std::memcpy(&by, &y, sizeof(by));
    return (static_cast<uint64_t>(bx) << 32) | by;
}
} // namespace Tess2Cpp

TESStesselator* tessNewTess(TESSalloc*)
{
    using namespace Tess2Cpp;
    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
        return nullptr;
    TESStesselator* tess = new TESStesselator();
    tess->glu = glu;
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&OnBegin));
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
    gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&OnEnd));
    gluTessNormal(glu, 0.0, 0.0, 1.0);
    return tess;
}

void tessDeleteTess(TESStesselator* tess)
{
    if (tess == nullptr)
        return;
    gluDeleteTess(tess->glu);
    delete tess;
}

void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count)
{
    if (tess == nullptr || pointer == nullptr || count <= 0 || size < 2)
        return;
    tess->contourStarts.push_back(tess->coordinates.size() / 3);
    const unsigned char* at = static_cast<const unsigned char*>(pointer);
    for (int i = 0; i < count; ++i, at += stride)
    {
        TESSreal xy[2];
        std::memcpy(xy, at, sizeof(xy));
        tess->coordinates.insert(tess->coordinates.end(), {double(xy[0]), double(xy[1]), 0.0});
    }
}

int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal*)
{
    using namespace Tess2Cpp;
    if (tess == nullptr)
        return 0;
    tess->vertices.clear();
    tess->elements.clear();
    tess->elementCount = 0;
    std::vector<double> coordinates;
    std::vector<size_t> starts;
    coordinates.swap(tess->coordinates);
    starts.swap(tess->contourStarts);
    const GLdouble winding = GluWinding(windingRule);
    if (elementType != TESS_POLYGONS || vertexSize != 2 || polySize < 3 || winding < 0.0)
        return 0;
    for (double value : coordinates)
        if (!std::isfinite(value))
            return 0;

    tess->gluVertices = coordinates;
    tess->triangleCorners.clear();
    tess->failed = false;
    gluTessProperty(tess->glu, GLU_TESS_WINDING_RULE, winding);
    const size_t vertexCount = coordinates.size() / 3;
    gluTessBeginPolygon(tess->glu, tess);
    for (size_t c = 0; c < starts.size(); ++c)
    {
        const size_t end = c + 1 < starts.size() ? starts[c + 1] : vertexCount;
        gluTessBeginContour(tess->glu);
        for (size_t v = starts[c]; v < end; ++v)
            gluTessVertex(tess->glu, &coordinates[3 * v], DataOf(v));
        gluTessEndContour(tess->glu);
    }
    gluTessEndPolygon(tess->glu);
    if (tess->failed)
        return 0;

    // Distinct output vertices, coincident points as one.
    std::unordered_map<uint64_t, int> byPoint;
    std::vector<int> outputOf(tess->gluVertices.size() / 3, -1);
    auto output = [&](int gluVertex)
    {
        if (outputOf[gluVertex] >= 0)
            return outputOf[gluVertex];
        const TESSreal x = static_cast<TESSreal>(tess->gluVertices[3 * gluVertex]);
        const TESSreal y = static_cast<TESSreal>(tess->gluVertices[3 * gluVertex + 1]);
        const auto inserted = byPoint.emplace(PointKey(x, y), static_cast<int>(tess->vertices.size() / 2));
        if (inserted.second)
            tess->vertices.insert(tess->vertices.end(), {x, y});
        return outputOf[gluVertex] = inserted.first->second;
    };
    ConvexMerger merger(tess->vertices, polySize);
    const std::vector<int>& corners = tess->triangleCorners;
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
    {
        int triangle[3] = {output(corners[t]), output(corners[t + 1]), output(corners[t + 2])};
        const double area = Cross(tess->vertices, triangle[0], triangle[1], triangle[2]);
        if (area == 0.0 || triangle[0] == triangle[1] || triangle[1] == triangle[2] || triangle[0] == triangle[2])
            continue;
        if (area < 0.0)
            std::swap(triangle[1], triangle[2]);
        merger.Add(triangle, 3);
    }
    merger.MergeAll();
    merger.Write(tess->elements, tess->elementCount);
    return 1;
}

int tessGetVertexCount(TESStesselator* tess)
{
    return tess != nullptr ? static_cast<int>(tess->vertices.size() / 2) : 0;
}

const TESSreal* tessGetVertices(TESStesselator* tess)
{
    return tess != nullptr && !tess->vertices.empty() ? tess->vertices.data() : nullptr;
}

int tessGetElementCount(TESStesselator* tess)
{
    return tess != nullptr ? tess->elementCount : 0;
}

const TESSindex* tessGetElements(TESStesselator* tess)
{
    return tess != nullptr && !tess->elements.empty() ? tess->elements.data() : nullptr;
}
