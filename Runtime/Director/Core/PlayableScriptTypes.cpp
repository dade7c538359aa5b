/*
 * Keeps one process-wide list of query pointers and asks them in the order they were added, so the
 * first class that is not null ends the search. The list stores addresses, so a query must stay
 * alive until it is removed.
 */
#include "Runtime/Director/Core/PlayableScriptTypes.h"

#include <algorithm>
#include <vector>

namespace PlayableScriptTypesCpp
{
std::vector<const PlayableScriptTypeQuery*>& Queries()
{
    static std::vector<const PlayableScriptTypeQuery*> s_Queries;
    return s_Queries;
}
} // namespace PlayableScriptTypesCpp

using namespace PlayableScriptTypesCpp;

void AddPlayableScriptTypeQuery(const PlayableScriptTypeQuery* query)
{
    std::vector<const PlayableScriptTypeQuery*>& queries = Queries();
    if (std::find(queries.begin(), queries.end(), query) == queries.end())
        queries.push_back(query);
}

void RemovePlayableScriptTypeQuery(const PlayableScriptTypeQuery* query)
{
    std::vector<const PlayableScriptTypeQuery*>& queries = Queries();
    queries.erase(std::remove(queries.begin(), queries.end(), query), queries.end());
}

ScriptingClassPtr FindPlayableScriptClass(const Playable& playable)
{
    // The function pointer is called untested, here and for outputs below, so a query has to fill
    // in both. Adding or removing a query from inside one would invalidate this loop.
    for (const PlayableScriptTypeQuery* query : Queries())
        if (ScriptingClassPtr klass = query->playableClass(playable))
            return klass;
    return nullptr;
}

ScriptingClassPtr FindPlayableOutputScriptClass(const PlayableOutput& output)
{
    for (const PlayableScriptTypeQuery* query : Queries())
        if (ScriptingClassPtr klass = query->outputClass(output))
            return klass;
    return nullptr;
}
