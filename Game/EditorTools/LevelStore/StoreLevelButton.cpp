/*
 * Resets the editor objects before storing, so that the capture sees them in their editing state,
 * and does neither without a level record.
 */
#include "Game/EditorTools/LevelStore/StoreLevelButton.h"

#include "Game/EditorTools/LevelStore/LevelRecordStore.h"
#include "Game/EditorTools/LevelStore/LevelStoreButtonsDetail.h"

namespace Brenvik
{
Ref<QuarnEngine::GameObject> StoreLevelButton::ContentRoot()
{
    return LevelStoreButtonsDetail::FindContentRoot(s_ContentRoot);
}

void StoreLevelButton::OnClick()
{
    if (!levelRecord)
        return;
    LevelStoreButtonsDetail::ResetEditorObjects();
    LevelRecordStore::Store(levelRecord, ContentRoot());
}
} // namespace Brenvik
