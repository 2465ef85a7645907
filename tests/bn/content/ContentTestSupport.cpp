/*
 * Test helpers that fill a KitData with velocity groups, layers with generated sample names, and
 * parts bound to layers; list the file names of channels; and write XML text into numbered
 * temporary files that SetupDataParseXml reads into a SetupData.
 */
#include "ContentTestSupport.h"

#include "SetupDataParseXml.h"

#include "TestFiles.h"

#include <atomic>

namespace bn::test {

void addGroup(KitData& kit, const std::string& name, const std::vector<std::pair<int, int>>& ranges)
{
    kit.addVelocityGroup(name);
    for (const auto& range : ranges)
        kit.addBindVelocity(name, range.first, range.second);
}

void addLayer(KitData& kit, const std::string& name, const std::vector<std::vector<std::string>>& samples)
{
    kit.addLayer(name);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples are numbered by position, so a layer "snare" with two file lists gets "snare.s0"
        // and "snare.s1".
        const std::string sample = name + ".s" + std::to_string(i);
        kit.addSample(sample);
        for (const auto& file : samples[i])
            kit.addBindChannel(sample, file, file);
        kit.bindSample(name, sample);
    }
}

void addPart(KitData& kit, const std::string& name, const std::string& group, const std::vector<std::string>& layers)
{
    // The shown name is the part name plus " shown", e.g. "kick shown".
    kit.addPart(name, name + " shown", group);
    for (const auto& layer : layers)
        kit.bindLayer(name, layer);
}

std::vector<std::string> fileNames(const std::vector<boost::shared_ptr<Channel>>& channels)
{
    std::vector<std::string> names;
    for (const auto& channel : channels)
        names.push_back(channel->fileName);
    return names;
}

std::string writeDescription(const std::string& xml)
{
    // Both statics are shared by every call.
    static const testfiles::TempFolder folder;   // removed when the test program ends
    static std::atomic<int> serial{0};
    // The atomic counter gives each call its own file, SetupData-0.xml, then SetupData-1.xml, even
    // across threads.
    const std::string path = folder.file("SetupData-" + std::to_string(serial++) + ".xml");
    testfiles::writeText(path, xml);
    return path;
}

void parseDescription(SetupData& setup, const std::string& xml)
{
    // The reader gets the path of a freshly written file.
    SetupDataParseXml reader(writeDescription(xml), &setup);
    reader.parse();
}

} // namespace bn::test
