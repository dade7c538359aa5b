/*
 * Chooses which compiled variant of a shader stage serves the keywords enabled at a draw, and
 * makes its GPU program on first use. A lookup goes through the choices already made, then scores
 * the variants outside the failed sets, then asks the device for the winner's program; a failure
 * feeds the failed sets and so steers later lookups. Whatever can change an answer also moves one
 * counter shared by all stage programs, so choices kept elsewhere can be checked cheaply.
 */
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>

namespace
{
constexpr int32_t kUnrequestedKeywordCost = 16;
}

// With A and B requested, a variant with A and B scores 2, one without keywords 0, and one with A,
// B and C 2 - 16 = -14. An unrequested keyword is thus outweighed only by more than 16 matches.
int32_t ScoreShaderVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested)
{
    int32_t matched = 0;
    int32_t unrequested = 0;
    for (int32_t w = 0; w < kShaderKeywordWordCount; ++w)
    {
        matched += std::popcount(variant.words[w] & requested.words[w]);
        unrequested += std::popcount(variant.words[w] & ~requested.words[w]);
    }
    return matched - kUnrequestedKeywordCost * unrequested;
}

int32_t FindBestShaderVariant(const dynamic_array<ShaderKeywordSet>& variants, const ShaderKeywordSet& requested,
                              const dynamic_array<ShaderKeywordSet>& failed)
{
    int32_t best = -1;
    int32_t bestScore = INT32_MIN;
    for (size_t i = 0; i < variants.size(); ++i)
    {
        if (std::find(failed.begin(), failed.end(), variants[i]) != failed.end())
            continue;
        const int32_t score = ScoreShaderVariant(variants[i], requested);
        // The strict comparison keeps the earliest variant on a tie, so the order of the list
        // matters.
        if (best < 0 || score > bestScore)
        {
            best = static_cast<int32_t>(i);
            bestScore = score;
        }
    }
    return best;
}

namespace
{
// The built-in keywords "SHADOWS_DEPTH", "SHADOWS_SCREEN" and "SHADOWS_CUBE".
constexpr int32_t kShadowKeywords[] = {5, 6, 7};

bool Contains(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
{
    return std::find(sets.begin(), sets.end(), set) != sets.end();
}

bool IsNullDevice(const GfxDevice& device)
{
    return device.GetRenderer() == kGfxRendererNull;
}
} // namespace

namespace PassProgramCpp
{
// Starts at 1, so a holder that begins with 0 sees its choice as out of date at first.
std::atomic<uint64_t> s_ChoiceGeneration{1};

void ChoicesChanged()
{
    // Relaxed order is enough for a bare count; it publishes no other data to a reader on another
    // thread.
    s_ChoiceGeneration.fetch_add(1, std::memory_order_relaxed);
}
} // namespace PassProgramCpp

uint64_t PassProgram::GetChoiceGeneration()
{
    return PassProgramCpp::s_ChoiceGeneration.load(std::memory_order_relaxed);
}

// The code is copied, but only the pointer to passProperties is kept: the list must still be there
// when EnsureGpuProgram hands it to the device.
SubProgram::SubProgram(const core::string& shaderName, int32_t programType, const dynamic_array<uint8_t>& code,
                       const ShaderKeywordSet& keywords, dynamic_array<int32_t>* passProperties)
    : m_Keywords(keywords), m_ProgramType(programType), m_Name(shaderName), m_PassProperties(passProperties)
{
    m_ProgramCode.assign(code.begin(), code.end());
}

SubProgram::~SubProgram()
{
    DestroyGpuProgram();
}

void SubProgram::DestroyGpuProgram()
{
    if (m_Device == nullptr)
        return;
    if (m_GpuProgram != nullptr)
        m_Device->DestroyGpuProgram(m_GpuProgram);
    m_Device->DestroyGpuProgramParams(m_Params);
    // The plans record the address of the parameters just destroyed, so they must not outlive
    // them.
    m_ParameterPlans.Clear();
    m_GpuProgram = nullptr;
    m_Params = nullptr;
    m_Device = nullptr;
}

GpuProgram* SubProgram::EnsureGpuProgram(GfxDevice& device)
{
    // m_Device, not m_GpuProgram, tells that the program was asked for. A failed creation sets it
    // too, so later calls return the same result, null included, without trying again.
    if (m_Device != nullptr)
        return m_GpuProgram;
    GpuProgramCreationRecord record;
    record.shaderName = m_Name.c_str();
    record.propertyNames = m_PassProperties;
    record.channelMask = m_ChannelMask;
    m_GpuProgram = device.CreateGpuProgram(m_ProgramType, m_ProgramCode, record);
    m_Params = record.params;
    m_Device = &device;
    if (m_GpuProgram != nullptr && m_GpuProgram->IsSupported())
    {
        device.SetGpuProgramName(m_GpuProgram, m_Name.c_str());
        m_ChannelMask = record.channelMask;
    }
    m_ProgramCode.clear_dealloc();
    return m_GpuProgram;
}

PassProgram::PassProgram(int32_t stage, int32_t gpuProgramId) : m_GpuProgramId(gpuProgramId), m_Stage(stage) {}

PassProgram::~PassProgram()
{
    PassProgramCpp::ChoicesChanged();
    for (SubProgram* variant : m_Variants)
        QUARN_DELETE(variant, kMemShader);
}

// The count starts at 1 for the creator. The destructor is private, so the object destroys itself
// and frees its own block; it must therefore have been allocated from kMemShader, and the caller
// must not use it after its Release.
void PassProgram::Release()
{
    if (--m_RefCount > 0)
        return;
    this->~PassProgram();
    QUARN_FREE(kMemShader, this);
}

// Takes ownership of the variant, which may already be deleted on return. A null program only
// means that none was made yet, so such a variant is kept and tested at its first lookup.
void PassProgram::AddSubProgram(SubProgram* variant, bool nullDevice)
{
    PassProgramCpp::ChoicesChanged();
    m_Usable = true;
    GpuProgram* program = variant->GetGpuProgram();
    if (program != nullptr && !program->IsSupported() && !nullDevice)
    {
        AddFailedKeywords(variant->GetKeywords());
        QUARN_DELETE(variant, kMemShader);
        return;
    }
    // Both arrays share their index: FindBestVariant scores the keywords and uses the result to
    // pick the variant.
    m_Variants.push_back(variant);
    m_VariantKeywords.push_back(variant->GetKeywords());
    for (int32_t keyword : kShadowKeywords)
        m_HasShadowVariants = m_HasShadowVariants || variant->GetKeywords().IsEnabled(keyword);
}

void PassProgram::RemoveVariants(const dynamic_array<ShaderKeywordSet>& sets)
{
    PassProgramCpp::ChoicesChanged();
    // The cache holds bare pointers to variants that may be deleted below.
    m_VariantCache.clear();
    for (const ShaderKeywordSet& set : sets)
    {
        for (size_t i = 0; i < m_Variants.size();)
        {
            if (m_VariantKeywords[i] != set)
            {
                ++i;
                continue;
            }
            QUARN_DELETE(m_Variants[i], kMemShader);
            // The last variant fills the gap and i stays put so that it is tested too: removing A
            // from A, B, C leaves C, B with C next. This changes the order, and with it which
            // variant wins a tie.
            m_Variants[i] = m_Variants.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_Variants.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

// The caller holds m_FailedLock for writing. The generation moves even when the set is already
// listed.
void PassProgram::AddFailedKeywordsLocked(const ShaderKeywordSet& set)
{
    PassProgramCpp::ChoicesChanged();
    if (!Contains(m_FailedKeywords, set))
        m_FailedKeywords.push_back(set);
}

void PassProgram::AddFailedKeywords(const ShaderKeywordSet& set)
{
    ReadWriteLock::AutoWriteLock lock(m_FailedLock);
    AddFailedKeywordsLocked(set);
}

// Returns a copy, made while the lock is held, so the caller can read it without the lock.
dynamic_array<ShaderKeywordSet> PassProgram::GetFailedKeywords() const
{
    ReadWriteLock::AutoReadLock lock(m_FailedLock);
    return m_FailedKeywords;
}

SubProgram* PassProgram::FindBestVariant(const ShaderKeywordSet& requested)
{
    ReadWriteLock::AutoReadLock lock(m_FailedLock);
    const int32_t best = FindBestShaderVariant(m_VariantKeywords, requested, m_FailedKeywords);
    return best >= 0 ? m_Variants[best] : nullptr;
}

bool PassProgram::HoldsVariantIn(const dynamic_array<ShaderKeywordSet>& sets) const
{
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
        if (Contains(sets, keywords))
            return true;
    return false;
}

SubProgram* PassProgram::LookupVariant(GfxDevice& device, const ShaderKeywordSet& requested,
                                       ShaderKeywordSet& failedVariant, VariantLookupStatus& status)
{
    status = VariantLookupStatus::Found;
    // A stage with no program id and no variants has nothing to bind: null with Found, which
    // callers must tell apart from Failed.
    if (m_GpuProgramId == -1 && m_Variants.empty())
        return nullptr;
    for (const auto& [key, variant] : m_VariantCache)
        if (key == requested)
            return variant;
    SubProgram* variant = FindBestVariant(requested);
    if (variant == nullptr)
    {
        status = VariantLookupStatus::Failed;
        return nullptr;
    }
    GpuProgram* program = variant->EnsureGpuProgram(device);
    // On the null device a missing or unsupported program is no failure; the variant is cached and
    // returned like any other.
    if ((program == nullptr || !program->IsSupported()) && !IsNullDevice(device))
    {
        {
            ReadWriteLock::AutoWriteLock lock(m_FailedLock);
            // Both sets go in under one lock, so a reader sees neither or both. The failure is not
            // cached: the next lookup for the same keywords scores the variants that are left.
            AddFailedKeywordsLocked(requested);
            AddFailedKeywordsLocked(variant->GetKeywords());
        }
        failedVariant = variant->GetKeywords();
        status = VariantLookupStatus::Failed;
        return nullptr;
    }
    m_VariantCache.push_back({requested, variant});
    return variant;
}
