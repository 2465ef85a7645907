// Feeds arbitrary bytes to the kit description reader as "SetupData.xml", then checks that whatever
// it read answers the lookups, that the per-key records agree with them, and that swapping one
// key's channels for another's keeps the use counts balanced. The reader runs on a thread with a
// 1 MiB stack, as small as a host's worker threads may have, whatever the input's nesting; a text
// it reads is read by TinyXML itself as well, on a stack far larger than the reader sizes its
// own, whose tree must then nest no deeper than the reader's limit. A failed check traps.
#include "ContentConfig.h"
#include "FuzzScratch.h"
#include "KeyLookup.h"
#include "NestingTricks.h"
#include "ReaderStack.h"
#include "SetupData.h"
#include "SetupDataParseXml.h"

#include <boost/lexical_cast.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

using Channels = std::vector<boost::shared_ptr<bn::Channel>>;

void checkRecord(const bn::SetupData& setup, const std::string& mapName, int key)
{
    const bn::KeyLookup record = bn::KeyLookup::build(setup, mapName, key);
    std::vector<int> types;
    setup.getType(mapName, key, types);
    require(record.types() == types);
    for (const int velocity : {INT_MIN, -1, 0, 1, 63, 64, 100, 127, 128, INT_MAX}) {
        Channels channels;
        int velStart = 0;
        int velEnd = 0;
        setup.getChannels(mapName, key, velocity, channels, velStart, velEnd);
        const bn::KeyChannels fast = record.channels(velocity);
        require(Channels(fast.begin(), fast.end()) == channels);
        require(fast.velStart == velStart && fast.velEnd == velEnd);
    }
}

// Counts as the loader does: every occurrence in the old list, then unloads what only the old
// content used and loads what only the new one uses.
void checkSwap(const Channels& oldContent, const Channels& newContent)
{
    std::map<bn::Channel*, int> counts;
    for (const auto& channel : oldContent)
        ++counts[channel.get()];
    Channels unload = oldContent;
    Channels load = newContent;
    bn::SetupData::compareAndDeleteTheSame(unload, load);
    for (const auto& channel : unload)
        --counts[channel.get()];
    for (const auto& channel : load)
        ++counts[channel.get()];
    std::map<bn::Channel*, int> expected;
    for (const auto& channel : newContent)
        ++expected[channel.get()];
    for (const auto& count : counts)
        require(count.second == (expected.count(count.first) ? expected[count.first] : 0));
}

void exercise(bn::SetupData& setup)
{
    Channels previous;
    for (const auto& entry : setup.mapData->maps) {
        for (int key = 0; key < bn::keySlotCount; ++key) {
            if (!entry.second->keys[key])
                continue;
            Channels all;
            setup.getChannels(entry.first, key, all);
            checkSwap(previous, all);
            previous = all;
            checkRecord(setup, entry.first, key);
        }
    }
}

// Element levels of a TinyXML tree, walked with a stack of our own.
std::size_t elementLevels(const TiXmlNode* root)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, std::size_t>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
            if (child->ToElement() != nullptr)
                pending.emplace_back(child, level + 1);
        }
    }
    return deepest;
}

// What TinyXML itself builds of an accepted text nests no deeper than the reader's limit.
void checkAcceptedDepth(const std::string& path, std::size_t levels)
{
    constexpr std::size_t generousStackPerLevel = 8 * platform::tinyXmlStackPerLevel;
    const bool ran = platform::runOnReaderStack(levels, generousStackPerLevel, [&] {
        TiXmlDocument document;
        document.LoadFile(path.c_str(), TIXML_ENCODING_UNKNOWN);
        fuzzscratch::require(elementLevels(&document) <= bn::maxDescriptionDepth);
    });
    fuzzscratch::require(ran);
}

const std::string& descriptionPath()
{
    static const std::string path = fuzzscratch::folder() + "/SetupData.xml";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    {
        std::ofstream file(descriptionPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bn::SetupData setup;
    bool accepted = false;
    testfiles::onStackOf(testfiles::hostThreadStack, [&] {
        try {
            bn::SetupDataParseXml reader(descriptionPath(), &setup);
            reader.parse();
            setup.mapData->addMap("active");
            accepted = true;
        } catch (const std::logic_error&) {
        } catch (const boost::bad_lexical_cast&) {
        }
    });
    if (accepted)
        checkAcceptedDepth(descriptionPath(), platform::xmlLevelBound(std::string_view(reinterpret_cast<const char*>(data), size)));
    exercise(setup);
    return 0;
}
