#pragma once
// The root of every process class: one instance of a plug-in on a host track. Host requests
// reach it through the group and its process type, which finds it by its 1-based process index.
// It owns its controls (1-based) and answers the host's control requests; a control index
// outside 1..count reads as 0 or an empty text and writes nothing. The operations without a
// meaning here answer the library's default (GroupDefaults.h). With the host's control-surface
// message service (rtas::messageTask, HostMessages.h) the process names itself and its controls
// to the host, sends applied values, touches and set requests, and answers the host's messages
// in Idle; without it values are applied directly. The per-control message arrays exist from
// EffectInit to FreeResources and serve 1..count only. Main thread, except
// GetBlockRendered/SetBlockRendered, which the render path also uses.

#include "GroupDefaults.h"
#include "PlugInHostTypes.h"
#include "SelectorTable.h"

#include <memory>
#include <vector>

class CControlView;
class CPlugInView;
class CPluginControl;
class CProcessType;

class CProcess {
public:
    CProcess();
    virtual ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    virtual int32_t EffectInit();
    virtual int32_t FreeResources();
    virtual void SetType(CProcessType* type);
    // Handles the host's queued messages for at most 2 ticks, then lets the host's personality
    // idle run once. Nothing without the message task.
    virtual int32_t Idle();
    virtual int32_t HandleIdleEvent(EventRecord* event);  // 3

    // Host-message names and listeners; each does nothing without the message task.
    virtual int32_t ReserveProcessName(int32_t parentId);
    virtual int32_t ReserveControlNames();
    virtual int32_t CreateControlListeners();
    virtual int32_t FreeProcessName();
    virtual int32_t FreeControlNames();
    virtual int32_t DeleteControlListeners();
    // Touch counts: the first touch sends 'SETV'/'CTCH' 1 and 'SETV'/'GIAC' to the empty name,
    // the last release 'SETV'/'CTCH' 0. A bad index or a release without a touch does nothing.
    virtual int32_t TouchControl(int32_t control);
    virtual int32_t ReleaseControl(int32_t control);
    // The root view: made by EffectInit unless views are off, deleted by FreeResources; owned.
    CPlugInView* GetRootView() const { return rootView_.get(); }
    // A new root view: the library's dialog view (its 'DLOG' 1; a process with views of its own
    // overrides this); null while views are off. EffectInit drops a dialog view whose 'DLOG' is
    // missing: the process then has no window.
    virtual CPlugInView* CreateCustomView();
    // The root view's answers (nothing, or 0 and an empty rectangle, without one).
    virtual int32_t UpdateView(Rect* rect);                                   // 0
    virtual int32_t MouseDown(EventRecord* event);                            // 1
    virtual int32_t KeyDown(EventRecord* event, uint8_t* handled);            // 2
    virtual int32_t GetViewRect(Rect* rect);                                  // 4
    virtual int32_t ActivateView();                                           // 8
    virtual int32_t DeactivateView();                                         // 9
    // Gives the root view the host's port and binds each control to the control view its view
    // code names (a null port unbinds them).
    virtual int32_t SetView(OpaqueGrafPtr* port);                             // 47
    virtual int32_t MoveView(Point where);                                    // 48
    // The control index of the first enabled view under the point, or of its ancestors; 0.
    virtual int32_t ChooseControl(Point where, int32_t* control);             // 87
    // The control's view (by its view code): its highlight's low byte and colour; 0 and 0 without.
    virtual int32_t GetControlViewState(int32_t control, int16_t* flag, int16_t* colour);  // 126
    // The control's id for a valid index; a bad index asks the root view's children for a view
    // bound to it; -7300 when none answers.
    virtual int32_t GetControlViewCode(int32_t control, uint32_t* code);
    // The control's view (by its view code) takes the flag's low byte and the colour, keeping its
    // highlight value and text. Nothing while views are off or without a control view.
    virtual int32_t SetControlViewState(int32_t control, int16_t flag, int16_t colour);  // 127
    // The host's highlight request ('SETV'/'CHIL'): the control's view takes the flag's low byte,
    // the colour, the value and the text. Nothing while views are off or without a control view.
    virtual int32_t SetControlHighlight(int32_t control, int16_t flag, int16_t colour, int16_t value, const char* text);
    // A host message Idle does not know.
    virtual int32_t HandleHostMessage(void* token);
    // "Plug-Ins/Undefined BaseName" here; text holds 256.
    virtual void GetBaseName(char* text);
    virtual int32_t GetControlHostName(int32_t control, char* text);
    // The host-message name ids (0 until reserved, and without the message service), as the host
    // reads them: the process's and a control's (0 for a bad index).
    int32_t GetProcessNameID() const { return processNameId_; }
    int32_t GetControlNameID(int32_t control) const;
    virtual int32_t GetProcessNameID(void** id);                  // 85
    virtual int32_t GetControlNameID(int32_t control, void** id); // 86
    int32_t GetTouchCount(int32_t control) const;
    CProcessType* GetType() const { return type_; }

#define RTAS_PROCESS_OP_FWD(op, def, n, types) \
    virtual int32_t op(RTAS_Q##n types) { return RtasDefault::def(RTAS_AQ##n); }
#define RTAS_PROCESS_OP_FWDH(op, def, n, types)
#define RTAS_PROCESS_OP_TYP(op, def, n, types)
#define RTAS_PROCESS_OP_TYPH(op, def, n, types)
#define RTAS_PROCESS_OPERATION(sel, op, route, lock, def, n, types) RTAS_PROCESS_OP_##route(op, def, n, types)
    RTAS_SELECTOR_TABLE(RTAS_PROCESS_OPERATION)
#undef RTAS_PROCESS_OPERATION

    // Where the root process answers otherwise than the group interface (selector in brackets).
    // The chunk operations answer -7157 ("not this plug-in's chunk") with their out value
    // cleared; a chunk record passed to GetChunk and SetChunk is left as it is.
    virtual int32_t GetChunkIDByIndex(int32_t index, uint32_t* id);             // 63, four spaces
    virtual int32_t GetChunkName(uint32_t id, uint8_t* name);                   // 64
    virtual int32_t GetChunkSize(uint32_t id, int32_t* size);                   // 65
    virtual int32_t GetChunk(uint32_t id, SFicPlugInChunk* chunk);              // 66
    virtual int32_t SetChunk(uint32_t id, SFicPlugInChunk* chunk);              // 67
    virtual int32_t CompareChunk(SFicPlugInChunk* chunk, uint8_t* equal);       // 128, 0 and not equal
    // 0 here; the effect processes answer them.
    virtual int32_t GetDefaultStreamFormat(int16_t, int16_t, char*) { return 0; }          // 94
    virtual int32_t CheckStreamFormat(int16_t, int16_t, char*) { return 0; }               // 95
    virtual int32_t HandleSelector96(int16_t, int16_t, int16_t, int16_t*) { return 0; }    // 96
    virtual int32_t HandleSelector97(int16_t, int16_t, int16_t, int16_t, char*) { return 0; } // 97
    virtual int32_t HandleSelector102(int32_t, int32_t) { return 0; }                      // 102
    virtual int32_t HandleSelector103(int16_t, int32_t, int32_t*) { return 0; }            // 103
    virtual int32_t HandleSelector104(int32_t*) { return 0; }                              // 104
    // The render entry of the adaptor's port-binding callbacks.
    virtual int32_t HandleSelector105(int32_t*) { return 0; }                              // 105
    virtual int32_t HandleSelector141(SFicPlugInSpec* spec, int32_t value, int32_t* out);  // 141, out cleared
    virtual int32_t HandleSelector142(SFicPlugInSpec* spec, int32_t value, int32_t* out);  // 142, out cleared
    // HandleSelector80's answer widened to 32 bits.
    virtual int32_t HandleSelector145(int32_t* value);                                    // 145
    virtual int32_t HandleSelector168(void*) { return 0; }                                 // 168
    virtual int32_t HandleSelector169(SFileList*, SFileList*) { return 0; }                // 169
    virtual int32_t HandleSelector170(SFileList*, SFileList*, uint8_t) { return 0; }       // 170
    virtual int32_t HandleSelector173() { return 0; }                                      // 173

    // Control list, 1-based. AddControl takes ownership; a null control throws CDAEError(-7053).
    void AddControl(CPluginControl* control);
    // Throws CDAEError(-7300) outside 1..count.
    CPluginControl* GetControl(int32_t index) const;
    bool IsValidControlIndex(int32_t index) const;
    int32_t GetControlCount() const { return int32_t(controls_.size()); }
    // GetNumInputs / GetNumOutputs with a failure thrown as CDAEError.
    int16_t GetNumInputsChecked();
    int16_t GetNumOutputsChecked();

    // Host control requests (selector in brackets).
    virtual int32_t SetGatedValue1(int16_t value);                       // 23
    virtual int32_t SetGatedValue2(int16_t value);                       // 24
    virtual bool CanSetGatedValue1() { return false; }
    virtual bool CanSetGatedValue2() { return false; }
    virtual int32_t IsInputConnected(int32_t channel, uint8_t* answer);   // 27
    virtual int32_t IsOutputFree(int32_t channel, uint8_t* answer);       // 28
    virtual int32_t IsOutputConnected(int32_t channel, uint8_t* answer);  // 29
    virtual int32_t GetNumControls(int16_t* count);                       // 40
    virtual int32_t IsControlAutomatable(int32_t control, int16_t* answer);  // 41
    virtual int32_t GetControlNumSteps(int32_t control, int32_t* steps);     // 42
    // At most 31 characters; text holds 32.
    virtual int32_t GetControlName(int32_t control, char* text);             // 44
    virtual int32_t GetControlValue(int32_t control, int32_t* value);        // 45
    virtual int32_t SetControlValue(int32_t control, int32_t value);         // 46
    // Saturates at the 32-bit limits.
    virtual int32_t IncrementControlValue(int32_t control, int32_t delta);   // 81
    virtual int32_t GetControlReserved1(int32_t control, int32_t* value);    // 82
    virtual int32_t IsControlContinuous(int32_t control, int32_t* answer);   // 88
    virtual int32_t GetControlReserved2(int32_t control, int32_t* value);    // 89
    // A length above 99 is taken as length - 100; text holds length + 1.
    virtual int32_t GetControlValueText(int32_t control, int32_t value, char* text, int32_t length);  // 90
    // Stores the value in the control (no clamping), tells UpdateControlValue, counts a change.
    virtual int32_t ApplyControlValue(int32_t control, int32_t value);       // 99
    virtual int32_t ApplyControlIncrement(int32_t control, int32_t delta);   // 100
    virtual int32_t GetControlDefaultValue(int32_t control, int32_t* value); // 109
    // The low 31 bits of the changes counted: never negative, and a host comparing two answers
    // sees a change across every wrap of the count.
    virtual int32_t GetChangeCount(int32_t* count);                          // 110
    virtual int32_t HandleSelector130(int32_t value);                        // 130
    virtual int32_t GetControlNameOfLength(int32_t control, char* text, int32_t length, uint32_t kind,
                                           int16_t* out);                    // 131
    virtual int32_t GetMasterBypassControlIndex(int32_t* index);             // 132
    // The master bypass index when the type's flags (property 21) hold any of the bits; else 0.
    virtual int32_t GetSpecialControlIndex(uint32_t bits, uint32_t* index);  // 135
    virtual int32_t SetPlugInSpec(SFicPlugInSpec* spec);                     // 139
    virtual int32_t GetPlugInSpec(SFicPlugInSpec* spec);                     // 140
    virtual int32_t GetControlValueFromString(int32_t control, char* text, int32_t* value);  // 175
    // An error the control raises is answered as its code.
    virtual int32_t GetControlValueFromText(int32_t control, int32_t* value, const char* text);
    virtual int32_t GetControlValueString(int32_t control, int32_t value, unsigned char* text, int32_t length);
    virtual int32_t SetControlDefaultValue(int32_t control, int32_t value);
    // Whether the control takes the character while its value is typed; 0 for a bad index.
    virtual int32_t IsControlKeyAllowed(int32_t control, char key, uint8_t* allowed);
    // Two host values without a meaning here.
    virtual int32_t SetExtraValue1(int32_t value);
    virtual int32_t SetExtraValue2(int32_t value);
    // What the program does with an applied value (the shell passes it to its engine).
    virtual void UpdateControlValue(int32_t control, int32_t value);
    // Refreshes the control's view: the root view's subview whose id is the control's id updates
    // its editors (the shell moves its editor's control instead).
    virtual void UpdateCustomUIControl(int32_t control, int32_t value);

    // Table lookups in the type's tables (tables of 16-bit records {key, count, length, values},
    // ended by key 0; key 1 is the fallback).
    virtual int32_t GetTableCount(uint32_t code, int16_t key);                                 // 120
    virtual int32_t GetTableElement(uint32_t code, int16_t key, int16_t page, int16_t item);  // 121
    virtual int32_t HasTableKey(uint32_t code, int16_t key);                                   // 129
    // The type's table for a code, or null.
    virtual const std::vector<uint8_t>* GetTypeTable(uint32_t code);

    // Meters: the render path's peaks since the last fetch (the shell fills them) and the flag
    // it sets after each block.
    virtual void GetMeters(int32_t* values, uint8_t* clips);
    bool GetBlockRendered() const { return blockRendered_ != 0; }
    void SetBlockRendered(bool rendered) { blockRendered_ = rendered ? 1 : 0; }
    // The clip byte: set when a meter clips, cleared with the clip indicators.
    virtual void SetClipFlag(uint8_t clip) { clipByte_ = clip; }
    virtual void ClearClipFlag() { SetClipFlag(0); }
    uint8_t GetClipFlag() const { return clipByte_; }

    // Broadcasts from the type.
    virtual int32_t SetSampleRate(int32_t sampleRate);
    virtual int32_t SetHostSetting(int32_t setting);
    virtual int32_t SetTimeCode(SFicTimeCodeInfo* timeCode);
    virtual int32_t SetBroadcastValue(int32_t a, int32_t b);
    virtual int32_t HandleSelector69(uint8_t value);
    virtual int32_t HandleSelector72(uint8_t value);
    int32_t GetTimeCodeCode() const { return timeCodeCode_; }
    int32_t GetTimeCodeValue() const { return timeCodeValue_; }
    int32_t GetSampleRate() const { return sampleRate_; }

    virtual void SetTypeIndex(int16_t index) { typeIndex_ = index; }
    virtual int16_t GetTypeIndex() const { return typeIndex_; }
    virtual void SetProcessIndex(int16_t index) { processIndex_ = index; }
    virtual int16_t GetProcessIndex() const { return processIndex_; }
    virtual void SetAuxValue1(int32_t value) { auxValue1_ = value; }
    virtual int32_t GetAuxValue1(int32_t* value);
    virtual void SetAuxValue2(int32_t value) { auxValue2_ = value; }
    virtual int32_t GetAuxValue2(int32_t* value);

    // Channel counts of the process.
    virtual int32_t GetNumInputs(int16_t* count) = 0;
    virtual int32_t GetNumOutputs(int16_t* count) = 0;

    virtual int32_t GetCodeName(int32_t kind, uint8_t* name);
    virtual SFicTDMAutoElem* HandleSelector73(int32_t value);
    virtual void* HandleSelector74(int32_t value);

protected:
    // Tests: the count as if `count` changes had been applied (the wraps are 2^31 changes away).
    void SeedChangeCount(uint32_t count) { changeCount_ = count; }

private:
    CProcessType* type_ = nullptr;
    int16_t typeIndex_ = -1;
    int16_t processIndex_ = -1;
    int32_t auxValue1_ = 0;
    int32_t auxValue2_ = 0;
    int32_t sampleRate_;
    int32_t broadcastValue_ = 0;
    int8_t timeCodeCode_;
    int32_t timeCodeValue_;
    int16_t gatedValue1_ = 0;
    int16_t gatedValue2_ = 0;
    uint32_t changeCount_ = 0;   // counts on modulo 2^32
    int32_t selector130Value_ = 0;
    uint8_t blockRendered_ = 1;
    uint8_t clipByte_ = 0;
    SFicPlugInSpec plugInSpec_{};
    // Sends a message of this process to a name id; answers the service's 16-bit result.
    int16_t SendMessage(int32_t nameId, uint32_t type, uint32_t subtype, const void* payload, size_t size);
    int16_t SendValue(int32_t control, uint32_t type, int32_t value);
    int16_t SendTouch(int32_t control, int16_t state);
    bool HasMessageArrays(int32_t control) const;
    // Host-message state: ids 0 until reserved; the per-control arrays have count + 1 entries
    // (entry 0 unused) while they exist.
    struct STaskValue {
        CProcess* process;
        int32_t control;
    };
    int32_t processNameId_ = 0;
    int32_t emptyNameId_ = 0;
    std::vector<int32_t> controlNameIds_;
    std::vector<void*> listeners_[3];
    std::vector<int32_t> touchCounts_;
    std::vector<STaskValue> taskValues_;
    std::vector<CPluginControl*> controls_;  // owned
    std::unique_ptr<CPlugInView> rootView_;
    CPlugInView* ControlView(int32_t control);
    // The control view of a control, or null (also while views are off).
    CControlView* ControlViewOf(int32_t control);
};
