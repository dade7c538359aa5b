#pragma once
// The label of a record's count. Main thread.
#include "Game/BuildButtons/RecordTable.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The count of the current record (or of fixedIndex) in decimal digits.
class RecordCountLabel final : public BoundLabel<RecordTable>
{
    SCRIPT_CLASS(RecordCountLabel, BoundLabel<RecordTable>)

public:
    static constexpr int32_t kTextCapacity = 4;

    void Ctor();
    Ref<System::String> Format(Ref<RecordTable> from) override;

    bool useCurrentIndex = true;
    int32_t fixedIndex = 0;
    Ref<TextBuilder> text;
};
} // namespace Brenvik
