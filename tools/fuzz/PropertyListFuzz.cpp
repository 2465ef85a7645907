// Feeds arbitrary bytes to the property list reader. A tree that reads must write as XML and
// read back to an equal tree; a refused input gives no tree. The reader runs on a thread with a
// 1 MiB stack, as small as a host's worker threads may have, whatever the input's nesting; when
// the reader accepts a list, libplist itself, on a stack far larger than the reader sizes its own,
// builds it no deeper than the reader's limit. A failed check traps.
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

// Whether libplist itself builds a tree deeper than the reader takes: the <plist> element makes
// no level, the top value the first.
bool libplistNestsTooDeep(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool binary = size >= 8 && text.substr(0, 8) == "bplist00";
    const std::size_t levels = binary ? size : platform::xmlLevelBound(text);
    bool deep = false;
    const bool ran = platform::runOnReaderStack(levels, 8 * platform::plistBinaryStackPerLevel, [&] {
        plist_t root = nullptr;
        plist_from_memory(text.data(), std::uint32_t(size), &root);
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
