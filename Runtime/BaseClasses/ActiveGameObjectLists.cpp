#include "Runtime/BaseClasses/ActiveGameObjectLists.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace ActiveGameObjectListsCpp
{
ActiveGameObjectLists* s_Lists = nullptr;
} // namespace ActiveGameObjectListsCpp

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return ActiveGameObjectListsCpp::s_Lists;
}

void CreateActiveGameObjectLists()
{
    if (ActiveGameObjectListsCpp::s_Lists == nullptr)
        ActiveGameObjectListsCpp::s_Lists = QUARN_NEW(ActiveGameObjectLists, kMemBaseObject);
}

void DestroyActiveGameObjectLists()
{
    // The lists' destructors unlink every game object still in them, so none points into freed memory.
    QUARN_DELETE(ActiveGameObjectListsCpp::s_Lists, kMemBaseObject);
    ActiveGameObjectListsCpp::s_Lists = nullptr;
}
