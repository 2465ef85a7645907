#pragma once
// The texts of the editor's memory and tempo labels.

#include <string>

// The value as boost::lexical_cast writes a double, cut to its first five characters, then
// the unit: 1572864 bytes are memoryText(1572864 / 1048576.0) "1.5 MB", 93.3333 BPM are
// "93.33 BPM". A value below 1e-4 (which lexical_cast writes in scientific notation, so that
// 100 bytes would read "9.536 MB") is written in fixed notation instead: "0.000 MB".
std::string eventText(double value, const char* unit);

inline std::string memoryText(long long bytes)
{
    return eventText(double(bytes) / 1048576.0, " MB");
}

inline std::string tempoText(double tempoBpm)
{
    return eventText(tempoBpm, " BPM");
}
