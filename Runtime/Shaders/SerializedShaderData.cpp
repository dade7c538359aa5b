/*
 * Translates a pass's names between table indices and text. Resolving fills parameter names and
 * keyword sets from the pass's table; rebuilding discards the table and numbers the names again.
 * Both directions use the same two walkers, so a parameter kind added to ForEachParameterName is
 * covered in each.
 */
#include "Runtime/Shaders/SerializedShaderData.h"

#include "Runtime/Shaders/ShaderKeywords.h"

#include <map>

namespace
{
// Calls `visit(name, nameIndex)` for every named parameter record of the sub-program.
template <class Visit> void ForEachParameterName(SerializedSubProgram& program, Visit&& visit)
{
    for (auto& p : program.vectorParams)
        visit(p.name, p.nameIndex);
    for (auto& p : program.matrixParams)
        visit(p.name, p.nameIndex);
    for (auto& p : program.textureParams)
        visit(p.name, p.nameIndex);
    for (auto& p : program.uavParams)
        visit(p.name, p.nameIndex);
    for (auto& buffer : program.constantBuffers)
    {
        visit(buffer.name, buffer.nameIndex);
        for (auto& p : buffer.vectorParams)
            visit(p.name, p.nameIndex);
        for (auto& p : buffer.matrixParams)
            visit(p.name, p.nameIndex);
        for (auto& s : buffer.structParams)
        {
            visit(s.name, s.nameIndex);
            for (auto& p : s.vectorMembers)
                visit(p.name, p.nameIndex);
            for (auto& p : s.matrixMembers)
                visit(p.name, p.nameIndex);
        }
    }
    for (auto& p : program.constantBufferBindings)
        visit(p.name, p.nameIndex);
    for (auto& p : program.bufferParams)
        visit(p.name, p.nameIndex);
}

// A slot whose mask bit is clear is passed over even if it holds sub-programs: mask 6 (binary 110)
// visits slots 1 and 2.
template <class Visit> void ForEachMaskedSubProgram(SerializedPass& pass, Visit&& visit)
{
    for (int32_t slot = 0; slot < kProgramSlotCount; ++slot)
    {
        if ((pass.m_ProgramMask & (1u << slot)) == 0)
            continue;
        for (SerializedSubProgram& program : pass.programs[slot].m_SubPrograms)
            visit(program);
    }
}
} // namespace

void ResolveSerializedPassNames(SerializedPass& pass, ShaderKeywordMap& globalKeywords,
                                ShaderKeywordMap& localKeywords)
{
    // The table turned round, index to name. The pointers refer to the keys of m_NameIndices, so
    // that map must not change while this function runs. If two names share an index, the first in
    // key order is kept.
    std::map<int32_t, const core::string*> names;
    for (const auto& [name, index] : pass.m_NameIndices)
        names.emplace(index, &name);
    const auto nameOf = [&names](int32_t index) -> const core::string* {
        const auto it = names.find(index);
        return it != names.end() ? it->second : nullptr;
    };
    ForEachMaskedSubProgram(pass, [&](SerializedSubProgram& program) {
        ForEachParameterName(program, [&](core::string& name, int32_t nameIndex) {
            // Index -1 marks a record without a table entry, whose name stays as it is; an index
            // the table lacks also leaves the name alone.
            if (nameIndex == -1)
                return;
            if (const core::string* found = nameOf(nameIndex))
                name = *found;
        });
        // Emptied first so that the set holds just what the two lists give; global and local
        // keywords then share it. A negative result from Create adds nothing.
        program.keywords.Reset();
        for (uint16_t index : program.globalKeywordIndices)
            if (const core::string* found = nameOf(index))
                if (const int32_t keyword = globalKeywords.Create(found->c_str()); keyword >= 0)
                    program.keywords.Enable(keyword);
        for (uint16_t index : program.localKeywordIndices)
            if (const core::string* found = nameOf(index))
                if (const int32_t keyword = localKeywords.Create(found->c_str()); keyword >= 0)
                    program.keywords.Enable(keyword);
    });
}

void RebuildSerializedPassNameTable(SerializedPass& pass, const ShaderKeywordSpace& space)
{
    pass.m_NameIndices.clear();
    const auto enter = [&pass](const core::string& name) {
        // The size is read before the insertion, so new names get 0, 1, 2 and so on, while a
        // repeat returns its existing index: A, B, A gives 0, 1, 0.
        const auto [it, added] = pass.m_NameIndices.emplace(name, static_cast<int32_t>(pass.m_NameIndices.size()));
        return it->second;
    };
    ForEachMaskedSubProgram(pass, [&](SerializedSubProgram& program) {
        ForEachParameterName(program, [&](core::string& name, int32_t& nameIndex) {
            // A record with neither index nor name stays at -1 and takes no table entry.
            if (nameIndex != -1 || !name.empty())
                nameIndex = enter(name);
        });
        dynamic_array<core::string> globalNames(kMemTempAlloc);
        dynamic_array<core::string> localNames(kMemTempAlloc);
        ShaderKeywordSpace::SplitKeywordNames(space, program.keywords, globalNames, localNames);
        program.globalKeywordIndices.clear();
        program.localKeywordIndices.clear();
        for (const core::string& name : globalNames)
            program.globalKeywordIndices.push_back(static_cast<uint16_t>(enter(name)));
        for (const core::string& name : localNames)
            program.localKeywordIndices.push_back(static_cast<uint16_t>(enter(name)));
    });
}
