/*
 * Keeps two 48-entry port-slot tables for an effect process whose host-side plug-in binds the
 * ports itself. The tables are sized after the core effect initialisation and emptied in
 * FreeResources once the host-side plug-in is gone. Every connection query or change hands a table
 * and its size to the shared port-slot helpers.
 */
#include "EffectProcessAS.h"

CEffectProcessAS::CEffectProcessAS() = default;

CEffectProcessAS::~CEffectProcessAS()
{
    // The host-side plug-in reads the tables: it goes first.
    hostInstance_.reset();
}

int32_t CEffectProcessAS::EffectInit()
{
    const int32_t result = CEffectProcess::EffectInit();
    // The tables are rebuilt whatever the core initialisation answered, and that answer is
    // returned unchanged.
    inputSlots_.assign(slotCount, nullptr);
    outputSlots_.assign(slotCount, nullptr);
    return result;
}

int32_t CEffectProcessAS::FreeResources()
{
    // Same order as the destructor: the plug-in goes before the tables it reads.
    hostInstance_.reset();
    inputSlots_.clear();
    outputSlots_.clear();
    return CEffectProcess::FreeResources();
}

int32_t CEffectProcessAS::IsInputConnected(int32_t channel, uint8_t* flag)
{
    return IsPortSlotConnected(channel, flag, inputSlots_.data(), int32_t(inputSlots_.size()));
}

int32_t CEffectProcessAS::IsOutputFree(int32_t channel, uint8_t* flag)
{
    return IsPortSlotFree(channel, flag, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessAS::IsOutputConnected(int32_t channel, uint8_t* flag)
{
    return IsPortSlotConnected(channel, flag, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessAS::ConnectInput(int32_t channel, SFicPortConnection* port)
{
    // Slot 0 never counts as the side chain, so the default side-chain slot of 0 means no side
    // chain. The notice comes before the connect call, whatever that call answers.
    if (channel != 0 && channel == GetSideChainSlot())
        SideChainConnected();
    return ConnectInputPortSlot(channel, port, inputSlots_.data(), int32_t(inputSlots_.size()));
}

int32_t CEffectProcessAS::DisconnectInput(int32_t channel)
{
    if (channel != 0 && channel == GetSideChainSlot())
        SideChainDisconnected();
    return DisconnectPortSlot(channel, inputSlots_.data(), int32_t(inputSlots_.size()));
}

int32_t CEffectProcessAS::ConnectOutput(int32_t channel, SFicPortConnection* port)
{
    return ConnectOutputPortSlot(channel, port, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessAS::DisconnectOutput(int32_t channel)
{
    return DisconnectPortSlot(channel, outputSlots_.data(), int32_t(outputSlots_.size()));
}

int32_t CEffectProcessAS::CreateASHostInstance(const SFicCreationRecord* record)
{
    return CreateAdaptorInstance(hostInstance_, record, this, inputSlots_.data(), outputSlots_.data(), nullptr);
}
