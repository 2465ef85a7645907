// Feeds arbitrary bytes, in a heap block of exactly their size, to the dialog resource readers as
// an item list ('DITL') and as a dialog template ('DLOG'). A reader may refuse (-7400) but never
// reads outside the block (ASan); what it accepts writes and reads back the same. A failed check
// traps.
#include "DialogItem.h"

#include <cstring>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    if (size > 0)
        std::memcpy(block.get(), data, size);

    std::vector<SDialogItem> items;
    const int32_t itemsResult = ReadDialogItemList(block.get(), size, &items);
    require(itemsResult == 0 || itemsResult == -7400);
    if (itemsResult == 0) {
        const std::vector<uint8_t> written = WriteDialogItemList(items);
        std::vector<SDialogItem> again;
        require(ReadDialogItemList(written.data(), written.size(), &again) == 0);
        require(again.size() == items.size());
        for (size_t k = 0; k < items.size(); ++k)
            require(std::memcmp(&again[k], &items[k], sizeof(SDialogItem)) == 0);
    }

    SDialogTemplate dialog{};
    const int32_t dialogResult = ReadDialogTemplate(block.get(), size, &dialog);
    require(dialogResult == 0 || dialogResult == -7400);
    if (dialogResult == 0) {
        const std::vector<uint8_t> written = WriteDialogTemplate(dialog);
        SDialogTemplate again{};
        require(ReadDialogTemplate(written.data(), written.size(), &again) == 0);
        require(again.itemListID == dialog.itemListID && again.title == dialog.title &&
                again.refCon == dialog.refCon && again.bounds.bottom == dialog.bounds.bottom);
    }
    return 0;
}
