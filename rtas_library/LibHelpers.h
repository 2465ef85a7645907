#pragma once
// Small functions the library shares: length-prefixed strings (a length byte, then up to 255
// characters), multi-line names, the mapping between the host's full-range control values and a
// control's own range, stem formats, the Option key, the host gestalt cache, direct MIDI
// clients and the DSP library mode probe. Main thread.

#include "PlugInHostTypes.h"

#include <cstdint>

using PString = unsigned char*;
using ConstPString = const unsigned char*;

void PStringCopy(ConstPString source, PString destination);
// At most 64 bytes in all: a source of 64 characters or more gives its first 63.
void PStringCopyMax64(ConstPString source, PString destination);
// Appends as much of source as keeps the destination within limit characters.
void PStringAppend(int16_t limit, ConstPString source, PString destination);
bool PStringEqual(ConstPString a, ConstPString b);
// Appends (width - digits) zeros, then the decimal digits (and sign); never past 255 characters.
void NumToPStringPadded(int32_t value, PString destination, uint16_t width);
// Copies the first line of text (lines end at line feeds) of at most maximum characters, else
// the last line cut to maximum. Null text gives the empty string; the result is always
// terminated, so destination needs maximum + 1 bytes.
void FitLineToLength(char* destination, const char* text, int32_t maximum);

int32_t ControlValueToIndex(int32_t value, int32_t minimum, int32_t maximum);
int32_t IndexToControlValue(int32_t index, int32_t minimum, int32_t maximum);
double ControlValueToDouble(int32_t value, double minimum, double maximum);
int32_t DoubleToControlValue(double x, double minimum, double maximum);

// Channels of a stem format 0..12; any other throws CDAEError(-7401).
int32_t GetNumChannelsOfStemFormat(int32_t format);
// Whether the key of a Mac virtual key code (0 .. 127) is held now (GetKeys).
bool IsKeyCodeDown(int keyCode);
bool IsOptionKeyDown();
// The host's critical-section service ('pisi'), asked once it answers; 0 before.
intptr_t GetHostGestaltCached();
void ResetHostGestaltCache();

class CProcess;
// The spec's last word is 'XXXX'; a DSP process fills in its manufacturer, product and type.
int32_t RegisterDirectMIDIClient(int32_t version, CProcess* process, void* connection, void* clientValue);
int32_t UnregisterDirectMIDIClient(void* connection);
// Sets bit 0 of the library mode word when the DSP records must be read through the DSI.
void ProbeDSPLibraryMode();
