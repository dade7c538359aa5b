/*
 * Formats a record's count in a builder kept between calls.
 */
#include "Game/LevelList/RecordCountLabel.h"

namespace Brenvik
{
void RecordCountLabel::Ctor()
{
    useCurrentIndex = true;
    text = ScriptRuntime::New<TextBuilder>(kTextCapacity);
    BoundLabel<RecordTable>::Ctor();
}

Ref<System::String> RecordCountLabel::Format(Ref<RecordTable> from)
{
    // Empties the last result; otherwise 3 after 15 would read "153".
    text->set_Length(0);
    const int32_t index = useCurrentIndex ? from->get_CurrentIndex() : fixedIndex;
    text->Append(from->GetRecord(index)->count);
    return text->ToString();
}
} // namespace Brenvik
