/*
 * Builds a strip mesh from a polyline in stages. The calls that change the points end in
 * BuildMesh, which first turns them into a processed copy according to the corner style, through
 * SetbackPoints, RoundedPoints or CopyPoints, and drops near duplicates. It then walks that copy
 * once, writing a pair of edge vertices and matching UVs at each station, and ApplyToMesh expands
 * the pairs into triangles. The edge lists and mesh arrays are members reused between builds, so
 * one build's contents last only until the next.
 */
#include "Libraries/Plugins/Geometry/RibbonMesh.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>

namespace OstrevanPlugins
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Vector2List = System::Collections::Generic::List<Vector2>;

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kDegreesToRadians = kPi / 180.0f;
constexpr float kStraightDegrees = 1.0f;     // turns below this are no corner
constexpr float kAcrossUpDegrees = 90.0f;    // a turn across the up axis keeps its side at this angle
constexpr float kTiny = 1e-4f;
constexpr float kDuplicateDistance = 0.001f;
constexpr int32_t kIndicesPerFace = 6;

// A face's corners as (edge vertex, edge UV) offsets within its quad: the front's two triangles, and the
// back's in reversed winding, each corner taking the opposite edge's u so the texture mirrors across.
struct FaceCorner
{
    int32_t vertex;
    int32_t uv;
};
// Within a quad, 0 and 1 are edges A and B at its start, 2 and 3 the same edges at its end. The
// front is therefore the triangles 0-1-2 and 2-1-3.
constexpr FaceCorner kFrontCorners[kIndicesPerFace] = {{0, 0}, {1, 1}, {2, 2}, {2, 2}, {1, 1}, {3, 3}};
constexpr FaceCorner kBackCorners[kIndicesPerFace] = {{1, 0}, {0, 1}, {2, 3}, {1, 0}, {2, 3}, {3, 2}};

// The vertex p - side*w/2 (edge A) and p + side*w/2 (edge B).
void AddEdges(Vector3List& vertices, Vector3 p, Vector3 side, float width)
{
    vertices.Add(p - side * (width * 0.5f));
    vertices.Add(p + side * (width * 0.5f));
}
void AddUvPair(Vector2List& uvs, float v)
{
    // Edge A comes first, in the same order as AddEdges, so that UVs and vertices pair up by
    // position.
    uvs.Add(Vector2{1.0f, v});
    uvs.Add(Vector2{0.0f, v});
}
} // namespace

void RibbonMesh::Ctor()
{
    MonoBehaviour::Ctor();
    points = ScriptRuntime::New<Vector3List>();
    // Two points are the fewest SettingsValid accepts, so a new ribbon can be built as it stands.
    points->Add(Vector3{0.0f, 0.0f, 0.0f});
    points->Add(Vector3{0.0f, 0.0f, 1.0f});
}

void RibbonMesh::RefreshIfPlaying()
{
    if (QuarnEngine::Application::get_isPlaying())
        RebuildFromChildren();
}

void RibbonMesh::OnDrawGizmos()
{
    gizmoSpheres.clear();
    // SetbackPoints reads the first two points without a test of its own.
    if (!points || points->Count() < 2)
        return;
    Ref<Vector3List> corners = SetbackPoints();
    Ref<QuarnEngine::Transform> own = get_transform();
    for (int32_t i = 0; i < corners->Count(); ++i)
        gizmoSpheres.push_back(own->TransformPoint((*corners)[i]));
}

void RibbonMesh::RebuildFromChildren()
{
    if (!points)
        points = ScriptRuntime::New<Vector3List>();
    // The list is emptied in place, so whoever else holds it sees the children's positions too.
    points->Clear();
    Ref<QuarnEngine::Transform> own = get_transform();
    for (int32_t i = 0; i < own->get_childCount(); ++i)
        points->Add(own->GetChild(i)->get_localPosition());
    BuildMesh();
}

void RibbonMesh::AddPoints(Ref<Vector3List> newPoints)
{
    // Thrown before anything is touched, so a null argument leaves points and mesh as they were.
    if (!newPoints)
        ScriptRuntime::ThrowArgumentNull("newPoints");
    if (!points)
        points = ScriptRuntime::New<Vector3List>();
    for (int32_t i = 0; i < newPoints->Count(); ++i)
        points->Add((*newPoints)[i]);
    BuildMesh();
}

void RibbonMesh::AddPoint(float x, float y, float z)
{
    if (!points)
        points = ScriptRuntime::New<Vector3List>();
    points->Add(Vector3{x, y, z});
    BuildMesh();
}

void RibbonMesh::ClearPoints()
{
    if (points)
        points->Clear();
    // With no points left this build empties the mesh, so the old strip does not stay visible.
    BuildMesh();
}

bool RibbonMesh::KeepsBuiltLayout()
{
    using QuarnEngine::Rendering::VertexAttribute;
    // A mesh that was swapped in from outside has a layout this class knows nothing about.
    if (!m_LayoutMesh || m_LayoutMesh != mesh)
        return false;
    for (int32_t attribute = 0; attribute <= static_cast<int32_t>(VertexAttribute::BlendIndices); ++attribute)
    {
        const VertexAttribute channel = static_cast<VertexAttribute>(attribute);
        const bool built = channel == VertexAttribute::Position || channel == VertexAttribute::Normal ||
                           channel == VertexAttribute::TexCoord0;
        // A missing channel counts as much as an extra one: either way the layout is not the one a
        // build writes.
        if (mesh->HasVertexAttribute(channel) != built)
            return false;
    }
    return true;
}

bool RibbonMesh::SettingsValid() const
{
    // A zero up axis has no direction to build the sides from.
    if (!points || points->Count() < 2 || width <= 0.0f || upAxis == Vector3::get_zero())
        return false;
    // RoundedPoints divides the arc by degreesPerSegment, so it must be above zero there. The
    // other styles need no such test: the setback walk in BuildMesh raises it to at least 1.
    return cornerStyle != RibbonCornerStyle::Rounded || (degreesPerSegment > 0.0f && cornerRadius > 0.0f);
}

void RibbonMesh::BuildMesh()
{
    const bool made = !mesh;
    if (made)
        mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    Ref<Vector3List> processed;
    if (SettingsValid())
    {
        // Each branch returns a new list, so removing duplicates below never changes points
        // itself.
        processed = cornerStyle == RibbonCornerStyle::Setback  ? SetbackPoints()
                    : cornerStyle == RibbonCornerStyle::Rounded ? RoundedPoints()
                                                                : CopyPoints();
        // Afterwards neighbours are at least 0.001 apart, which gives every segment below a usable
        // direction.
        RemoveNearDuplicates(processed);
    }
    // The removal can leave a single point, for instance when all the points coincide, and that
    // makes no strip.
    const bool builds = processed && processed->Count() >= 2;
    // Only a mesh this build fills again keeps its layout: an empty one is left with no channels.
    if (!made)
        mesh->Clear(builds && KeepsBuiltLayout());
    mesh->set_name(SCRIPT_STR(kMeshName));
    if (!builds)
        return;
    Vector3 n = upAxis.get_normalized();
    const Vector3List& p = *processed;
    const int32_t count = p.Count();
    const bool separate = cornerStyle == RibbonCornerStyle::Separate;
    if (!m_EdgeVertices)
    {
        m_EdgeVertices = ScriptRuntime::New<Vector3List>();
        m_EdgeUvs = ScriptRuntime::New<Vector2List>();
    }
    Ref<Vector3List> vertexList = m_EdgeVertices;
    Ref<Vector2List> uvList = m_EdgeUvs;
    Vector3List& vertices = *vertexList;
    Vector2List& uvs = *uvList;
    vertices.Clear();
    uvs.Clear();

    Vector3 dir = (p[1] - p[0]).get_normalized();
    // With dir (0, 0, 1) and n (0, 1, 0) side is (-1, 0, 0), so at width 1 edge A lies at x = 0.5
    // and edge B at x = -0.5.
    Vector3 side = Vector3::Cross(dir, n).get_normalized();
    Vector3 prevDir = dir;
    AddEdges(vertices, p[0], side, width);
    AddUvPair(uvs, 0.0f);
    float v = 0.0f;
    Vector3 prevA = vertices[0];
    Vector3 prevB = vertices[1];
    for (int32_t i = 1; i < count - 1; ++i)
    {
        const Vector3 nextDir = (p[i + 1] - p[i]).get_normalized();
        Vector3 newSide = Vector3::Cross(nextDir, n).get_normalized();
        // A segment running along n has no side of its own and lands here too. Negating n suits a
        // reversal: the cross product of the reversed direction and -n equals the old side, so the
        // edges do not swap.
        if (newSide == Vector3::get_zero() || (newSide + side).get_magnitude() < kTiny)
        {
            // The path folds back on itself: the strip turns over for the rest of the build.
            n = -n;
            newSide = side;
        }
        if (separate)
        {
            // Each interior point gets two edge pairs at the same v, one closing the old segment
            // and one opening the next, so neighbouring quads share no vertices.
            v += (p[i] - p[i - 1]).get_magnitude();
            AddEdges(vertices, p[i], side, width);
            AddUvPair(uvs, v);
            AddEdges(vertices, p[i], newSide, width);
            AddUvPair(uvs, v);
        }
        else
        {
            // The joint is a mitre along b, the middle of the two sides. It must be wider than the
            // strip to keep both edges at half the width from the centre line: in a right-angled
            // turn a is 45 or 135 degrees, so width 1 gives m = 1 / 0.7071 = 1.414.
            const Vector3 b = (side + newSide).get_normalized();
            const float a = Vector3::Angle(prevDir, b);
            const float m = width / std::sin(a * kDegreesToRadians);
            const Vector3 left = p[i] - b * (m * 0.5f);
            const Vector3 right = p[i] + b * (m * 0.5f);
            // dl and dr are the lengths of edge A and edge B since the previous joint; on a bend
            // they differ.
            const float dl = (left - prevA).get_magnitude();
            const float dr = (right - prevB).get_magnitude();
            if (cornerStyle == RibbonCornerStyle::Rounded || std::fabs(dl - dr) < kTiny)
            {
                v += (dl + dr) * 0.5f;
                // The UV pair is added twice around one vertex pair: the first closes the quad
                // behind, the second opens the quad ahead. Each quad thus owns four UVs while it
                // shares its vertices with its neighbours.
                AddUvPair(uvs, v);
                vertices.Add(left);
                vertices.Add(right);
                AddUvPair(uvs, v);
            }
            else
            {
                // The outer edge is longer: walk both edges along the incoming direction in k steps.
                const float spread = std::atan(std::fabs(dl - dr) / width) / kDegreesToRadians;
                // At width 1 and a difference of 0.5, spread is about 26.6 degrees; at 15 degrees
                // per segment that is 1.77, so k is 2. The inner max keeps the divisor at 1 or
                // more, the outer one gives at least one step.
                const int32_t k = QuarnEngine::Mathf::CeilToInt(std::max(spread / std::max(1.0f, degreesPerSegment), 1.0f));
                for (int32_t j = 1; j <= k; ++j)
                {
                    v += ((dl + dr) * 0.5f) / static_cast<float>(k);
                    AddUvPair(uvs, v);
                    const float share = static_cast<float>(j) / static_cast<float>(k);
                    vertices.Add(prevA + prevDir * (dl * share));
                    vertices.Add(prevB + prevDir * (dr * share));
                    AddUvPair(uvs, v);
                }
            }
            // The next joint measures its edge lengths from here; the separate style has no use
            // for them.
            prevA = left;
            prevB = right;
        }
        side = newSide;
        prevDir = nextDir;
    }
    const float lastLength = (p[count - 1] - p[count - 2]).get_magnitude();
    if (separate)
    {
        AddUvPair(uvs, v + lastLength);
        AddEdges(vertices, p[count - 1], side, width);
    }
    else
    {
        v += lastLength;
        AddUvPair(uvs, v);
        AddEdges(vertices, p[count - 1], side, width);
        AddUvPair(uvs, v);
    }
    // Joined styles leave a spare UV pair at the end, which the integer division drops: two points
    // give 6 UVs, so 6 / 4 = 1 quad. Separate segments hold exactly 4 UVs each.
    ApplyToMesh(mesh, vertexList, uvList, uvs.Count() / 4);
    // Looked up until one is found and then kept. Without a filter the mesh is still built and
    // stays available in mesh.
    if (!meshFilter)
        meshFilter = get_gameObject()->GetComponent<QuarnEngine::MeshFilter>();
    if (meshFilter)
        meshFilter->set_sharedMesh(mesh);
}

void RibbonMesh::ApplyToMesh(Ref<QuarnEngine::Mesh> target, Ref<Vector3List> vertices, Ref<Vector2List> uvs,
                             int32_t quadCount)
{
    const int32_t perQuad = doubleSided ? 2 * kIndicesPerFace : kIndicesPerFace;
    const int32_t total = quadCount * perQuad;
    // The three arrays are always made together with one length, so testing one of them is enough.
    // Three double-sided quads need 3 * 12 = 36 corners.
    if (!m_BuiltVertices || m_BuiltVertices->Length() != total)
    {
        m_BuiltVertices = System::Array<Vector3>::New(total);
        m_BuiltUvs = System::Array<Vector2>::New(total);
        m_BuiltIndices = System::Array<int32_t>::New(total);
    }
    // Every index below is within the lists (quadCount quads of both) and the arrays (total corners),
    // so the corners are copied through the elements themselves, not the checked indexers.
    Vector3* const outVertices = m_BuiltVertices->Data();
    Vector2* const outUvs = m_BuiltUvs->Data();
    int32_t* const indices = m_BuiltIndices->Data();
    const Vector3* const inVertices = &(*vertices)[0];
    const Vector2* const inUvs = &(*uvs)[0];
    // Joined quads overlap by one vertex pair and so advance by 2, separate ones by 4. The UVs
    // advance by 4 in both cases.
    const int32_t vertexStride = cornerStyle == RibbonCornerStyle::Separate ? 4 : 2;
    int32_t out = 0;
    auto face = [&](const FaceCorner (&corners)[kIndicesPerFace], int32_t vertex, int32_t uv)
    {
        for (const FaceCorner& corner : corners)
        {
            outVertices[out] = inVertices[vertex + corner.vertex];
            outUvs[out] = inUvs[uv + corner.uv];
            // No corner is shared between triangles, so an index is simply its position. This lets
            // the front and back of the same quad carry opposite normals.
            indices[out] = out;
            ++out;
        }
    };
    for (int32_t q = 0; q < quadCount; ++q)
    {
        face(kFrontCorners, vertexStride * q, 4 * q);
        if (doubleSided)
            face(kBackCorners, vertexStride * q, 4 * q);
    }
    // The vertices go in before the indices that refer to them, and normals and bounds come last
    // because they are computed from both.
    target->set_vertices(m_BuiltVertices);
    target->set_uv(m_BuiltUvs);
    target->SetIndices(m_BuiltIndices, QuarnEngine::MeshTopology::Triangles, 0);
    target->RecalculateNormals();
    target->RecalculateBounds();
    m_LayoutMesh = target;
}

Ref<Vector3List> RibbonMesh::CopyPoints()
{
    Ref<Vector3List> copy = ScriptRuntime::New<Vector3List>();
    for (int32_t i = 0; points && i < points->Count(); ++i)
        copy->Add((*points)[i]);
    return copy;
}

void RibbonMesh::RemoveNearDuplicates(Ref<Vector3List> processed)
{
    Vector3List& list = *processed;
    int32_t i = 1;
    // i stays put after a removal, so each point is compared with the last one kept. Of points at
    // 0, 0.0006 and 0.0012 on a line, the second goes and the third stays.
    while (i < list.Count())
        if ((list[i] - list[i - 1]).get_magnitude() < kDuplicateDistance)
            list.RemoveAt(i);
        else
            ++i;
}

namespace
{
struct RibbonCorner
{
    Vector3 point;
    Vector3 prevDir;
    Vector3 nextDir;
    Vector3 bisector;
    // The angle between prevDir and bisector; 135 degrees for a right-angled turn in the plane.
    float theta; // radians
    // Half the shorter neighbouring segment. Cuts limited to it cannot overlap when both ends of a
    // segment are corners.
    float halfShort;
};

// The corner walk that setback and rounded processing share: the first point, then every interior point
// as it is (no real turn) or through corner, then the last point.
template <typename Corner>
Ref<Vector3List> ProcessCorners(const Vector3List& in, Vector3 up, Corner&& corner)
{
    Ref<Vector3List> result = ScriptRuntime::New<Vector3List>();
    const int32_t count = in.Count();
    const Vector3 n = up.get_normalized();
    Vector3 prevDir = (in[1] - in[0]).get_normalized();
    Vector3 side = Vector3::Cross(prevDir, n).get_normalized();
    result->Add(in[0]);
    for (int32_t i = 1; i < count - 1; ++i)
    {
        const Vector3 p = in[i];
        const Vector3 raw = in[i + 1] - p;
        Vector3 newSide = side;
        // A turn whose axis is square to up is a climb or a dip, which keeps the old side. For a
        // path along z that turns straight up, with up as y, Cross(raw, n) would be zero.
        if (std::fabs(Vector3::Angle(Vector3::Cross(prevDir, raw), n) - kAcrossUpDegrees) >= kStraightDegrees)
            newSide = Vector3::Cross(raw, n).get_normalized();
        const Vector3 nextDir = raw.get_normalized();
        if (Vector3::Angle(nextDir, prevDir) < kStraightDegrees)
            result->Add(p);
        else
        {
            const float shorter = std::min((p - in[i - 1]).get_magnitude(), raw.get_magnitude());
            // Points into the inside of the bend, halfway between the way back and the way on.
            Vector3 bis = ((-prevDir).get_normalized() + nextDir.get_normalized()).get_normalized();
            // When the side did not change, the bisector is taken from the normals of the two
            // strip faces instead, which lie in the plane of a climb or dip.
            if (bis.get_magnitude() < kTiny || (side - newSide).get_magnitude() < kTiny)
                bis = (-Vector3::Cross(prevDir, side) - Vector3::Cross(nextDir, newSide)).get_normalized();
            const float theta = Vector3::Angle(prevDir, bis) * kDegreesToRadians;
            corner(*result, RibbonCorner{p, prevDir, nextDir, bis, theta, shorter * 0.5f});
        }
        side = newSide;
        prevDir = nextDir;
    }
    result->Add(in[count - 1]);
    return result;
}
} // namespace

Ref<Vector3List> RibbonMesh::SetbackPoints()
{
    const float hw = width * 0.5f;
    return ProcessCorners(
        *points, upAxis, [hw](Vector3List& out, const RibbonCorner& c)
        {
            // t is how far before and after the corner the strip is cut, level with where its
            // edges meet. At width 1 and theta 135 degrees, hyp is 0.7071 and t = sqrt(0.5 - 0.25)
            // = 0.5.
            const float hyp = hw / std::sin(c.theta);
            const float t = std::min(std::sqrt(hyp * hyp - hw * hw), c.halfShort);
            out.Add(c.point - c.prevDir * t);
            out.Add(c.point);
            out.Add(c.point + c.nextDir * t);
        });
}

Ref<Vector3List> RibbonMesh::RoundedPoints()
{
    // An arc tighter than half the width would carry the inner edge past the arc's centre.
    const float radius = std::max(cornerRadius, width * 0.5f);
    const float step = degreesPerSegment;
    return ProcessCorners(
        *points, upAxis, [radius, step](Vector3List& out, const RibbonCorner& c)
        {
            // d is the distance from the corner to the arc's centre, t the distance from the
            // corner to where the arc meets each segment. Radius 1 and theta 135 degrees give d =
            // 1.414 and t = 1.
            float d = radius / std::sin(c.theta);
            float t = std::sqrt(d * d - radius * radius);
            if (t > c.halfShort)
            {
                // Segments too short for the radius get a smaller arc. The cosine is negative for
                // theta above 90 degrees, so d can turn negative here and swap the sides on which
                // inner and outer lie.
                t = c.halfShort;
                d = t / std::cos(c.theta);
            }
            const Vector3 inner = c.point + c.bisector * d;
            const Vector3 outer = c.point - c.bisector * d;
            const Vector3 a = c.point - c.prevDir * t;
            const Vector3 b = c.point + c.nextDir * t;
            // The centre is the candidate from which the radius to a stands square to the incoming
            // segment. This picks the right one whatever the sign of d.
            const Vector3 centre = std::fabs(Vector3::Dot(a - inner, c.prevDir)) < kTiny ? inner : outer;
            const Vector3 axis = Vector3::Cross(c.prevDir, c.nextDir);
            const float arc = Vector3::Angle(a - centre, b - centre);
            // Rounds to the nearest number of steps: an arc of 90 degrees at 15 a step gives 6,
            // hence 5 points between a and b. With 0 or 1 steps the corner is just a and b.
            const int32_t k = static_cast<int32_t>(arc / step + 0.5f);
            out.Add(a);
            if (k > 1)
            {
                const QuarnEngine::Quaternion turn = QuarnEngine::Quaternion::AngleAxis(arc / static_cast<float>(k), axis);
                Vector3 r = a - centre;
                for (int32_t j = 0; j < k - 1; ++j)
                {
                    r = turn * r;
                    out.Add(centre + r);
                }
            }
            out.Add(b);
        });
}
} // namespace OstrevanPlugins
