/*
 * Holds the name-to-entry map that view descriptions are resolved against, built on first use by a
 * function-local static so that registration and lookup always find the built-in names already
 * present. View types carry a creator, words carry their position in the word list, and resource
 * functions carry their function code. Registering a name uses map assignment, so it overwrites
 * any entry of the same name whatever its kind.
 */
#include "ViewKeywords.h"

#include "CControlEditors.h"
#include "CControlView.h"
#include "CCustomView.h"
#include "CItemListView.h"
#include "CResourceViews.h"
#include "CStaticTextView.h"
#include "CViewPopupControlEditor.h"

#include <map>
#include <string>

namespace {

CCustomView* NewBackgroundView()
{
    // The plain base view, with no subclass.
    return new CCustomView;
}

// One instantiation per view class gives each type a creator with the ViewCreator signature.
template <class View>
CCustomView* NewView()
{
    return new View;
}

std::map<std::string, SKeywordEntry>& Table()
{
    static std::map<std::string, SKeywordEntry> table = [] {
        std::map<std::string, SKeywordEntry> t;
        t["Background"] = {kKeywordViewType, 0, NewBackgroundView};
        t["ProcessControl"] = {kKeywordViewType, 0, NewView<CProcessControlView>};
        t["ScrollControl"] = {kKeywordViewType, 0, NewView<CScrollControlView>};
        t["Slider"] = {kKeywordViewType, 0, NewView<CSliderControlEditor>};
        t["Dial"] = {kKeywordViewType, 0, NewView<CDialControlEditor>};
        t["RadioGroup"] = {kKeywordViewType, 0, NewView<CRadioGroupControlEditor>};
        t["TextEditor"] = {kKeywordViewType, 0, NewView<CTextControlEditor>};
        t["TextPopup"] = {kKeywordViewType, 0, NewView<CTextPopupControlEditor>};
        t["ViewPopup"] = {kKeywordViewType, 0, NewView<CViewPopupControlEditor>};
        t["ItemList"] = {kKeywordViewType, 0, NewView<CItemListView>};
        t["Button"] = {kKeywordViewType, 0, NewView<CButtonView>};
        t["CheckBox"] = {kKeywordViewType, 0, NewView<CCheckBoxView>};
        t["RadioButton"] = {kKeywordViewType, 0, NewView<CRadioButtonView>};
        t["StaticText"] = {kKeywordViewType, 0, NewView<CStaticTextView>};
        t["Picture"] = {kKeywordViewType, 0, NewView<CPictureView>};
        // Each word's value is its index in this array, so order matters: inserting a word in the
        // middle renumbers every word after it, including plate at 8 and inversePlate at 12, which
        // kPlateWord and kInversePlateWord name.
        const char* const words[] = {"left",      "right",     "top",        "bottom",     "center",   "default",
                                     "reverse",   "cyclical",  "plate",      "normal",     "clicked",  "disabled",
                                     "inversePlate", "editable", "horizontal", "vertical", "round",    "square",
                                     "frame",     "green",     "darkGreen",  "red",        "darkRed",  "blue",
                                     "darkBlue",  "amber",     "darkAmber",  "ASCII"};
        for (int32_t i = 0; i < int32_t(sizeof words / sizeof words[0]); ++i)
            t[words[i]] = {kKeywordWord, i, nullptr};
        t["getList"] = {kKeywordResourceFunction, kGetListFunction, nullptr};
        t["getString"] = {kKeywordResourceFunction, kGetStringFunction, nullptr};
        t["shortVersion"] = {kKeywordResourceFunction, kShortVersionFunction, nullptr};
        t["longVersion"] = {kKeywordResourceFunction, kLongVersionFunction, nullptr};
        return t;
    }();
    return table;
}

} // namespace

// A null name is ignored; a word or resource function of the same name is replaced by this view
// type.
void RegisterViewType(const char* name, ViewCreator creator)
{
    if (name)
        Table()[name] = {kKeywordViewType, 0, creator};
}

void RegisterKeyword(const char* name, int16_t kind, int32_t value)
{
    if (name)
        Table()[name] = {kind, value, nullptr};
}

// Exactly length bytes form the key, so name need not be null-terminated. The pointer addresses
// the entry stored in the map, and std::map keeps that address; a later registration of the same
// name changes what it holds.
const SKeywordEntry* FindKeyword(const char* name, int32_t length)
{
    auto& table = Table();
    const auto found = table.find(std::string(name, size_t(length)));
    return found == table.end() ? nullptr : &found->second;
}
