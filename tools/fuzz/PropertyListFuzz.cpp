// Feeds arbitrary bytes to the property list reader. A tree that reads must write as XML and
// read back to an equal tree; a refused input gives no tree. An XML list that the nesting scan
// lets through is read by libplist itself as well, whose tree must then nest no deeper than the
// scan's limit: the scan is an upper bound of libplist's nesting. A failed check traps.
#include "Data.h"
#include "FuzzScratch.h"
#include "PropertyList.h"
#include "XmlDepth.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

using namespace platform::cf;

namespace {

// Levels of a libplist tree, the top node at level 1, walked with a stack of our own.
std::size_t plistLevels(plist_t root)
{
    std::size_t deepest = 0;
    std::vector<std::pair<plist_t, std::size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level);
        if (plist_get_node_type(node) == PLIST_ARRAY) {
            for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i)
                pending.emplace_back(plist_array_get_item(node, i), level + 1);
        } else if (plist_get_node_type(node) == PLIST_DICT) {
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator, &key, &item);
                if (key == nullptr)
                    break;
                std::free(key);
                if (item != nullptr)
                    pending.emplace_back(item, level + 1);
            }
            std::free(iterator);
        }
    }
    return deepest;
}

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
    require(plistLevels(root) <= scanLimit);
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
