/*
 * Tests a source in a fixed order, null, then initialisation, then value, so a source still
 * initialising is not asked for its value.
 */
#include "Game/EditorControls/PanelStates/EditorPanelSources.h"

#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Brenvik
{
bool EditorPanelSources::IsSet(System::Object* source)
{
    return source && Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(source)) &&
           Ostrevan::ValueNodeSupport::HasValue(source);
}
} // namespace Brenvik
