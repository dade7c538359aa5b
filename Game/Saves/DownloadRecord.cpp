/*
 * Fills the record's four fields from the arguments as given, without checking them.
 */
#include "Game/Saves/DownloadRecord.h"

namespace Brenvik
{
void DownloadRecord::Ctor(int32_t state_, Ref<System::String> filePath_, int32_t displayId_, Ref<System::Object> source_)
{
    state = state_;
    filePath = filePath_;
    displayId = displayId_;
    source = source_;
}
} // namespace Brenvik
