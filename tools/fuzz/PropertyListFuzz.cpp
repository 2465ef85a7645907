// Feeds arbitrary bytes to the property list reader, which reads XML through libplist's XML
// reader alone. A tree that reads must write as XML and read back to an equal tree; a refused
// input gives no tree, and a binary list is refused as one, unread. The reader runs on a thread
// with a 1 MiB stack, as small as a host's worker threads may have, whatever the input's nesting;
// when the reader accepts a list, libplist's XML reader itself, on a stack far larger than the
// reader sizes its own, builds it no deeper than the reader's limit. A failed check traps.
#include "Data.h"
#include "FuzzScratch.h"
#include "NestingTricks.h"
#include "PlistLevels.h"
#include "PropertyList.h"
#include "ReaderStack.h"

#include <plist/plist.h>

#include <cstring>
#include <string_view>

using namespace platform::cf;

namespace {

// Whether libplist's XML reader itself builds a tree deeper than the reader takes: the <plist>
// element makes no level, the top value the first. It gets the text as the reader hands it
// over, after a UTF-8 byte order mark.
bool libplistNestsTooDeep(const uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    bool deep = false;
    const bool ran = platform::runOnReaderStack(platform::xmlLevelBound(text), 8 * platform::plistXmlStackPerLevel, [&] {
        plist_t root = nullptr;
        plist_from_xml(text.data(), std::uint32_t(text.size()), &root);
        if (root == nullptr)
            return;
        deep = testfiles::plistLevels(root) > std::size_t(propertyListMaxDepth) + 1;
        plist_free(root);
    });
    fuzzscratch::require(ran);
    return deep;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using fuzzscratch::require;
    std::string error;
    Ref<Value> tree;
    testfiles::onStackOf(testfiles::hostThreadStack, [&] { tree = Ref<Value>(createPropertyListFromBytes(data, size, &error)); });
    if (size >= 6 && std::memcmp(data, "bplist", 6) == 0)
        require(!tree && error == "it is a binary property list, and only XML property lists are read");
    if (!tree)
        return 0;
    require(!libplistNestsTooDeep(data, size));
    require(error.empty());
    Ref<Data> xml(createXmlFromPropertyList(tree.get()));
    require(static_cast<bool>(xml));
    Ref<Value> again(createPropertyListFromBytes(xml->bytes(), xml->size(), &error));
    require(static_cast<bool>(again));
    require(equal(tree.get(), again.get()));
    return 0;
}
