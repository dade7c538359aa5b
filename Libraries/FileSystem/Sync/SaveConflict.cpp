/*
 * Pairs the local and cloud copies of a save so that one can be chosen.
 */
#include "Libraries/FileSystem/Sync/SaveConflict.h"

namespace OstrevanFiles
{
void SaveConflict::Ctor(Ref<SaveContainer> local, Ref<SaveContainer> cloud)
{
    Object::Ctor();
    Local = static_cast<Ref<SaveContainer>&&>(local);
    Cloud = static_cast<Ref<SaveContainer>&&>(cloud);
}
} // namespace OstrevanFiles
