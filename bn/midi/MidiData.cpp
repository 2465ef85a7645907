#include "MidiData.h"

#include "FileHelpers.h"
#include "MainPath.h"
#include "MessageBox.h"
#include "RdxMidiFileRead.h"

#include <string>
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
    for (const std::string& identifier : identifiers_) {
        const std::string path = rhythmFilePath(identifier);
        try {
            rhythms_->push_back(readRhythm(path));
        } catch (int code) {
            messageBox(("MidiData::process: The rhythm file cannot be read : " + path + " (reader error " +
                        std::to_string(code) + ")")
                           .c_str(),
                       "Error");
            rhythms_->push_back(Rhythm());
        }
    }
}

}  // namespace bn
