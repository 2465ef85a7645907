#pragma once
// The effect plug-in's description to the host: the group (manufacturer, product, plug-in
// number, chunk header fields and checks, format matching) and its types (ids, names by length,
// channel and stem formats, properties, the process creator). CEffectTypeRTAS is the host-native
// type: opening a process initialises it and creates its host-side plug-in. Main thread.

#include "DSPProcess.h"

#include <set>
#include <string>

class CEffectProcess;

using ProcessCreator = CProcess* (*)();

// The alternative of a newline-separated name list for a length (the first that fits, else the
// last cut to the length) as a length-prefixed string of at most 255 characters. Null: empty.
void NameForLength(const char* names, int32_t length, unsigned char* out);

// Words of the host's plug-in spec: 8 manufacturer, 9 plug-in id, 10 type id.
uint32_t GetSpecWord(const SFicPlugInSpec* spec, int word);
void SetSpecWord(SFicPlugInSpec* spec, int word, uint32_t value);

class CEffectType : public CDSPProcessType {
public:
    // Answers property 7.
    CEffectType(uint32_t typeID, uint32_t plugInID, int32_t kind, int32_t property21);
    ~CEffectType() override;

    uint32_t GetTypeID() override { return typeID_; }
    CProcess* CreateProcess() override { return creator_ != nullptr ? creator_() : nullptr; }
    // Selector 41 also adds 30.
    virtual void AddProperty(int32_t selector);
    int32_t GetProperty(int32_t selector, int32_t* value) override;
    // A length-prefixed string: the type name alternative for the length.
    int32_t GetTypeName(int32_t length, char* text) override;
    int32_t GetNumInputs(int32_t index, int16_t* count) override;
    int32_t GetNumOutputs(int32_t index, int16_t* count) override;
    int32_t GetStemFormats(int32_t index, SFicPlugInStemFormats* formats) override;
    // Writes the plug-in id, type id, chunk id and 0 at bytes 12 to 24, then the process fills it.
    int32_t GetChunk(int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk) override;
    // A record of another plug-in id, or shorter than its header: -7157, nothing changed.
    int32_t SetChunk(int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk) override;
    int32_t CompareChunk(int32_t index, SFicPlugInChunk* chunk, uint8_t* equal) override;
    void GetDisplayName(unsigned char* name) override;
    // Selector 15: the effect process's option flag; -7126 without one.
    int32_t HandleSelector15(int32_t index, EventRecord* event) override;

    void SetTypeNames(const char* names);
    void SetTypeOption(int32_t option) { typeOption_ = option; }
    // Adds property 29; a format outside 0..12 (but 0xFFFFFFFF, no change) throws -7401.
    void SetStemFormats(int32_t input, int32_t output, int32_t third);
    void SetProcessCreator(ProcessCreator creator) { creator_ = creator; }
    void SetDisplayName(const char* name) { displayName_ = name != nullptr ? name : ""; }
    void GetPlugInIDs(uint32_t* plugInID, uint32_t* groupCode) const;
    uint32_t GetPlugInID() const { return plugInID_; }
    uint32_t GetGroupCode() const { return groupCode_; }
    void LinkDSPList(CDSPProcessGroup::DSPList* list) { dspList_ = list; }
    CDSPProcessGroup::DSPList* GetLinkedDSPList() const { return dspList_; }

protected:
    bool HasProperty(int32_t selector) const { return properties_.count(selector) != 0; }

private:
    std::set<int32_t> properties_;
    std::string typeNames_;
    bool hasNames_ = false;
    uint32_t typeID_;
    uint32_t plugInID_;
    uint32_t groupCode_;
    int32_t property21_;
    int32_t inputs_ = 0;
    int32_t outputs_ = 0;
    SFicPlugInStemFormats formats_{};
    ProcessCreator creator_ = nullptr;
    std::string displayName_;
    int32_t typeOption_ = 1;
    int32_t dspAnswers_[3] = {1, 1, 1};
    CDSPProcessGroup::DSPList* dspList_ = nullptr;
};

class CEffectTypeRTAS : public CEffectType {
public:
    CEffectTypeRTAS(uint32_t typeID, uint32_t plugInID, int32_t property21);
    // Selector 41 also adds 38 (and 30).
    void AddProperty(int32_t selector) override;
    // Selector 19: creates the process, runs its EffectInit, then its host-side plug-in (an AS
    // process's without a render callback). A failure of either removes the process again and
    // answers the code; -77 for a process that is neither an AS nor an RTAS effect process.
    int32_t CreateHostInstance(int32_t* newIndex) override;
    int32_t DeleteProcess(int32_t index) override { return CProcessType::DeleteProcess(index); }
};

class CEffectGroup : public CDSPProcessGroup {
public:
    CEffectGroup();
    ~CEffectGroup() noexcept(false) override;

    void SetManufacturerNameAndID(const char* names, uint32_t id);
    void SetPlugInName(const char* names, int32_t number);
    // Kind 3 links the type to the group's second DSP list; then the type joins the group.
    void AddEffectType(CEffectType* type);
    void AddGroupProperty(int32_t selector) { properties_.insert(selector); }
    uint32_t GetManufacturerID() const { return manufacturerID_; }

    int32_t GetPlugInNumber() override { return plugInNumber_; }
    int32_t GetManufacturerName(int32_t length, char* text) override;
    int32_t GetPlugInName(char* text, int32_t length) override;
    int32_t GetTypeIDs(int32_t index, uint32_t* manufacturer, uint32_t* plugIn, uint32_t* typeID) override;
    int32_t HandleSelector75() override { return 3; }
    int32_t GetChunk(uint32_t typeID, int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk) override;
    // A record of another manufacturer, or shorter than its header: -7157.
    int32_t SetChunk(uint32_t typeID, int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk) override;
    int32_t CompareChunk(uint32_t typeID, int32_t index, SFicPlugInChunk* chunk, uint8_t* equal) override;
    int32_t FindTypeForFormats(SFicPlugInSpec* spec, int32_t formatSelector, int32_t value) override;
    int32_t MatchType(SFicPlugInSpec* spec, int32_t kind, int32_t inputs, int32_t outputs, int32_t inputStem,
                      int32_t outputStem) override;
    int32_t GetProperty(uint32_t typeID, int32_t selector, int32_t* value) override;
    // "Plug-Ins/<manufacturer>/<plug-in>/<number & 255>", built on the first call; text holds 256.
    void GetBaseName(char* text);

protected:
    // The program creates and adds its types here.
    virtual void CreateEffectTypes() = 0;
    void CreateTypes() override { CreateEffectTypes(); }

private:
    std::string manufacturerNames_;
    uint32_t manufacturerID_ = 0;
    std::string plugInNames_;
    int32_t plugInNumber_ = 0;
    std::set<int32_t> properties_;
    std::string baseName_;
};
