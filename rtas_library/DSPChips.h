#pragma once
// The chip objects through which processes on Pro Tools TDM cards are driven: one per DSP,
// kept as the DSP's client value, wrapping the DSI's operations for that DSP (its shell, its
// memories, host commands and host bits). The host reaches a chip through the exported entries
// (CDSPDoHostCommand, CDSPGetLoLong, CDSPSendLoLong) and through the routines the shell's
// host-code handler hands out for selectors 256 to 273. A natively rendering plug-in makes none.
// Main thread.

#include "DSPRecords.h"
#include "PlugInEntry.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

// A chip that stayed busy for 30 ticks.
class CTimedOutException : public std::runtime_error {
public:
    CTimedOutException() : std::runtime_error("the DSP stayed busy") {}
};

// The values a chip class sets at construction (0 where the class sets none); what they stand
// for is the chip generation's: its kind, its memory mask and sizes, its init-shell command and
// its handshake bit.
struct SChipValues {
    int32_t kind;
    int32_t memoryMask;
    int32_t xWords;
    int32_t yWords;
    int32_t initCommand;
    int32_t handshake;
};

class CDSP {
public:
    // Counts the plug-in's 'PEN ' resources once per object (HasPenResources).
    CDSP();
    virtual ~CDSP();
    CDSP(const CDSP&) = delete;
    CDSP& operator=(const CDSP&) = delete;

    // Stores the DSP, reads its info record and makes its shell: identity 'Digi', standard,
    // no DSP code, location 0, the library's routine lookup as host-code handler. Throws.
    virtual void Initialize(DSPPtr dsp);
    // Stops the chip, loads the DSP list's first shell (its error thrown), clears the client.
    virtual void Release();
    // The DSP of the list whose client value is this object, or null.
    virtual DSPPtr Find();
    // Makes the bundle's 'SACD' resource with this id the shell's DSP code (missing: -7061),
    // unloads a shell of another client, then loads this one with this object as client.
    virtual void LoadShellCode(int16_t resourceId);
    // Host commands (timeout 1000000000): plain, on an empty host port, sending words first,
    // reading words after.
    virtual int32_t DoHostCommand(int16_t command);
    virtual int32_t DoHostCommandOnEmptyHostPort(int16_t command);
    virtual int32_t DoHostCommandSending(int16_t command, int32_t count, const int32_t* words);
    virtual int32_t DoHostCommandReading(int16_t command, int32_t count, int32_t* words);
    virtual int32_t GetLoLong(int32_t* value);
    virtual int32_t SendLoLong(int32_t value);
    virtual int32_t GetLoLongChecked(int32_t* value);   // timeout 2000000000
    virtual int32_t SendLoLongChecked(int32_t value);
    // The eighteen shell operations of selectors 256 to 273, in that order, each between Enter
    // and Leave.
    virtual int32_t GetXWord(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t GetYWord(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t GetPWord(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t ChangeXBits(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t ChangeYBits(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t ChangePBits(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t Execute(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t SetLeftRightBit(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t GetControlLatch(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t SetControlLatch(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t InitShell(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t StartShell(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t PauseShell(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t ResumeShell(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t SetInputDelay(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t SetOutputDelay(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t UpdateDSPPeripheral(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual int32_t GetDSPCodeInfo(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
    virtual void Enter() {}
    virtual void Leave() {}
    // A process's stems on the chip: connect or disconnect (which) an input or output stem of the
    // process of type index typeIndex, number dspNumber on the chip, with the two values of the
    // request. Sent to the shell as host command kStemCommand + which with the four words.
    enum StemOperation : int32_t { kConnectInputStem, kConnectOutputStem, kDisconnectInputStem, kDisconnectOutputStem };
    static constexpr int16_t kStemCommand = 0x60;
    virtual int32_t DoStemOperation(StemOperation which, int16_t typeIndex, int16_t dspNumber, int32_t a, int32_t b);
    // Stops the running shell (its pause operation).
    virtual void Stop();

    DSPPtr GetDSP() const { return dsp_; }
    void* GetShell() const { return shell_; }
    const SChipValues& GetValues() const { return values_; }
    bool IsCard18() const { return card18_; }
    bool IsCard21() const { return card21_; }
    bool IsPresto() const { return presto_; }
    bool Is321() const { return is321_; }

    // The processes placed on the chip.
    void AddUse() { ++useCount_; }
    void RemoveUse() { --useCount_; }
    int16_t GetUseCount() const { return useCount_; }

    // Whether the plug-in's resource file holds a 'PEN ' resource (counted by the last chip made).
    static bool HasPenResources();

    using ShellOperation = int32_t (CDSP::*)(intptr_t, intptr_t, intptr_t, intptr_t);
    // The operation at position k (0..17) of the run of eighteen.
    static ShellOperation ShellOperationAt(int k);

protected:
    SChipValues values_{18, 0, 0, 0, 0, 0};
    // Set at initialisation: such chips stop by clearing host bit 10.
    bool stopsByHostBit_ = false;

private:
    int32_t RunShellOperation(int32_t (*entry)(intptr_t, intptr_t, intptr_t, intptr_t), intptr_t a, intptr_t b,
                              intptr_t c, intptr_t d);

    DSPPtr dsp_ = nullptr;
    void* shell_ = nullptr;
    uint8_t info_[dspInfoRecordSize] = {};
    bool card18_ = false;
    bool card21_ = false;
    bool presto_ = false;
    bool is321_ = false;
    int16_t useCount_ = 0;
};

// Cards of type 18: a DAE critical section around the shell operations.
class CProcessDSP : public CDSP {
public:
    CProcessDSP();
    ~CProcessDSP() override;
    void Initialize(DSPPtr dsp) override;
    void Enter() override;
    void Leave() override;
    int32_t GetEntries() const { return entries_; }

    // Places a process instance of words 24-bit words in the chip's X memory; -7433 when it does
    // not fit. Frees by address.
    int32_t AllocateInstance(int32_t words, int32_t* address);
    void FreeInstance(int32_t address);

protected:
    int16_t firstId_ = -1;
    int16_t secondId_ = -1;

private:
    FicObject section_ = nullptr;
    int32_t entries_ = 0;
    struct Placement {
        int32_t address;
        int32_t words;
    };
    std::vector<Placement> placements_;
};

// Base of the later chip generations: the init-shell operation sends the chip's init command
// inside the critical section.
class CGenericDSP : public CProcessDSP {
public:
    int32_t InitShell(intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
};

// Cards of type 21 (and the Presto cards): host-bit handshakes; before a host command the chip
// is polled until it is not busy, at most 30 ticks.
class COnyxChipDSP : public CGenericDSP {
public:
    COnyxChipDSP();
    int32_t DoHostCommand(int16_t command) override;
    // Polls the chip's status until bit 0 is clear and answers the poll's result; throws
    // CTimedOutException 30 ticks after the first busy poll.
    int32_t WaitUntilReady();
};

class CPrestoChipDSP : public COnyxChipDSP {
public:
    CPrestoChipDSP();
};

// DSPs that are 321 chips: their own host-bit writes (stop clears host bit 10).
class C321ChipDSP : public CGenericDSP {
public:
    C321ChipDSP();
    void Initialize(DSPPtr dsp) override;
};

// The chip object for a DSP: card type 18, card type 21, a Presto card, a 321 chip, tested in
// that order; any other DSP throws std::runtime_error.
CDSP* GetNewCProcessDSP(DSPPtr dsp);

// The command hook's request: kind 1, the phase, then the phase's data.
struct SCommandHookRequest {
    int32_t kind;
    int32_t phase;
    int16_t selector;   // phase 0
    intptr_t routine;   // phase 0
    DSPPtr dsp;         // phases 1 and 2
    intptr_t value;     // phases 1 and 2: the plug-in's bundle
};
using CommandHook = intptr_t (*)(SCommandHookRequest* request);
// Tests install the hook the bundle would export; null goes back to the bundle's.
void SetCommandHookForTesting(CommandHook hook);

// A routine for a host-command selector: the DSP and the selector's arguments; a 16-bit code.
using HostCommandRoutine = int16_t (*)(DSPPtr dsp, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
// The routine for selectors 256 to 273 after the hook's phase 0; null for any other selector.
// This is the shell's host-code handler.
HostCommandRoutine LookUpHostCommandRoutine(int16_t selector);

RTAS_EXPORT int16_t CDSPDoHostCommand(DSPPtr dsp, int16_t command);
RTAS_EXPORT int32_t CDSPGetLoLong(DSPPtr dsp);
RTAS_EXPORT int16_t CDSPSendLoLong(DSPPtr dsp, int32_t value);
// The default command hook: the routine of a phase 0 request, 0 for anything else.
RTAS_EXPORT intptr_t Dispatcher(SCommandHookRequest* request);
