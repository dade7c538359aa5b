// DSP units and their connections, and the chains of units a channel group runs: each setter keeps the
// value for the queries and sends it to the mixer as a command, as the channels' setters do.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace AudioKit
{
// ---- chains ----

std::vector<DSP*> ChainNodes(ChannelGroup& group)
{
    // Processing order: the input node is at 0, the units follow in m_DSPs order, and the head is
    // last. A group with units A and B gives input, A, B, head, so the list has at least two
    // entries. Every position and link below relies on this order.
    std::vector<DSP*> nodes;
    nodes.reserve(group.m_DSPs.size() + 2);
    nodes.push_back(group.m_InputNode);
    nodes.insert(nodes.end(), group.m_DSPs.begin(), group.m_DSPs.end());
    nodes.push_back(group.m_Head);
    return nodes;
}

// Gives -1 for a node outside the chain, so callers that index with the result must know the node
// belongs to the group.
int32_t ChainPosition(ChannelGroup& group, const DSP* node)
{
    const std::vector<DSP*> nodes = ChainNodes(group);
    const auto at = std::find(nodes.begin(), nodes.end(), node);
    return at == nodes.end() ? -1 : static_cast<int32_t>(at - nodes.begin());
}

// Null means the node is in no chain at all. Two such nodes compare equal, so a caller testing for
// a shared chain has to rule out null first.
ChannelGroup* ChainGroupOf(DSP* node)
{
    if (node->m_HeadOf != nullptr)
        return node->m_HeadOf;
    if (node->m_InGroup != nullptr)
        return node->m_InGroup;
    return node->m_InputOf;
}

// Must run after every change to m_DSPs, once both end nodes exist. The head is the last entry and
// gets no successor; a node without a link object is skipped.
void RelinkChain(ChannelGroup& group)
{
    const std::vector<DSP*> nodes = ChainNodes(group);
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodes[i]->m_ChainLink != nullptr)
            nodes[i]->m_ChainLink->m_Output = nodes[i + 1];
}

void MakeGroupNodes(SystemImpl& s, ChannelGroup& group, const char* name)
{
    group.m_Head = new DSP();
    group.m_Head->m_System = &s;
    group.m_Head->m_HeadOf = &group;
    group.m_Head->m_Active = group.m_Head->m_MixActive = true;
    std::snprintf(group.m_Head->m_Description.name, sizeof(DSPDescription::name), "%s", name);
    group.m_InputNode = new DSP();
    group.m_InputNode->m_System = &s;
    group.m_InputNode->m_InputOf = &group;
    group.m_InputNode->m_Active = group.m_InputNode->m_MixActive = true;
    // Only the input node gets a chain link here. Nothing follows the head inside its own chain,
    // and its output is the parent group's head.
    group.m_InputNode->m_ChainLink = new DSPConnection();
    group.m_InputNode->m_ChainLink->m_System = &s;
    group.m_InputNode->m_ChainLink->m_Input = group.m_InputNode;
    std::snprintf(group.m_InputNode->m_Description.name, sizeof(DSPDescription::name), "%s", "ChannelGroupInput");
    RelinkChain(group);
}

// Nothing is unlinked or flushed here, unlike in DSP::release, so this fits only a teardown in
// which no queued command or running mix still refers to the units.
void SystemImpl::DestroyUnits()
{
    for (DSP* dsp : dsps)
    {
        // The callback gets a pointer to state stored inside the unit, so it has to run before the
        // delete.
        if (dsp->m_Description.release != nullptr)
            dsp->m_Description.release(&dsp->m_State);
        delete dsp;
    }
    dsps.clear();
}

// ---- connections ----

Result DSPConnection::setMix(float volume)
{
    m_Mix = volume;
    DSPConnection* self = this;
    // The command carries a raw pointer to the connection. Whoever deletes a connection must
    // therefore flush the queue first, as DSP::remove does.
    m_System->Post([self, volume] { self->m_MixMix = volume; });
    return kResultOk;
}

Result DSPConnection::getMix(float* volume)
{
    if (volume == nullptr)
        return kResultInvalidParam;
    *volume = m_Mix;
    return kResultOk;
}

Result DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return kResultInvalidParam;
    *input = m_Input;
    return kResultOk;
}

Result DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return kResultInvalidParam;
    *output = m_Output;
    return kResultOk;
}

// ---- DSP units ----
// A group's head unit stands for the group in the graph: its inputs are the heads of the child groups,
// its output the parent's head. Other units connect with addInput; a unit in a group's chain mixes what
// its inputs produce into what it reads.

DSP::~DSP()
{
    // A unit owns its link to the next node and the taps that feed it. A tap that reads from this
    // unit belongs to the later node, so remove() has to drop it before the unit goes away.
    delete m_ChainLink;
    for (DSPConnection* tap : m_Taps)
        delete tap;
}

Result DSP::release()
{
    // Head and input nodes belong to their group and cannot be released on their own.
    if (m_HeadOf != nullptr || m_InputOf != nullptr)
        return kResultBadCommand;
    remove();
    disconnectAll(true, true);
    // remove() has already detached the unit from a channel that merely runs it, so m_OnChannel is
    // still set here only when this unit is the channel's played sound.
    if (m_OnChannel != nullptr)
    {
        // A played unit ends its channel.
        m_System->EndChannel(m_OnChannel, true);
        m_OnChannel = nullptr;
    }
    // The commands posted by the steps above hold raw pointers to this unit, so the queue is
    // flushed before the callback and the delete.
    m_System->Flush();
    if (m_Description.release != nullptr)
        m_Description.release(&m_State);
    Erase(m_System->dsps, this);
    delete this;
    return kResultOk;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    // Stays null on failure, and also on success for plain inputs and group parenting, because
    // only taps have a connection object to hand out.
    if (connection != nullptr)
        *connection = nullptr;
    if (input == nullptr || input == this)
        return kResultInvalidParam;
    // Taps may only run forward, which keeps a chain free of loops. In the chain input, A, B,
    // head, the head (3) may take A (1), but A (1) may not take B (2).
    if (ChannelGroup* group = ChainGroupOf(this); group != nullptr && group == ChainGroupOf(input))
    {
        // Across units of one chain: a further input from an earlier node, mixed in by its connection.
        if (ChainPosition(*group, input) >= ChainPosition(*group, this))
            return kResultDSPConnection;
        DSPConnection* tap = new DSPConnection();
        tap->m_System = m_System;
        tap->m_Input = input;
        tap->m_Output = this;
        m_Taps.push_back(tap);
        DSP* self = this;
        m_System->Post([self, tap] { self->m_MixTaps.push_back(tap); });
        if (connection != nullptr)
            *connection = tap;
        return kResultOk;
    }
    // A group's input node can't be wired by hand, and a head can't feed or read a plain unit;
    // only a pair of heads gets past this test.
    if (m_HeadOf != nullptr || input->m_HeadOf != nullptr || m_InputOf != nullptr || input->m_InputOf != nullptr)
    {
        // Between group heads a connection is a group's parenting.
        if (m_HeadOf != nullptr && input->m_HeadOf != nullptr)
            return m_HeadOf->addGroup(input->m_HeadOf);
        return kResultDSPConnection;
    }
    // No cycles: the input may not already reach this unit.
    std::vector<DSP*> pending{this};
    // Walks downstream from this unit through m_Outputs. If B already reads A, then A.addInput(B)
    // starts at A, reaches B and is refused. The walk keeps no visited list and ends because
    // earlier calls passed this same check.
    while (!pending.empty())
    {
        DSP* at = pending.back();
        pending.pop_back();
        if (at == input)
            return kResultDSPConnection;
        pending.insert(pending.end(), at->m_Outputs.begin(), at->m_Outputs.end());
    }
    m_Inputs.push_back(input);
    input->m_Outputs.push_back(this);
    // Connecting a unit also switches it on; the receiving unit keeps its own active state.
    input->m_Active = true;
    DSP* self = this;
    // Both changes travel in one command, so the mixer gets the new input and its active flag
    // together.
    m_System->Post([self, input] {
        self->m_MixInputs.push_back(input);
        input->m_MixActive = true;
    });
    return kResultOk;
}

// Works in either direction: the target may be an input or an output of this unit. Taps and chain
// links are not in m_Inputs, so units joined only that way give kResultInvalidParam.
Result DSP::disconnectFrom(DSP* target)
{
    if (target == nullptr)
        return disconnectAll(true, true);
    auto unlink = [](DSP* from, DSP* input) {
        if (std::find(from->m_Inputs.begin(), from->m_Inputs.end(), input) == from->m_Inputs.end())
            return false;
        Erase(from->m_Inputs, input);
        Erase(input->m_Outputs, from);
        from->m_System->Post([from, input] { Erase(from->m_MixInputs, input); });
        return true;
    };
    // The second direction is tried only if the first found no link.
    if (!unlink(this, target) && !unlink(target, this))
        return kResultInvalidParam;
    return kResultOk;
}

Result DSP::disconnectAll(bool inputs, bool outputs)
{
    // The inputs flag has no effect on a head, so child groups stay attached.
    if (m_HeadOf != nullptr)
    {
        // A head's connections are its group's place in the tree.
        if (outputs && m_HeadOf->m_Parent != nullptr && !m_HeadOf->m_IsMaster)
            m_HeadOf->m_Parent->addGroup(m_HeadOf); // stays under its parent: the tree has no loose groups
        return kResultOk;
    }
    // Both loops run over copies, because disconnectFrom erases from the very lists being walked.
    if (inputs)
        for (DSP* input : std::vector<DSP*>(m_Inputs))
            disconnectFrom(input);
    if (outputs)
        for (DSP* output : std::vector<DSP*>(m_Outputs))
            output->disconnectFrom(this);
    return kResultOk;
}

// Takes the unit out of its group's chain or off the channel that runs it, and does nothing if it
// is in neither. Plain connections stay; disconnectAll handles those.
Result DSP::remove()
{
    if (m_InGroup != nullptr)
    {
        ChannelGroup* group = m_InGroup;
        // The taps that reach across this unit's place in the chain go with it.
        std::vector<DSPConnection*> dropped = m_Taps;
        m_Taps.clear();
        // Nodes and position are taken while the unit is still in the chain, since the comparisons
        // below need the old order.
        const std::vector<DSP*> nodes = ChainNodes(*group);
        const int32_t position = ChainPosition(*group, this);
        // Only later nodes can hold affected taps. Removing B at 2 from input, A, B, head drops a
        // head tap from A (1) or from B itself (2). Removing A at 1 leaves a head tap from B (2)
        // in place.
        for (int32_t at = position + 1; at < static_cast<int32_t>(nodes.size()); ++at)
        {
            DSP* node = nodes[static_cast<size_t>(at)];
            for (DSPConnection* tap : std::vector<DSPConnection*>(node->m_Taps))
                if (ChainPosition(*group, tap->m_Input) <= position)
                {
                    Erase(node->m_Taps, tap);
                    dropped.push_back(tap);
                }
        }
        Erase(group->m_DSPs, this);
        m_InGroup = nullptr;
        RelinkChain(*group);
        DSP* self = this;
        // The lambda holds its own copy of the dropped list. The head is not in m_MixDSPs, so its
        // taps are erased separately.
        m_System->Post([group, self, dropped] {
            Erase(group->m_MixDSPs, self);
            self->m_MixTaps.clear();
            for (DSP* node : group->m_MixDSPs)
                for (DSPConnection* tap : dropped)
                    Erase(node->m_MixTaps, tap);
            for (DSPConnection* tap : dropped)
                Erase(group->m_Head->m_MixTaps, tap);
        });
        // The mixer's lists must let go of the taps before they are freed; with none dropped, the
        // flush is skipped.
        if (!dropped.empty())
        {
            m_System->Flush();
            for (DSPConnection* tap : dropped)
                delete tap;
        }
    }
    // A unit that is the channel's played sound stays attached here; release() ends that channel
    // instead.
    if (m_OnChannel != nullptr && m_OnChannel->m_PlayedDSP != this)
    {
        Channel* channel = m_OnChannel;
        Erase(channel->m_DSPs, this);
        m_OnChannel = nullptr;
        // The voice is touched only while the channel is live.
        if (channel->m_Live)
        {
            Voice* voice = channel->m_Voice;
            DSP* self = this;
            m_System->Post([voice, self] { Erase(voice->dsps, self); });
        }
    }
    return kResultOk;
}

// The count must match the indexes getInput accepts. A chain unit with one plain input and one tap
// reports 3, the extra one being the node before it.
Result DSP::getNumInputs(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    if (m_HeadOf != nullptr)
        *count = static_cast<int32_t>(m_HeadOf->m_Children.size() + m_Taps.size());
    else
        *count = static_cast<int32_t>(m_Inputs.size() + m_Taps.size()) + (m_InGroup != nullptr ? 1 : 0);
    return kResultOk;
}

// Taps that read from this unit are not counted; they show up only as inputs of the later node.
Result DSP::getNumOutputs(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    if (m_HeadOf != nullptr)
        *count = m_HeadOf->m_Parent != nullptr ? 1 : 0;
    else
        *count = static_cast<int32_t>(m_Outputs.size()) + (m_InGroup != nullptr || m_InputOf != nullptr ? 1 : 0);
    return kResultOk;
}

Result DSP::getInput(int32_t index, DSP** input, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    if (input == nullptr || index < 0)
        return kResultInvalidParam;
    *input = nullptr;
    // The index is reduced past each kind of input in turn: child heads or the chain predecessor,
    // then plain inputs, then taps. For a chain unit with two plain inputs and one tap, index 3
    // becomes 2, then 0, which is the tap.
    size_t at = static_cast<size_t>(index);
    if (m_HeadOf != nullptr)
    {
        if (at < m_HeadOf->m_Children.size())
        {
            *input = m_HeadOf->m_Children[at]->m_Head;
            return kResultOk;
        }
        at -= m_HeadOf->m_Children.size();
    }
    else if (m_InGroup != nullptr)
    {
        // Input 0 of a chain unit is the node before it: the previous unit or the group's input node.
        if (at == 0)
        {
            const std::vector<DSP*> nodes = ChainNodes(*m_InGroup);
            // A unit in m_DSPs is at position 1 or later because the input node holds 0, so
            // position - 1 is valid.
            const size_t position = static_cast<size_t>(ChainPosition(*m_InGroup, this));
            *input = nodes[position - 1];
            if (connection != nullptr)
                *connection = (*input)->m_ChainLink;
            return kResultOk;
        }
        --at;
    }
    if (at < m_Inputs.size())
    {
        *input = m_Inputs[at];
        return kResultOk;
    }
    at -= m_Inputs.size();
    if (at >= m_Taps.size())
        return kResultInvalidParam;
    *input = m_Taps[at]->m_Input;
    if (connection != nullptr)
        *connection = m_Taps[at];
    return kResultOk;
}

Result DSP::getOutput(int32_t index, DSP** output, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    if (output == nullptr || index < 0)
        return kResultInvalidParam;
    *output = nullptr;
    if (m_HeadOf != nullptr)
    {
        // A head has at most one output, and a group without a parent has none.
        if (index != 0 || m_HeadOf->m_Parent == nullptr)
            return kResultInvalidParam;
        *output = m_HeadOf->m_Parent->m_Head;
        return kResultOk;
    }
    // The group test matters as well as the link: remove() leaves the link object in place with
    // its old m_Output, which must not be reported once the unit is out of the chain.
    if (m_ChainLink != nullptr && (m_InGroup != nullptr || m_InputOf != nullptr))
    {
        // Output 0 of a chain node is the next unit (or the head), through its chain link.
        if (index == 0)
        {
            *output = m_ChainLink->m_Output;
            if (connection != nullptr)
                *connection = m_ChainLink;
            return kResultOk;
        }
        --index;
    }
    // Index 0 of a chain node was answered above, so the reduced index cannot be negative here.
    if (index >= static_cast<int32_t>(m_Outputs.size()))
        return kResultInvalidParam;
    *output = m_Outputs[static_cast<size_t>(index)];
    return kResultOk;
}

Result DSP::getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* configWidth, int32_t* configHeight)
{
    // Copies the whole fixed-size array, not just the text, so the caller's buffer must be at
    // least that large. Each output is optional.
    if (name != nullptr)
        std::memcpy(name, m_Description.name, sizeof(m_Description.name));
    if (version != nullptr)
        *version = m_Description.version;
    if (channels != nullptr)
        *channels = m_Description.channels;
    // The configuration size is always reported as 0 by 0.
    if (configWidth != nullptr)
        *configWidth = 0;
    if (configHeight != nullptr)
        *configHeight = 0;
    return kResultOk;
}

Result DSP::setBypass(bool bypass)
{
    m_Bypass = bypass;
    DSP* self = this;
    m_System->Post([self, bypass] { self->m_MixBypass = bypass; });
    return kResultOk;
}

Result DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return kResultInvalidParam;
    *bypass = m_Bypass;
    return kResultOk;
}

Result DSP::setActive(bool active)
{
    // addInput sets this same flag when the unit becomes an input, so a unit switched off
    // beforehand is turned on again by connecting it.
    m_Active = active;
    DSP* self = this;
    m_System->Post([self, active] { self->m_MixActive = active; });
    return kResultOk;
}

Result DSP::getActive(bool* active)
{
    if (active == nullptr)
        return kResultInvalidParam;
    *active = m_Active;
    return kResultOk;
}

Result DSP::setUserData(void* userData)
{
    // Kept on this side only; no command is posted for it.
    m_UserData = userData;
    return kResultOk;
}

Result DSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = m_UserData;
    return kResultOk;
}

Result DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return kResultInvalidParam;
    *system = m_System->owner;
    return kResultOk;
}
} // namespace AudioKit
