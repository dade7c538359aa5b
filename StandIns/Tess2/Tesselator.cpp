#include "StandIns/Tess2/Tesselator.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Tess2Cpp
{
// An open-addressing map from 64-bit keys to non-negative ints, for the keys of one tessellation: no
// allocation per entry, storage kept between tessellations. The all-ones key is never used (vertex
// numbers and finite coordinates never make it); a removed entry keeps its key with the value -1.
class FlatMap
{
public:
    static constexpr uint64_t kEmpty = ~uint64_t(0);

    // Empties the map, sized for at most `entries` keys.
    void Reset(size_t entries)
    {
        size_t capacity = 16;
        int bits = 4;
        while (capacity < entries * 2)
        {
            capacity *= 2;
            ++bits;
        }
        m_Keys.assign(capacity, kEmpty);
        m_Values.assign(capacity, -1);
        m_Mask = capacity - 1;
        m_Shift = 64 - bits;
    }
    // The value, -1 when absent.
    int Find(uint64_t key) const { return m_Values[Slot(key)]; }
    // Stores the value unless the key is there with a value; returns the value the key now has.
    int Emplace(uint64_t key, int value)
    {
        const size_t slot = Slot(key);
        if (m_Keys[slot] == kEmpty || m_Values[slot] < 0)
        {
            m_Keys[slot] = key;
            m_Values[slot] = value;
        }
        return m_Values[slot];
    }
    void Set(uint64_t key, int value)
    {
        const size_t slot = Slot(key);
        m_Keys[slot] = key;
        m_Values[slot] = value;
    }
    void Erase(uint64_t key)
    {
        const size_t slot = Slot(key);
        if (m_Keys[slot] == key)
            m_Values[slot] = -1;
    }

private:
    size_t Slot(uint64_t key) const
    {
        // The product's top bits: each depends on every bit of the key, where a middle bit range
        // would see only the low word (one vertex's edges, or one y coordinate's points, on one slot).
        size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
        while (m_Keys[slot] != kEmpty && m_Keys[slot] != key)
            slot = (slot + 1) & m_Mask;
        return slot;
    }

    std::vector<uint64_t> m_Keys;
    std::vector<int> m_Values;
    size_t m_Mask = 0;
    int m_Shift = 60;
};

// A piece being merged: up to the largest polygon size the layer serves, counter-clockwise.
struct Piece
{
    static constexpr int kMaximumCorners = 32;
    // Provided, so that a new piece's corners (written before they are read) are not zeroed first.
    Piece() {}
    int corners[kMaximumCorners];
    int count = 0;
    bool alive = true;
};
} // namespace Tess2Cpp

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
    // Working storage kept between tessellations.
    std::vector<double> pending;
    std::vector<size_t> pendingStarts;
    std::vector<int> outputOf;
    Tess2Cpp::FlatMap byPoint;
    Tess2Cpp::FlatMap edges;
    std::vector<Tess2Cpp::Piece> pieces;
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
// and within polySize vertices. Its storage is the tessellator's, kept between tessellations.
class ConvexMerger
{
public:
    ConvexMerger(const std::vector<TESSreal>& vertices, int polySize, size_t triangles, std::vector<Piece>& pieces,
                 FlatMap& edges)
        : m_Vertices(vertices), m_PolySize(polySize), m_Pieces(pieces), m_Edges(edges)
    {
        m_Pieces.clear();
        // Every edge a merge adds replaces two removed ones: the triangles' edges bound the keys.
        m_Edges.Reset(3 * triangles);
    }

    void Add(const int* corners, int count)
    {
        const int polygon = static_cast<int>(m_Pieces.size());
        Piece& piece = m_Pieces.emplace_back();
        piece.count = count;
        for (int i = 0; i < count; ++i)
        {
            piece.corners[i] = corners[i];
            m_Edges.Set(EdgeKey(corners[i], corners[Wrap(i, 1, count)]), polygon);
        }
    }

    void MergeAll()
    {
        for (size_t polygon = 0; polygon < m_Pieces.size(); ++polygon)
        {
            if (!m_Pieces[polygon].alive)
                continue;
            // After a merge across edge k only the tries that meet its corners can answer otherwise:
            // edge k - 1 (the corner at k has a new neighbour) and, when k was the closing edge, the
            // first edge (its corner before is new). Earlier edges refused stay refused (their corners,
            // neighbours and the piece's room are unchanged or smaller), so the scan resumes there and
            // finds the merge a scan from the start would. A full piece takes no neighbour: each adds a
            // corner at least.
            int k = 0;
            while (k < m_Pieces[polygon].count && m_Pieces[polygon].count < m_PolySize)
            {
                const int count = m_Pieces[polygon].count;
                if (!TryMerge(static_cast<int>(polygon), k))
                {
                    ++k;
                    continue;
                }
                k = k == count - 1 ? 0 : std::max(k - 1, 0);
            }
        }
    }

    void Write(std::vector<TESSindex>& elements, int& count) const
    {
        count = 0;
        for (const Piece& piece : m_Pieces)
        {
            if (!piece.alive)
                continue;
            for (int i = 0; i < m_PolySize; ++i)
                elements.push_back(i < piece.count ? piece.corners[i] : TESS_UNDEF);
            ++count;
        }
    }

private:
    // (i + step) mod count for 0 <= i < count and 0 <= step <= count, without a division (the merge tries
    // every edge of every piece, and a division costs more than the rest of a refused try).
    static int Wrap(int i, int step, int count)
    {
        const int j = i + step;
        return j >= count ? j - count : j;
    }

    bool TryMerge(int polygon, int k)
    {
        Piece& own = m_Pieces[polygon];
        const int n = own.count;
        const int a = own.corners[k];
        const int b = own.corners[Wrap(k, 1, n)];
        const int found = m_Edges.Find(EdgeKey(b, a));
        if (found < 0 || found == polygon || !m_Pieces[found].alive)
            return false;
        Piece& other = m_Pieces[found];
        const int m = other.count;
        if (n + m - 2 > m_PolySize)
            return false;
        int at = 0;
        while (at < m && other.corners[at] != b)
            ++at;
        if (at == m || other.corners[Wrap(at, 1, m)] != a)
            return false;
        // Corners around a: own's corner before a, a, other's corner after a; around b likewise.
        const int beforeA = own.corners[Wrap(k, n - 1, n)];
        const int afterA = other.corners[Wrap(at, 2, m)];
        const int beforeB = other.corners[Wrap(at, m - 1, m)];
        const int afterB = own.corners[Wrap(k, 2, n)];
        if (Cross(m_Vertices, beforeA, a, afterA) <= 0.0 || Cross(m_Vertices, beforeB, b, afterB) <= 0.0)
            return false;
        // In place: own's corners up to a stay, b onwards move up to make room for the other's corners
        // after a and before b.
        std::memmove(own.corners + k + m - 1, own.corners + k + 1, sizeof(int) * static_cast<size_t>(n - k - 1));
        for (int i = 2; i < m; ++i)
            own.corners[k + i - 1] = other.corners[Wrap(at, i, m)];
        own.count = n + m - 2;
        m_Edges.Erase(EdgeKey(a, b));
        m_Edges.Erase(EdgeKey(b, a));
        other.alive = false;
        // The other's edges from a round to b are own's now; own's others already name it.
        for (int i = k; i < k + m - 1; ++i)
            m_Edges.Set(EdgeKey(own.corners[i], own.corners[Wrap(i, 1, own.count)]), polygon);
        return true;
    }

    const std::vector<TESSreal>& m_Vertices;
    int m_PolySize;
    std::vector<Piece>& m_Pieces;
    FlatMap& m_Edges;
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
    // The contours are consumed; their storage stays for the next ones.
    std::vector<double>& coordinates = tess->pending;
    std::vector<size_t>& starts = tess->pendingStarts;
    coordinates.swap(tess->coordinates);
    starts.swap(tess->contourStarts);
    tess->coordinates.clear();
    tess->contourStarts.clear();
    const GLdouble winding = GluWinding(windingRule);
    if (elementType != TESS_POLYGONS || vertexSize != 2 || polySize < 3 || polySize > Piece::kMaximumCorners ||
        winding < 0.0)
        return 0;
    for (double value : coordinates)
        if (!std::isfinite(value))
            return 0;

    tess->gluVertices.assign(coordinates.begin(), coordinates.end());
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
    FlatMap& byPoint = tess->byPoint;
    byPoint.Reset(tess->gluVertices.size() / 3);
    std::vector<int>& outputOf = tess->outputOf;
    outputOf.assign(tess->gluVertices.size() / 3, -1);
    auto output = [&](int gluVertex)
    {
        if (outputOf[gluVertex] >= 0)
            return outputOf[gluVertex];
        const TESSreal x = static_cast<TESSreal>(tess->gluVertices[3 * gluVertex]);
        const TESSreal y = static_cast<TESSreal>(tess->gluVertices[3 * gluVertex + 1]);
        const int next = static_cast<int>(tess->vertices.size() / 2);
        const int vertex = byPoint.Emplace(PointKey(x, y), next);
        if (vertex == next)
            tess->vertices.insert(tess->vertices.end(), {x, y});
        return outputOf[gluVertex] = vertex;
    };
    ConvexMerger merger(tess->vertices, polySize, tess->triangleCorners.size() / 3, tess->pieces, tess->edges);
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
