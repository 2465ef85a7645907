// Feeds arbitrary bytes to the property list reader. A tree that reads must write as XML and
// read back to an equal tree; a refused input gives no tree. A failed check traps.
#include "Data.h"
#include "FuzzScratch.h"
#include "PropertyList.h"

using namespace platform::cf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using fuzzscratch::require;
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
