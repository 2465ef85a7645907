/*
 * Gathers small helpers: length-prefixed string copy, append and compare, line fitting for names,
 * linear mappings between the full signed 32-bit control range and a control's own range, and thin
 * wrappers over host and system calls. The control mappings share fullRange and lowest, so
 * INT32_MIN is a range's first end and INT32_MAX its last. clampToLong turns every double result
 * back into a 32-bit value. The host gestalt answer is cached in a file-scope value that
 * ResetHostGestaltCache clears.
 */
#include "LibHelpers.h"

#include "DSPProcess.h"
#include "DSPRecords.h"

#include "DAEError.h"
#include "FourCharCode.h"
#include "FrameworkStubs.h"
#include "ProcessGroupInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double fullRange = 4294967295.0;
constexpr double lowest = -2147483648.0;

// A NaN fails the first test and gives INT32_MIN. Values at or above INT32_MAX saturate, and the
// others truncate toward zero.
int32_t clampToLong(double value)
{
    if (!(value >= lowest))
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return int32_t(value);
}

intptr_t hostGestalt = 0;

} // namespace

void PStringCopy(ConstPString source, PString destination)
{
    std::memmove(destination, source, size_t(source[0]) + 1);
}

void PStringCopyMax64(ConstPString source, PString destination)
{
    uint8_t length = std::min<uint8_t>(source[0], 63);
    std::memmove(destination + 1, source + 1, length);
    destination[0] = length;
}

void PStringAppend(int16_t limit, ConstPString source, PString destination)
{
    int length = destination[0];
    int add = source[0];
    // Example: a destination of 250 characters, a source of 10 and a limit of 255 append 5
    // characters. A destination already longer than limit appends nothing.
    if (length + add > limit)
        add = std::max(0, limit - length);
    add = std::min(add, 255 - length);
    std::memmove(destination + 1 + length, source + 1, size_t(add));
    destination[0] = uint8_t(length + add);
}

bool PStringEqual(ConstPString a, ConstPString b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // Lengths are compared first, so memcmp only reads characters that both strings have.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void NumToPStringPadded(int32_t value, PString destination, uint16_t width)
{
    unsigned char digits[16];
    digits[0] = uint8_t(std::snprintf(reinterpret_cast<char*>(digits + 1), sizeof digits - 1, "%d", int(value)));
    static const unsigned char zero[] = "\x01"
                                        "0";
    for (int pad = int(width) - digits[0]; pad > 0; --pad)
        PStringAppend(255, zero, destination);
    PStringAppend(255, digits, destination);
}

void FitLineToLength(char* destination, const char* text, int32_t maximum)
{
    destination[0] = 0;
    if (text == nullptr || maximum < 0)
        return;
    const char* line = text;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        size_t length = end != nullptr ? size_t(end - line) : std::strlen(line);
        // Example with maximum 5 and the text "Long name\nShort": the first line has 9 characters,
        // so the loop moves on and copies "Short". With maximum 3, the last line is cut to "Sho".
        if (length <= size_t(maximum) || end == nullptr) {
            length = std::min(length, size_t(maximum));
            std::memcpy(destination, line, length);
            destination[length] = 0;
            return;
        }
        line = end + 1;
    }
}

int32_t ControlValueToIndex(int32_t value, int32_t minimum, int32_t maximum)
{
    // (value - lowest) / fullRange runs from 0 at INT32_MIN to 1 at INT32_MAX, and rounding half
    // up then picks the index. Example: minimum 0, maximum 10 and value 0 give 5.0000000012 + 0.5,
    // floored to 5.
    return clampToLong(std::floor(minimum + (value - lowest) / fullRange * (double(maximum) - minimum) + 0.5));
}

int32_t IndexToControlValue(int32_t index, int32_t minimum, int32_t maximum)
{
    if (maximum == minimum)
        return INT32_MIN;
    index = std::clamp(index, std::min(minimum, maximum), std::max(minimum, maximum));
    // Example with minimum 0 and maximum 10: index 0 gives INT32_MIN, index 10 gives 2147483647,
    // and index 5 gives -0.5, truncated to 0.
    double value = (double(index) - minimum) / (double(maximum) - minimum) * fullRange + lowest;
    return clampToLong(std::trunc(value));
}

double ControlValueToDouble(int32_t value, double minimum, double maximum)
{
    return minimum + (value - lowest) / fullRange * (maximum - minimum);
}

int32_t DoubleToControlValue(double x, double minimum, double maximum)
{
    if (maximum == minimum || std::isnan(x))
        return INT32_MIN;
    x = std::clamp(x, std::min(minimum, maximum), std::max(minimum, maximum));
    double t = (x - minimum) / (maximum - minimum);
    // Example: x of 0.5 in 0..1 gives -2147483648 + 2147483647.5 + 0.5, floored to 0. A reversed
    // range also maps, since t is measured from minimum either way.
    return clampToLong(std::floor(lowest + t * fullRange + 0.5));
}

int32_t GetNumChannelsOfStemFormat(int32_t format)
{
    static const int32_t channels[13] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 7, 8};
    if (format < 0 || format > 12)
        throw CDAEError(DAEErr::UnknownException);
    return channels[format];
}

bool IsKeyCodeDown(int keyCode)
{
    if (keyCode < 0 || keyCode > 127)
        return false;
    KeyMap keys;
    GetKeys(keys);
    // Reads byte keyCode / 8, bit keyCode mod 8; key code 12, for example, reads bit 4 of byte 1.
    return (keys[keyCode >> 3] >> (keyCode & 7)) & 1;
}

bool IsOptionKeyDown()
{
    return IsKeyCodeDown(58);
}

intptr_t GetHostGestaltCached()
{
    // Only a non-zero answer is kept, so a failed or zero answer is asked for again on the next
    // call.
    if (hostGestalt != 0)
        return hostGestalt;
    intptr_t answer = 0;
    if (FicGestalt(FourCharCode("pisi"), &answer) == 0)
        hostGestalt = answer;
    return hostGestalt;
}

void ResetHostGestaltCache()
{
    hostGestalt = 0;
}

int32_t RegisterDirectMIDIClient(int32_t version, CProcess* process, void* connection, void* clientValue)
{
    SFicPlugInSpec spec{};
    spec.lastWord = FourCharCode("XXXX");
    // A DSP process describes itself in the spec; the root process has no description.
    if (auto* described = dynamic_cast<CDSPProcess*>(process))
        described->FillPlugInSpec(&spec);
    return FicRegisterDirectMIDIClient(version, connection, &spec, clientValue);
}

int32_t UnregisterDirectMIDIClient(void* connection)
{
    return FicUnRegisterDirectMIDIClient(connection);
}

void ProbeDSPLibraryMode()
{
    DSPPtr list = nullptr;
    if (GetDSPList(&list) != 0 || list == nullptr)
        return;
    // A card of type 18 keeps direct mode.
    void* cards = nullptr;
    // When the card list cannot be read, no card is checked and the shell probe still runs.
    if (GetCardList(&cards) == 0) {
        for (auto* card = static_cast<SHostCardRecord*>(cards); card != nullptr; card = card->next)
            if (card->type == 18)
                return;
    }
    void* shell = nullptr;
    if (DsiGetDSPShell(list, &shell) == 0)
        rtas::setLibraryModeWord(rtas::libraryModeWord() | 1u);
}
