#pragma once
// The level editor's undo records, kept and replayed newest first by the UndoHistory. Each finds its
// object again by objectId through the editor object registry, since an undo may come after the object
// itself was destroyed and made anew; a record whose object is gone changes nothing. Main thread.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/LevelData/EditorObjectKinds.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
class EditorObjectFactory;
class EditorObjectRegistry;
class ElementHolder;
class LevelEditor;
class LevelEditorObject;

// Puts the object back at its local position and rotation.
class EditorTransformRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorTransformRecord, UndoRecord)

public:
    static Ref<EditorTransformRecord> Of(Ref<EditorObjectRegistry> registry, Ref<LevelEditorObject> object);
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    int32_t objectId = 0;
    QuarnEngine::Vector3 localPosition{};
    QuarnEngine::Quaternion localRotation{};
};

// Attaches the object to the holder it was attached to.
class EditorHolderRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorHolderRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    int32_t objectId = 0;
    Ref<ElementHolder> holder;
};

// Makes a deleted object anew, with its id, kind, portal pair index and place.
class EditorDeletionRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorDeletionRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectFactory> factory;
    Ref<LevelEditor> levelEditor;
    EditorObjectKindId objectKind = EditorObjectKindId::Holder;
    int32_t objectId = 0;
    int32_t pairIndex = 0;
    QuarnEngine::Vector3 localPosition{};
    QuarnEngine::Quaternion localRotation{};
    // Placed by the player: made anew as placed, so that it is saved with the player's work again.
    bool spawned = false;
};

// Destroys an object that was placed.
class EditorCreationRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorCreationRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    Ref<EditorObjectFactory> factory;
    int32_t objectId = 0;
};

// Takes a placed object out of its holder.
class EditorAttachmentRecord final : public UndoRecord
{
    SCRIPT_CLASS(EditorAttachmentRecord, UndoRecord)

public:
    void Revert() override;

    Ref<EditorObjectRegistry> registry;
    int32_t objectId = 0;
};
} // namespace Brenvik
