/*
 * Forwards construction to the base and adds no test.
 */
#include "Game/LevelList/MenuPanels/PlainPanel.h"

namespace Brenvik
{
void PlainPanel::Ctor()
{
    UiVisibilityController::Ctor();
}
} // namespace Brenvik
