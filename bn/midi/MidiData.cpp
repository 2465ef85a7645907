#include "MidiData.h"

#include "FileHelpers.h"
#include "MainPath.h"
#include "RdxMidiFileRead.h"

#include <utility>

namespace bn {

MidiData::MidiData(std::vector<Rhythm>* rhythms, std::vector<std::string> identifiers)
    : rhythms_(rhythms), identifiers_(std::move(identifiers))
{
}

std::string MidiData::rhythmFilePath(const std::string& identifier)
{
    return getMainPath() + "/data/" + identifier + ".mid";
}

Rhythm MidiData::readRhythm(const std::string& path)
{
    Rhythm rhythm;
    if (!checkFileReadable(path))
        return rhythm;
    RdxMidiFileRead reader(path);
    reader.scan_midi();
    if (reader.getDivision() <= 0)
        return rhythm;
    for (MidiObject* kind : {&rhythm.variations, &rhythm.fills}) {
        kind->numerator = reader.getNumerator();
        kind->denominator = reader.getDenominator();
    }
    for (const MidiTrack& track : reader.getTracks())
        (track.channel == 1 ? rhythm.variations : rhythm.fills).addMidiTrack(track);
    return rhythm;
}

void MidiData::process()
{
    for (const std::string& identifier : identifiers_)
        rhythms_->push_back(readRhythm(rhythmFilePath(identifier)));
}

}  // namespace bn
