/*
 * Translates built-in shader parameter names to their fixed indices and back.
 * InitializeBuiltinShaderParamNames builds four name-sorted sets from the constant tables and
 * publishes them through one atomic pointer; the Find functions search them by bisection, and the
 * array-size functions read the sizes stored beside them. Those lookups find nothing before that
 * call or after CleanupBuiltinShaderParamNames. Going from index to name reads the constant tables
 * directly, so it works at any time.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace BuiltinShaderParamNamesCpp
{
// Primary names, each at its index.
const char* const kObjectMatrixNames[] = {
    "quarn_ObjectToWorld", "quarn_WorldToObject",       "quarn_MatrixV",
    "quarn_MatrixInvV",    "glstate_matrix_projection", "quarn_MatrixVP",
};

// The order must match BuiltinShaderVectorParam, as a name's place is its index: "_Time" has to be
// entry 75. Elements without an enumerator still take a place, so the eight light colours put
// "quarn_LightPosition0" at 8.
const char* const kVectorNames[] = {
    "quarn_LightColor0",
    "quarn_LightColor1",
    "quarn_LightColor2",
    "quarn_LightColor3",
    "quarn_LightColor4",
    "quarn_LightColor5",
    "quarn_LightColor6",
    "quarn_LightColor7",
    "quarn_LightPosition0",
    "quarn_LightPosition1",
    "quarn_LightPosition2",
    "quarn_LightPosition3",
    "quarn_LightPosition4",
    "quarn_LightPosition5",
    "quarn_LightPosition6",
    "quarn_LightPosition7",
    "quarn_SpotDirection0",
    "quarn_SpotDirection1",
    "quarn_SpotDirection2",
    "quarn_SpotDirection3",
    "quarn_SpotDirection4",
    "quarn_SpotDirection5",
    "quarn_SpotDirection6",
    "quarn_SpotDirection7",
    "quarn_LightAtten0",
    "quarn_LightAtten1",
    "quarn_LightAtten2",
    "quarn_LightAtten3",
    "quarn_LightAtten4",
    "quarn_LightAtten5",
    "quarn_LightAtten6",
    "quarn_LightAtten7",
    "quarn_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "quarn_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "quarn_OrthoParams",
    "_LightPositionRange",
    "_LightProjectionParams",
    "quarn_Ambient",
    "quarn_LightmapFade",
    "quarn_OcclusionMaskSelector",
    "quarn_ProbesOcclusion",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "quarn_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "quarn_ShadowSplitSpheres0",
    "quarn_ShadowSplitSpheres1",
    "quarn_ShadowSplitSpheres2",
    "quarn_ShadowSplitSpheres3",
    "quarn_ShadowSplitSqRadii",
    "quarn_ShadowCascadeScales",
    "quarn_ShadowFadeCenterAndType",
    "quarn_ShadowColor",
    "quarn_LODFade",
    "quarn_RenderingLayer",
    "quarn_LightmapST",
    "quarn_DynamicLightmapST",
    "quarn_SHAr",
    "quarn_SHAg",
    "quarn_SHAb",
    "quarn_SHBr",
    "quarn_SHBg",
    "quarn_SHBb",
    "quarn_SHC",
    "_Time",
    "_LastTime",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "quarn_DeltaTime",
    "quarn_4LightPosX0",
    "quarn_4LightPosY0",
    "quarn_4LightPosZ0",
    "quarn_4LightAtten0",
    "quarn_FogStart",
    "quarn_FogEnd",
    "quarn_FogDensity",
    "quarn_FogColor",
    "quarn_FogParams",
    "quarn_CameraWorldClipPlanes0",
    "quarn_CameraWorldClipPlanes1",
    "quarn_CameraWorldClipPlanes2",
    "quarn_CameraWorldClipPlanes3",
    "quarn_CameraWorldClipPlanes4",
    "quarn_CameraWorldClipPlanes5",
    "quarn_AmbientSky",
    "quarn_AmbientEquator",
    "quarn_AmbientGround",
    "quarn_IndirectSpecColor",
    "quarn_SpecCube0_HDR",
    "quarn_SpecCube0_BoxMax",
    "quarn_SpecCube0_BoxMin",
    "quarn_SpecCube0_ProbePosition",
    "quarn_SpecCube1_HDR",
    "quarn_SpecCube1_BoxMax",
    "quarn_SpecCube1_BoxMin",
    "quarn_SpecCube1_ProbePosition",
    "quarn_BillboardNormal",
    "quarn_BillboardTangent",
    "quarn_BillboardCameraParams",
    "quarn_ProbeVolumeMin",
    "quarn_ProbeVolumeSizeInv",
    "quarn_ProbeVolumeParams",
    "quarn_StereoEyeIndex",
    "quarn_LightData",
    "quarn_LightIndices0",
    "quarn_LightIndices1",
    "quarn_ReflectionProbeData",
    "quarn_MotionVectorsParams",
    "quarn_HalfStereoSeparation",
};

// Some names are also in the object matrix set under another index: "quarn_MatrixV" is 1 here and
// 2 there. An index therefore means nothing without its set.
const char* const kMatrixNames[] = {
    "glstate_matrix_projection",
    "quarn_MatrixV",
    "quarn_MatrixInvV",
    "quarn_MatrixVP",
    "quarn_WorldToCamera",
    "quarn_CameraToWorld",
    "quarn_WorldToShadow0",
    "quarn_WorldToShadow1",
    "quarn_WorldToShadow2",
    "quarn_WorldToShadow3",
    "quarn_LightmapMatrix",
    "quarn_Projector",
    "quarn_ProjectorDistance",
    "quarn_ProjectorClip",
    "quarn_GUIClipTextureMatrix",
    "quarn_WorldToLight",
    "quarn_CameraProjection",
    "quarn_CameraInvProjection",
    "quarn_ProbeVolumeWorldToObject",
    "quarn_MatrixPreviousM",
    "quarn_MatrixPreviousMI",
};

// Only a few of these have an enumerator, so the others are known by place alone. Both spellings
// are entries of their own: "gray" is 3 and "grey" is 4.
const char* const kTexEnvNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "linearGray",
    "linearGrey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "quarn_Lightmap",
    "quarn_LightmapInd",
    "quarn_ShadowMask",
    "quarn_DynamicLightmap",
    "quarn_DynamicDirectionality",
    "quarn_DynamicNormal",
    "quarn_DitherMask",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "quarn_RandomRotation16",
    "quarn_NHxRoughness",
    "quarn_SpecCube0",
    "quarn_SpecCube1",
    "quarn_ProbeVolumeSH",
};

// These compare lengths only. A name added without its enumerator stops the build, but two swapped
// names pass and would quietly exchange their indices.
static_assert(sizeof(kObjectMatrixNames) / sizeof(kObjectMatrixNames[0]) == kShaderObjMatCount);
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kShaderVecCount);
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kShaderMatCount);
static_assert(sizeof(kTexEnvNames) / sizeof(kTexEnvNames[0]) == kShaderTexEnvCount);

// A further name of a set: an older spelling of a primary name, or an array's name and, for an
// array, its length (0 for an alias).
struct ExtraName
{
    const char* name;
    // Must be below the set's primary count, since BuildSet uses it to place an array's length.
    int32_t index;
    uint16_t arrayLength;
};

// Extra names work in one direction: "_Object2World" finds 0, but index 0 gives back
// "quarn_ObjectToWorld".
const ExtraName kObjectMatrixExtras[] = {
    {"_Object2World", kShaderObjMatObjectToWorld, 0},
    {"_World2Object", kShaderObjMatWorldToObject, 0},
};

// The numbers are the first element's index plus the light's number: light 2 has its position at 8
// + 2 = 10, its spot direction at 16 + 2 = 18 and its attenuation at 24 + 2 = 26. They have to be
// changed by hand if the enumerators move.
const ExtraName kVectorExtras[] = {
    {"glstate_light0_diffuse", 0, 0},
    {"glstate_light1_diffuse", 1, 0},
    {"glstate_light2_diffuse", 2, 0},
    {"glstate_light3_diffuse", 3, 0},
    {"glstate_light0_position", 8, 0},
    {"glstate_light1_position", 9, 0},
    {"glstate_light2_position", 10, 0},
    {"glstate_light3_position", 11, 0},
    {"glstate_light0_attenuation", 24, 0},
    {"glstate_light1_attenuation", 25, 0},
    {"glstate_light2_attenuation", 26, 0},
    {"glstate_light3_attenuation", 27, 0},
    {"glstate_light0_spotDirection", 16, 0},
    {"glstate_light1_spotDirection", 17, 0},
    {"glstate_light2_spotDirection", 18, 0},
    {"glstate_light3_spotDirection", 19, 0},
    // Arrays: the name finds the first element.
    {"quarn_LightColor", kShaderVecLightColor0, 8},
    {"quarn_LightPosition", kShaderVecLightPosition0, 8},
    {"quarn_SpotDirection", kShaderVecSpotDirection0, 8},
    {"quarn_LightAtten", kShaderVecLightAtten0, 8},
    {"_ShadowOffsets", kShaderVecShadowOffsets0, 4},
    {"quarn_ShadowSplitSpheres", kShaderVecShadowSplitSpheres0, 4},
    {"quarn_CameraWorldClipPlanes", kShaderVecCameraWorldClipPlanes0, 6},
    {"quarn_LightIndices", kShaderVecLightIndices0, 2},
};

// Of the names that find index 6, only "quarn_WorldToShadow" carries the length 4. The length is
// stored by index, so a caller who came through "_World2Shadow" gets it too.
const ExtraName kMatrixExtras[] = {
    {"_World2Shadow", 6, 0},
    {"_World2Shadow0", 6, 0},
    {"_World2Shadow1", 7, 0},
    {"_World2Shadow2", 8, 0},
    {"_World2Shadow3", 9, 0},
    {"quarn_World2Shadow", 6, 0},
    {"quarn_World2Shadow0", 6, 0},
    {"quarn_World2Shadow1", 7, 0},
    {"quarn_World2Shadow2", 8, 0},
    {"quarn_World2Shadow3", 9, 0},
    {"_WorldToCamera", 4, 0},
    {"_CameraToWorld", 5, 0},
    {"_GUIClipTextureMatrix", 14, 0},
    {"_LightMatrix0", 15, 0},
    {"_Projector", 11, 0},
    {"_ProjectorDistance", 12, 0},
    {"_ProjectorClip", 13, 0},
    {"quarn_WorldToShadow", kShaderMatWorldToShadow0, 4},
};

// The name points at a string literal of the tables above, so entries copy cheaply while sorting
// and have nothing to free.
struct Entry
{
    const char* name;
    int32_t index;
};

// One set: its entries sorted by name, and (vector and matrix sets) the array size per primary index.
struct NameSet
{
    dynamic_array<Entry> entries{kMemShader};
    // Stays empty for object matrices and texture names, which have no arrays.
    dynamic_array<uint16_t> arraySizes{kMemShader};
};

// Not changed after it is published, which is why readers need no lock.
struct Registry
{
    NameSet objectMatrices;
    NameSet vectors;
    NameSet matrices;
    NameSet texEnvs;
};

// Published once built (release), read by every thread (acquire).
std::atomic<Registry*> s_Registry{nullptr};

// Fills one set from its primary names and extras. The primary count comes from the array's type;
// extras may be null when extraCount is 0.
template <size_t PrimaryCount>
void BuildSet(NameSet& set, const char* const (&primaries)[PrimaryCount], const ExtraName* extras, size_t extraCount,
              bool hasArraySizes)
{
    // Room for everything at once: the object matrix set takes 6 + 2 = 8 entries.
    set.entries.reserve(PrimaryCount + extraCount);
    for (size_t i = 0; i < PrimaryCount; ++i)
        set.entries.push_back(Entry{primaries[i], static_cast<int32_t>(i)});
    // Each parameter counts as a single value until an extra name says otherwise.
    if (hasArraySizes)
        set.arraySizes.resize(PrimaryCount, 1);
    for (size_t i = 0; i < extraCount; ++i)
    {
        set.entries.push_back(Entry{extras[i].name, extras[i].index});
        // Only the first element gets the length: "_ShadowOffsets" puts 4 at index 48, while 49 to
        // 51 keep 1.
        if (extras[i].arrayLength != 0 && hasArraySizes)
            set.arraySizes[static_cast<size_t>(extras[i].index)] = extras[i].arrayLength;
    }
    // Find relies on this exact byte order, so both comparisons must change together. A name must
    // be unique within its set, as the sort leaves the order of equal names open.
    std::sort(set.entries.begin(), set.entries.end(),
              [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
}

// The member pointer selects the set, so one search serves all four. The index is written only on
// success and may be null when the caller just asks whether the name exists.
bool Find(const NameSet Registry::*which, const char* name, int32_t* index)
{
    // Pairs with the release store of InitializeBuiltinShaderParamNames: a pointer seen here leads
    // to fully built sets.
    const Registry* registry = s_Registry.load(std::memory_order_acquire);
    if (registry == nullptr || name == nullptr)
        return false;
    const NameSet& set = registry->*which;
    const Entry* first = set.entries.begin();
    const Entry* last = set.entries.end();
    const Entry* found = std::lower_bound(
        first, last, name, [](const Entry& entry, const char* key) { return std::strcmp(entry.name, key) < 0; });
    // The search stops at the first entry not below the name, which need not be equal to it:
    // "quarn_SHA" stops at "quarn_SHAb" and is refused. Only whole names in the same case match.
    if (found == last || std::strcmp(found->name, name) != 0)
        return false;
    if (index != nullptr)
        *index = found->index;
    return true;
}

// Count is taken from the table's type, so the bound always fits the table passed. An index
// outside it gives kBuiltinParamNoName.
template <size_t Count> const char* NameOf(const char* const (&names)[Count], int32_t index)
{
    // Unsigned, so a negative index is outside too.
    return static_cast<uint32_t>(index) < Count ? names[index] : kBuiltinParamNoName;
}

// Gives 0 when no registry is published or the index is outside the set, which keeps those cases
// apart from a single value's 1.
uint16_t ArraySizeOf(const NameSet Registry::*which, int32_t index)
{
    const Registry* registry = s_Registry.load(std::memory_order_acquire);
    if (registry == nullptr)
        return 0;
    const dynamic_array<uint16_t>& sizes = (registry->*which).arraySizes;
    // As unsigned, -1 becomes 4294967295 and fails the bound like an index that is too large. For
    // vectors, 116 gives 2, the length of "quarn_LightIndices", and its second element 117 gives
    // 1.
    return static_cast<uint32_t>(index) < sizes.size() ? sizes[static_cast<size_t>(index)] : 0;
}

// Accepts real arrays only; a pointer does not compile, so a table's length cannot be lost on the
// way to BuildSet.
template <size_t Count> constexpr size_t CountOf(const ExtraName (&)[Count])
{
    return Count;
}
} // namespace BuiltinShaderParamNamesCpp

using namespace BuiltinShaderParamNamesCpp;

// A repeated call keeps the existing registry. The check and the final store are separate steps,
// so calls must not overlap each other.
void InitializeBuiltinShaderParamNames()
{
    if (s_Registry.load(std::memory_order_acquire) != nullptr)
        return;
    Registry* registry = QUARN_NEW(Registry, kMemShader);
    BuildSet(registry->objectMatrices, kObjectMatrixNames, kObjectMatrixExtras, CountOf(kObjectMatrixExtras), false);
    BuildSet(registry->vectors, kVectorNames, kVectorExtras, CountOf(kVectorExtras), true);
    BuildSet(registry->matrices, kMatrixNames, kMatrixExtras, CountOf(kMatrixExtras), true);
    BuildSet(registry->texEnvs, kTexEnvNames, nullptr, 0, false);
    // Comes after all four sets are built, because readers may search them as soon as the pointer
    // is visible.
    s_Registry.store(registry, std::memory_order_release);
}

// The exchange takes the pointer out before the delete, so later lookups fail and a second call
// does nothing. A lookup that already loaded the pointer still reads the registry, so none may be
// running. Initialising again afterwards builds a new one.
void CleanupBuiltinShaderParamNames()
{
    Registry* registry = s_Registry.exchange(nullptr, std::memory_order_acq_rel);
    if (registry != nullptr)
        QUARN_DELETE(registry, kMemShader);
}

// Its indices belong to BuiltinShaderObjectMatrixParam: "glstate_matrix_projection" is 4 here and
// 0 in FindBuiltinMatrixParam.
bool FindBuiltinObjectMatrixParam(const char* name, int32_t* index)
{
    return Find(&Registry::objectMatrices, name, index);
}

// An array's name finds its first element, so "quarn_SpotDirection" and "quarn_SpotDirection0"
// both give 16.
bool FindBuiltinVectorParam(const char* name, int32_t* index)
{
    return Find(&Registry::vectors, name, index);
}

// Older spellings are found as well: "_LightMatrix0" gives 15, the index of "quarn_WorldToLight".
bool FindBuiltinMatrixParam(const char* name, int32_t* index)
{
    return Find(&Registry::matrices, name, index);
}

// This set has no extra names, so each name found here leads back to itself through
// GetBuiltinTexEnvName.
bool FindBuiltinTexEnvName(const char* name, int32_t* index)
{
    return Find(&Registry::texEnvs, name, index);
}

// The text is a constant of the tables, so callers do not free it and may keep it past the
// cleanup.
const char* GetBuiltinObjectMatrixParamName(int32_t index)
{
    return NameOf(kObjectMatrixNames, index);
}

// Gives the primary name, never an older spelling or an array's name: 0 is "quarn_LightColor0",
// even if it was found as "glstate_light0_diffuse".
const char* GetBuiltinVectorParamName(int32_t index)
{
    return NameOf(kVectorNames, index);
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return NameOf(kMatrixNames, index);
}

const char* GetBuiltinTexEnvName(int32_t index)
{
    return NameOf(kTexEnvNames, index);
}

// Unlike the name functions above, needs the published registry: until then even a valid index
// gives 0.
uint16_t GetBuiltinVectorParamArraySize(int32_t index)
{
    return ArraySizeOf(&Registry::vectors, index);
}

// Index 6 gives 4, the length of "quarn_WorldToShadow"; the other matrices give 1.
uint16_t GetBuiltinMatrixParamArraySize(int32_t index)
{
    return ArraySizeOf(&Registry::matrices, index);
}
