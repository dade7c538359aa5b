#pragma once
// A text display taking its text from one value node, resolved (and tracked, so its changes refresh the display) by
// name when sourceName is set. Main thread.
#include "Game/Menus/Texts/TextDisplay.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "StandIns/ScriptRuntime/Nullable.h"

namespace Brenvik
{
template <class T> class ValueTextDisplay : public TextDisplay
{
    SCRIPT_CLASS(ValueTextDisplay, TextDisplay)

public:
    using Value = ScriptRuntime::StorageOf<T>;

    Ref<System::Object> OnInitialize() override
    {
        Ref<System::Object> base = TextDisplay::OnInitialize();
        return Ostrevan::RoutineSet::Of(base, ResolveComponent<Ostrevan::ValueNode<T>>(this, source, sourceName));
    }
    // A missing source, or one without a value, is passed on as no value.
    Ref<System::String> GetText() override
    {
        if (source.IsNull() || !Ostrevan::ValueNodeSupport::HasValue(source.Get()))
            return ValueToText(System::Nullable<Value>());
        return ValueToText(System::Nullable<Value>::Of(source->get_Value()));
    }
    // C++ only: the registration cannot map Nullable parameters.
    SCRIPT_HIDDEN virtual Ref<System::String> ValueToText(System::Nullable<Value> value) = 0;

    Ref<System::String> sourceName;
    Ref<Ostrevan::ValueNode<T>> source;
};
} // namespace Brenvik

#include "Game/Generated/Menus/Texts/ValueTextDisplay.h" // the class templates' descriptions
