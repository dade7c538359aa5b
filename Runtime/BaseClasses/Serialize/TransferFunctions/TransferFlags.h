#pragma once
// The two flag words of every transfer. Instruction flags belong to one transfer operation and are
// read by the backends and by the classes' transfer functions; meta flags belong to one field and
// are stored in the type-tree nodes that GenerateTypeTree makes. The values are a file-format and
// cache-key contract: never renumber them.
#include <cstdint>

using InstructionFlags = uint32_t;
using FieldMetaFlags = uint32_t;

// --- instruction flags ---
// References are file-relative (local file index, path ID), translated through the persistent
// manager; without it the stored file index is the instance ID itself and the path ID is 0.
constexpr InstructionFlags kTransferFileRelativeReferences = 0x1;
// GenerateTypeTree: nodes whose meta flags hold kMetaExcludeFromIndex get index -1.
constexpr InstructionFlags kTransferIndexSkipsExcludedFields = 0x20;
// Meshes are read and written without their compressed form, as if their compression level were 0.
constexpr InstructionFlags kTransferNoMeshCompression = 0x40;
// Script objects' before-serialize and after-deserialize callbacks are not called.
constexpr InstructionFlags kTransferNoScriptCallbacks = 0x80;
// The data's byte order differs from the machine's: SafeBinaryRead swaps every scalar it reads.
constexpr InstructionFlags kTransferSwapBytes = 0x200;
// Added when a current tree is generated to compare it with a stored layout.
constexpr InstructionFlags kTransferLayoutComparison = 0x2000;
// Leave the object's place in the scene alone: no m_GameObject, m_Children or m_Father.
constexpr InstructionFlags kTransferSkipSceneLinks = 0x4000;
// Direct object pointers are resolved through the loading thread's preallocation.
constexpr InstructionFlags kTransferLoadingThread = 0x800000;

// --- meta flags ---
constexpr FieldMetaFlags kNoMetaFlags = 0;
constexpr FieldMetaFlags kMetaHidden = 0x1;
// The reference is followed when the objects reachable from an object are collected.
constexpr FieldMetaFlags kMetaFollowReference = 0x40;
constexpr FieldMetaFlags kMetaNotEditable = 0x10;
constexpr FieldMetaFlags kMetaToggleAppearance = 0x100;
constexpr FieldMetaFlags kMetaExcludeFromIndex = 0x1000;
// The stream is padded with zeros to a multiple of 4 after this field.
constexpr FieldMetaFlags kMetaAlignAfter = 0x4000;
// Some descendant carries kMetaAlignAfter (so the node's stored size is not fixed).
constexpr FieldMetaFlags kMetaDescendantAligns = 0x8000;
constexpr FieldMetaFlags kMetaNameNotEditable = 0x80000;
constexpr FieldMetaFlags kMetaCompactValue = 0x200000;
constexpr FieldMetaFlags kMetaBitFieldBits = 0x400000;
constexpr FieldMetaFlags kMetaReferenceField = 0x800000;
constexpr FieldMetaFlags kMetaSceneLinkArray = 0x10000000;

// What the reference transfers put on the two fields of a stored reference.
constexpr FieldMetaFlags kReferenceFieldMetaFlags = kMetaReferenceField | kMetaHidden; // PPtr fields
constexpr FieldMetaFlags kDirectReferenceFieldMetaFlags = kMetaHidden;                  // pointer fields
