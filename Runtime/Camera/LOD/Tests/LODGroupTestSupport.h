/*
 * Builds the bytes and the matching type tree of a stored LOD group without going through the
 * component. A caller fills a StoredLODGroup, then passes it to WriteStored for the data and to
 * DescribeStored for the layout. Both run the same Transfer method, so the tree and the bytes
 * agree as long as the same object, with the same version, is given to each.
 */
#pragma once
// A LOD group's stored form written field by field, for data the component itself never writes:
// version 1 with its "LODStruct50" levels, or any number of levels. Shared by the component's tests
// and its fuzz target's seeds.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace LODGroupTestSupport
{
// Level is LOD (version 2) or LODStruct50 (version 1).
template <class Level> struct StoredLODGroup
{
    // The default is the component's current version whatever Level is, so data with LODStruct50
    // levels needs this set to 1 by the caller.
    int16_t version = LODGroup::kStoredVersion;
    PPtr<Object> gameObject;
    Vector3f localReferencePoint{0.0f, 0.0f, 0.0f};
    float size = 1.0f;
    int32_t fadeMode = 0;
    bool animateCrossFading = false;
    bool lastLODIsBillboard = false;
    dynamic_array<Level> lods{kMemTempAlloc};
    bool enabled = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // The pointer is held as a PPtr<Object>, and the type string gives it the stored type name
        // a game object reference has.
        transfer.TransferWithTypeString(gameObject, "m_GameObject", "PPtr<GameObject>", kMetaHidden);
        transfer.Transfer(localReferencePoint, "m_LocalReferencePoint", kMetaCompactValue);
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(fadeMode, "m_FadeMode");
        transfer.Transfer(animateCrossFading, "m_AnimateCrossFading");
        transfer.Transfer(lastLODIsBillboard, "m_LastLODIsBillboard");
        // The two bools take one byte each; aligning pads them so that the level array starts on a
        // four-byte boundary.
        transfer.Align();
        transfer.Transfer(lods, "m_LODs");
        transfer.Align();
        transfer.Transfer(enabled, "m_Enabled", kMetaHidden);
        transfer.Align();
    }
};

template <class Level> void DescribeStored(StoredLODGroup<Level>& stored, TypeTree& tree)
{
    GenerateTypeTree generate(tree, 0, &stored, sizeof(stored));
    generate.BeginTransfer(CommonTypeName("Base"), "LODGroup", &stored, kNoMetaFlags);
    stored.Transfer(generate);
    generate.EndTransfer();
}

template <class Level> void WriteStored(StoredLODGroup<Level>& stored, dynamic_array<uint8_t>& bytes)
{
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    stored.Transfer(write);
    // The bytes are complete only after this call, since the transfer writes through a cache.
    write.GetCachedWriter().CompleteWriting();
}

// A version-1 level.
inline LODStruct50 OlderLevel(float height, int32_t fadeMode, float width, int32_t rendererID = 0)
{
    LODStruct50 level;
    level.screenRelativeHeight = height;
    level.fadeMode = fadeMode;
    level.fadeTransitionWidth = width;
    // An ID of 0 gives a level with an empty renderer list, not one holding a null renderer.
    if (rendererID != 0)
        level.renderers.push_back(LODRenderer{PPtr<Object>(rendererID)});
    return level;
}
} // namespace LODGroupTestSupport
