#pragma once
// The fixture plug-in's settings and state, shared with the test through the fixture's
// exported auFixtureControl(): the test loads the fixture's shared object, sets what the next
// plug-in should be, lets the wrapper open it, and reads back what the plug-in was told.

#include "ERect.h"

#include <cstdint>
#include <string>
#include <vector>

struct FixtureControl {
    // Read when the entry runs.
    int32_t programs = 3;
    int32_t params = 4;
    int32_t inputs = 0;
    int32_t outputs = 2;
    int32_t uniqueId = 0x46697874;  // 'Fixt'
    int32_t version = 7;
    bool monoPins = false;          // pins without the stereo flag
    bool answerPins = true;         // whether pin properties are given
    bool chunks = false;            // programs are chunks
    bool hasEditor = true;
    bool entryThrows = false;
    bool entryReturnsNull = false;
    bool entryWrongMagic = false;
    bool wantsMidi = true;          // the entry asks for MIDI
    // Read at every call.
    int32_t tailSize = 0;
    bool softBypass = false;
    bool vendorExtension = false;
    bool silentOutput = false;      // the answer to 'sO00' (with the vendor extension)
    ERect rect{0, 0, 500, 800};
    bool editorOpenFails = false;
    void* editorParent = nullptr;   // the parent of the last effEditOpen
    bool quietRender = false;       // processReplacing and processEvents note nothing (they
                                    // allocate nothing then); processEvents counts its events
    long quietEvents = 0;           // and folds them, in order, into quietEventHash
    uint64_t quietEventHash = 0;    // (hash * 31 + (delta << 24 | status << 16 | data 1 << 8 | data 2))
    bool throwing = false;          // every journalled call throws after its line
    std::vector<uint8_t> chunk;     // what getChunk hands out; empty: none
    int32_t setChunkAnswer = 1;
    std::vector<uint8_t> lastChunk; // what setChunk was given

    // The plug-in's state, one entry per program.
    std::vector<std::string> names;
    std::vector<std::vector<float>> values;
    int32_t currentProgram = 0;

    // The MIDI events of every processEvents: delta frames, status, data 1, data 2; and the
    // type and byte size each record carried.
    std::vector<std::vector<int32_t>> events;
    std::vector<std::vector<int32_t>> eventHeaders;

    // The fixture's journal (tests/vst2's TestJournal, in the fixture's own copy).
    std::vector<std::string>* journal = nullptr;
    // Plug-ins alive.
    int live = 0;
};

using FixtureControlFunction = FixtureControl* (*)();
