/*
 * Captures an object tree into the layout a record already has, or into a new one, and sets that
 * layout on the record as the last step, once the capture has succeeded.
 */
#include "Game/EditorTools/LevelStore/LevelRecordStore.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"

namespace Brenvik
{
bool LevelRecordStore::Store(Ref<PlayableEntry> record, Ref<QuarnEngine::GameObject> root)
{
    if (!record || !root)
        return false;
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> layout = record->get_Layout();
    if (!layout)
        layout = ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
    if (!LevelObjectCapture::Capture(layout, root))
        return false;
    record->SetLayout(layout);
    return true;
}
} // namespace Brenvik
