/*
 * Reads a data folder back with the plug-in's own XML parser, WAV reader and stream loader, and
 * reports each mismatch with the kit catalog or the note layout as a problem line. Checker::run
 * parses the description first and stops with a single problem if it cannot be read. Otherwise it
 * checks names, then key maps, then sample files, and only after that adds the "active" map, so
 * the checks see the maps exactly as read. Each check keeps going after a problem, so one run
 * lists every problem, and finish turns the count into the result of checkKits.
 */
#include "ContentCheck.h"

#include "KitCatalog.h"
#include "NoteLayout.h"
#include "SetupXml.h"

#include "AudioStreamWav.h"
#include "SetupData.h"
#include "SetupDataParseXml.h"
#include "WavRead.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>

namespace content {

namespace {

// The header of one file of a pair: what the plug-in's stream reader does not check itself.
uint32_t checkedDataSize(const std::string& path, int& sampleRate)
{
    // Both files of a pair pass through here before the stream loader reads them: 24-bit mono
    // means a block align of 3 bytes, and the data must be a whole number of 3-byte frames that
    // are actually present in the file.
    bn::WavRead wav(path.c_str());
    if (wav.getChannelCount() != 1 || wav.getBitsPerSample() != 24 || wav.getBlockAlign() != 3)
        throw std::runtime_error("File \"" + path + "\" is not mono 24-bit PCM");
    if (wav.getDataBytesPresent() != wav.getDataSize() || wav.getDataSize() % 3 != 0)
        throw std::runtime_error("File \"" + path + "\" holds less sample data than it declares");
    sampleRate = static_cast<int>(wav.getSampleRate());
    return wav.getDataSize();
}

class Checker {
public:
    Checker(const std::string& dir, std::ostream& report) : dir_(dir), report_(report) {}

    bool run()
    {
        bn::SetupData setup;
        const std::string xmlPath = dir_ + "/data/SetupData.xml";
        try {
            bn::SetupDataParseXml(xmlPath, &setup).parse();
        } catch (const std::exception& e) {
            problem("the kit description \"" + xmlPath + "\" does not read: " + e.what());
            return finish();
        }
        checkNames(setup);
        checkMaps(setup);
        checkChannels(setup);
        // The loader adds its own map "active" after reading; a description holding one fails there.
        try {
            // Runs last, on the parsed setup; a failure here is counted like any other problem
            // instead of ending the run.
            setup.mapData->addMap("active");
        } catch (const std::exception& e) {
            problem(std::string("the loader could not add its map: ") + e.what());
        }
        return finish();
    }

private:
    void problem(const std::string& text)
    {
        ++problems_;
        report_ << "problem: " << text << "\n";
    }

    // Writes the summary line on every run, including one stopped at the parse, and returns true
    // only when no problem was counted.
    bool finish()
    {
        report_ << "kits: " << (problems_ == 0 ? "no problem" : std::to_string(problems_) + " problem(s)") << "\n";
        return problems_ == 0;
    }

    void checkNames(const bn::SetupData& setup)
    {
        const auto& kits = setup.kitData->kits;
        const auto& maps = setup.mapData->maps;
        for (const KitDef& kit : catalogKits()) {
            if (kits.count(kit.name) == 0)
                problem("no kit named \"" + kit.name + "\"");
            if (maps.count(kit.name) == 0)
                problem("no key map named \"" + kit.name + "\"");
        }
        // Checking presence alone would let extra kits or maps pass; comparing the sizes catches
        // them.
        if (kits.size() != catalogKits().size())
            problem("the description has " + std::to_string(kits.size()) + " kits, the kit table " +
                    std::to_string(catalogKits().size()));
        if (maps.size() != catalogKits().size())
            problem("the description has " + std::to_string(maps.size()) + " key maps, the kit table " +
                    std::to_string(catalogKits().size()));
        report_ << "kits: " << kits.size() << ", key maps: " << maps.size() << ", instruments: "
                << setup.kitData->instruments.size() << ", parts: " << setup.kitData->parts.size()
                << ", channels: " << setup.kitData->channels.size() << "\n";
    }

    // Every filled key of every kit map plays at each velocity 1..127 on one mixer strip; the
    // notes the rhythms and the pads use are filled in every map with the strip the layout says.
    void checkMaps(const bn::SetupData& setup)
    {
        std::size_t mostKeys = 0;
        std::string mostComplete;
        for (const KitDef& kit : catalogKits()) {
            // A kit with no map was already reported by checkNames, so it is skipped here to avoid
            // counting it twice.
            const auto found = setup.mapData->maps.find(kit.name);
            if (found == setup.mapData->maps.end())
                continue;
            std::size_t filled = 0;
            for (int key = 0; key < bn::keySlotCount; ++key)
                if (found->second->keys[key]) {
                    ++filled;
                    checkKey(setup, kit.name, key);
                }
            for (const NoteSound& note : noteLayout) {
                if (!found->second->keys[note.note]) {
                    problem("kit \"" + kit.name + "\": note " + std::to_string(note.note) + " (" + note.name +
                            ") is not mapped");
                    continue;
                }
                std::vector<int> types;
                setup.getType(kit.name, note.note, types);
                // Only the first type is compared here; checkKey reports keys whose types are
                // empty or disagree.
                if (!types.empty() && types.front() != stripType(note.strip))
                    problem("kit \"" + kit.name + "\": note " + std::to_string(note.note) + " plays on strip " +
                            std::to_string(types.front()) + ", the note layout says " +
                            std::to_string(stripType(note.strip)));
            }
            report_ << "kit \"" << kit.name << "\": " << filled << " keys\n";
            // The comparison is strictly greater, so on a tie the earliest kit in catalog order
            // stays the most complete.
            if (filled > mostKeys) {
                mostKeys = filled;
                mostComplete = kit.name;
            }
        }
        // The catalog entry at index 6 is compared here; it must map at least as many keys as the
        // fullest kit found above.
        const std::string first = catalogKits()[6].name;
        const auto firstMap = setup.mapData->maps.find(first);
        if (firstMap != setup.mapData->maps.end()) {
            const auto& keys = firstMap->second->keys;
            const auto filled = static_cast<std::size_t>(std::count_if(keys.begin(), keys.end(), [](const auto& k) { return !!k; }));
            if (filled < mostKeys)
                problem("the first kit a new instance loads, \"" + first + "\", maps " + std::to_string(filled) +
                        " keys, \"" + mostComplete + "\" " + std::to_string(mostKeys));
        }
    }

    void checkKey(const bn::SetupData& setup, const std::string& map, int key)
    {
        const std::string where = "kit \"" + map + "\", key " + std::to_string(key);
        std::vector<int> types;
        setup.getType(map, key, types);
        // Only types 1..8 are accepted, and every instrument sharing the key's part must have the
        // same type as the first.
        if (types.empty() || types.front() < 1 || types.front() > 8) {
            problem(where + ": no instrument type 1..8");
        } else if (std::any_of(types.begin(), types.end(), [&](int t) { return t != types.front(); })) {
            problem(where + ": its part belongs to instruments of different types");
        }
        // checkKey is only called for filled keys, so the slot can be dereferenced here.
        const auto& slot = setup.mapData->maps.at(map)->keys[key];
        if (slot->mapParts.size() != 1)
            problem(where + ": " + std::to_string(slot->mapParts.size()) + " parts (only the first would play)");
        // Each velocity is queried on its own, and the returned range must contain it: a range
        // 1..63 covers velocities 1 to 63, and 64 then needs a range of its own.
        for (int velocity = 1; velocity <= 127; ++velocity) {
            std::vector<boost::shared_ptr<bn::Channel>> channels;
            int velStart = 0, velEnd = 0;
            setup.getChannels(map, key, velocity, channels, velStart, velEnd);
            const std::string at = where + ", velocity " + std::to_string(velocity);
            if (velStart < 1 || velEnd < velocity || velStart > velocity) {
                problem(at + ": no velocity range holds it");
                // Returns at the first failing velocity, so a key gives at most one velocity
                // problem instead of up to 127.
                return;
            }
            // Any channel not named reverbChannelName counts as dry, and each velocity needs at
            // least one dry and one wet channel.
            const bool dry = std::any_of(channels.begin(), channels.end(),
                                         [](const auto& c) { return c->name != reverbChannelName; });
            const bool wet = std::any_of(channels.begin(), channels.end(),
                                         [](const auto& c) { return c->name == reverbChannelName; });
            if (!dry || !wet) {
                problem(at + ": plays " + (dry ? "no \"Reverb\" channel" : "no dry channel"));
                return;
            }
        }
    }

    // Every sample file pair reads back: 44.1 kHz mono 24-bit files, left and right alike long,
    // neither silent nor clipped, dry and wet files distinct.
    void checkChannels(const bn::SetupData& setup)
    {
        for (const auto& [sampleName, sample] : setup.kitData->samples) {
            std::set<std::string> files;
            for (const auto& channel : sample->channels)
                files.insert(channel->fileName);
            // The set drops repeated file names, so a smaller set means two channels share a file.
            if (files.size() != sample->channels.size())
                problem("sample \"" + sampleName + "\": two of its channels are the same file");
        }
        long long bytes = 0;
        double seconds = 0;
        for (const auto& [fileName, channel] : setup.kitData->channels) {
            const std::string path = dir_ + "/samples/" + fileName;
            // The extension's dot must follow the last slash: "kit/snare.wav" passes, but
            // "kit.v2/snare" and "snare" do not. With no slash, rfind gives npos, and npos plus
            // one wraps to 0.
            if (fileName.rfind('.') == std::string::npos || fileName.rfind('.') < fileName.rfind('/') + 1)
                problem("channel file \"" + fileName + "\" has no extension");
            try {
                const SamplePair pair = readSamplePair(path);
                if (pair.sampleRate != sampleRateHz)
                    problem("\"" + path + "\": " + std::to_string(pair.sampleRate) + " Hz");
                int32_t peak = 0;
                for (const auto* side : {&pair.left, &pair.right})
                    for (int32_t x : *side)
                        peak = std::max(peak, std::abs(x));
                // 8388607 is the largest 24-bit sample value, 2^23 - 1.
                if (pair.left.empty() || peak == 0)
                    problem("\"" + path + "\" is silent");
                else if (peak >= 8388607)
                    problem("\"" + path + "\" reaches full scale");
                // Six bytes per frame, three for each file of the pair; the seconds assume 44.1
                // kHz even when the rate check above failed.
                bytes += 6 * static_cast<long long>(pair.left.size());
                seconds += static_cast<double>(pair.left.size()) / sampleRateHz;
            } catch (const std::exception& e) {
                // A pair that cannot be read counts as one problem carrying the reader's message,
                // and the remaining files are still checked.
                problem(e.what());
            }
        }
        // MB is whole millions of bytes, by integer division.
        report_ << "samples: " << setup.kitData->channels.size() << " stereo files, " << seconds << " s, "
                << bytes / 1000000 << " MB of sample data\n";
    }

    static constexpr int sampleRateHz = 44100;
    std::string dir_;
    // The stream is held by reference, so the stream passed to checkKits must outlive the Checker;
    // run completes inside checkKits.
    std::ostream& report_;
    int problems_ = 0;
};

}  // namespace

SamplePair readSamplePair(const std::string& path)
{
    SamplePair pair;
    int rightRate = 0;
    // The left file's rate goes into the pair; the right file's rate only serves the comparison
    // below.
    const uint32_t leftBytes = checkedDataSize(path + "-L", pair.sampleRate);
    const uint32_t rightBytes = checkedDataSize(path + "-R", rightRate);
    if (leftBytes != rightBytes || pair.sampleRate != rightRate)
        throw std::runtime_error("Files \"" + path + "-L\" and \"-R\" differ in length or rate");
    // Loaded as the loader loads it, at the file's own rate so that nothing is resampled.
    bn::StreamScratch scratch;
    bn::AudioStreamWav stream(path, static_cast<float>(pair.sampleRate), &scratch);
    stream.loadSoundModule();
    const auto frames = static_cast<std::size_t>(stream.getFrames());
    const bn::Int24* data = stream.getSample();
    pair.left.resize(frames);
    pair.right.resize(frames);
    // The loaded sample holds all left frames first, then all right frames, so frame i of the
    // right file is at data[frames + i].
    for (std::size_t i = 0; i < frames; ++i) {
        pair.left[i] = data[i].toInt();
        pair.right[i] = data[frames + i].toInt();
    }
    return pair;
}

bool checkKits(const std::string& dir, std::ostream& report)
{
    return Checker(dir, report).run();
}

}  // namespace content
