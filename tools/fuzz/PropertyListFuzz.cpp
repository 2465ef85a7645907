// Feeds arbitrary bytes to the property list reader. A tree that reads must write as XML and
// read back to an equal tree; a refused input gives no tree. An XML list that the nesting scan
// lets through is read by libplist itself as well, whose tree must then nest no deeper than the
// scan's limit: the scan is an upper bound of libplist's nesting. A failed check traps.
#include "Data.h"
#include "FuzzScratch.h"
#include "PlistLevels.h"
#include "PropertyList.h"
#include "XmlDepth.h"

#include <plist/plist.h>

#include <cstring>
#include <string_view>

using namespace platform::cf;

namespace {

// The scan's limit for an XML list: the <plist> element and the values' own levels.
constexpr std::size_t scanLimit = std::size_t(propertyListMaxDepth) + 2;

void checkScanBoundsLibplist(const uint8_t* data, std::size_t size)
{
    using fuzzscratch::require;
    const bool binary = size >= 8 && std::memcmp(data, "bplist00", 8) == 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (binary || size == 0 || platform::xmlElementDepth(text) > scanLimit)
        return;
    plist_t root = nullptr;
    plist_from_memory(text.data(), std::uint32_t(size), &root);
    if (root == nullptr)
        return;
    require(testfiles::plistLevels(root) <= scanLimit);
    plist_free(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using fuzzscratch::require;
    checkScanBoundsLibplist(data, size);
    std::string error;
    Ref<Value> tree(createPropertyListFromBytes(data, size, &error));
    if (!tree)
        return 0;
    require(error.empty());
    Ref<Data> xml(createXmlFromPropertyList(tree.get()));
    require(static_cast<bool>(xml));
    Ref<Value> again(createPropertyListFromBytes(xml->bytes(), xml->size(), &error));
    require(static_cast<bool>(again));
    require(equal(tree.get(), again.get()));
    return 0;
}
