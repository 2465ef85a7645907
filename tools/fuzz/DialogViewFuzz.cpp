// Builds view trees from fuzzed resources and descriptions (DialogViewInput.h): every 'DLOG' and
// 'DITL' record goes into a fresh resource map; the first dialog is built as the root of a window
// (items of every kind, described views, lists and pop-ups of other lists and dialogs, however
// they refer to each other), given a port, drawn, clicked and torn down; each 'T' record is a
// view description built as a static text item of a plain root. A build may fail with a library
// error; it never crashes, recurses without end or touches freed memory (ASan).
#include "CItemListView.h"
#include "CPlugInView.h"
#include "DAEError.h"
#include "DialogViewInput.h"
#include "FourCharCode.h"
#include "MacCore.h"
#include "QuickDrawTest.h"
#include "ViewFactory.h"

#include <string>

namespace {

CGrafPtr windowPort()
{
    static CGrafPtr port = QDNewOffscreenPort(320, 240);
    return port;
}

// Draws the tree, clicks its middle (the mouse already up: no tracking) and lets it go. Giving
// the port may fail with a library error (a system control without its resource, -7400), as it
// does for a host's window: the tree then loses the port again.
void showAndClick(CPlugInView& root)
{
    try {
        root.SetPort(windowPort());
        root.Activate();
        root.Update(nullptr);
        const Rect r = root.GetRect();
        EventRecord click{1, 0, 0, {int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}, 0};
        root.MouseDown(&click);
        root.Idle(0);
    } catch (const CDAEError&) {
    }
    root.SetPort(nullptr);
    root.ReleaseLinks();
}

void buildDialog(int16_t id)
{
    CDialogView dialog;
    dialog.SetDialogID(id);
    try {
        dialog.Open();
    } catch (const CDAEError&) {
        return;   // refused: nothing to show
    }
    showAndClick(dialog);
}

void buildDescription(const std::vector<uint8_t>& text)
{
    CNoResourceView root;
    root.SetRect({0, 0, 240, 320});
    try {
        AddStaticTextView(&root, std::string(text.begin(), text.end()).c_str(), 10, 10, 200, 100, true);
        root.Open();
    } catch (const CDAEError&) {
        return;
    }
    showAndClick(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    MacCoreResetInput();
    const int16_t map = MacCoreNewResourceMap();
    int16_t firstDialog = 0;
    bool haveDialog = false;
    std::vector<std::vector<uint8_t>> texts;
    for (const dialogfuzz::Record& record : dialogfuzz::Decode(data, size)) {
        if (record.kind == 'T') {
            texts.push_back(record.bytes);
            continue;
        }
        if (record.kind != 'D' && record.kind != 'I')
            continue;
        MacCoreAddResource(map, FourCharCode(record.kind == 'D' ? "DLOG" : "DITL"), record.id, "",
                           record.bytes.data(), Size(record.bytes.size()));
        if (record.kind == 'D' && !haveDialog) {
            firstDialog = record.id;
            haveDialog = true;
        }
    }
    if (haveDialog)
        buildDialog(firstDialog);
    for (const std::vector<uint8_t>& text : texts)
        buildDescription(text);
    CloseResFile(map);
    return 0;
}
