// DialogViewSeeds FOLDER: writes the seeds of DialogViewFuzz (DialogViewInput.h): a dialog with
// items of every kind and every editor, a list inside a list, a pop-up of another dialog, the
// forms that would build without end (a list holding itself, two lists holding each other, a
// dialog popping up itself), the forms that would build without bound (item lists naming the
// next one twice for 24 levels, a chain of 200 distinct nested pop-ups, which also lets the
// fuzzer take inputs of that size), and a few descriptions of their own.
#include "DialogItem.h"
#include "DialogViewInput.h"
#include "SeedWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using dialogfuzz::Record;

SDialogItem text(uint8_t type, Rect rect, const std::string& data)
{
    return MakeDialogItem(type, rect, data.data(), data.size());
}

Record dialog(int16_t id, int16_t itemList)
{
    return {'D', id, WriteDialogTemplate({{0, 0, 240, 320}, 0, true, false, 0, itemList, "Seed"})};
}

Record items(int16_t id, const std::vector<SDialogItem>& list)
{
    return {'I', id, WriteDialogItemList(list)};
}

bool write(const std::string& path, const std::vector<Record>& records)
{
    std::vector<uint8_t> bytes;
    for (const Record& record : records)
        dialogfuzz::Encode(record, &bytes);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

const uint8_t staticText = 8, control = 4, icon = 32, picture = 64;

// Item lists id .. id + levels - 1, each naming the next one twice; the last one holds a text.
std::vector<Record> doublingLists(int16_t id, int levels)
{
    std::vector<Record> records = {dialog(1, id)};
    for (int k = 0; k < levels; ++k) {
        const std::string next = std::to_string(id + k + 1);
        if (k == levels - 1)
            records.push_back(items(int16_t(id + k), {text(staticText, {0, 0, 20, 100}, "last")}));
        else
            records.push_back(items(int16_t(id + k), {text(staticText, {0, 0, 50, 100}, "!ItemList[('lst1') (" + next + ")]"),
                                                      text(staticText, {50, 0, 100, 100}, "!ItemList[('lst2') (" + next + ")]")}));
    }
    return records;
}

// Dialogs id .. id + levels - 1 (each with the item list of its own id), each popping up the next.
std::vector<Record> popupChain(int16_t id, int levels)
{
    std::vector<Record> records;
    for (int k = 0; k < levels; ++k) {
        const int16_t at = int16_t(id + k);
        records.push_back(dialog(at, at));
        if (k == levels - 1)
            records.push_back(items(at, {text(staticText, {0, 0, 20, 100}, "last")}));
        else
            records.push_back(items(at, {text(staticText, {0, 0, 20, 100}, "!ViewPopup[('popu') ('Mode') (" + std::to_string(at + 1) + ")]")}));
    }
    return records;
}

} // namespace

int main(int argc, char** argv)
{
    const int refused = fuzzseeds::checkFolders(argc, argv, 1, "DialogViewSeeds FOLDER",
                                                "Writes the dialog view seeds seed0.bin, seed1.bin, ... into FOLDER.");
    if (refused >= 0)
        return refused;
    const std::string folder = argv[1];
    const uint8_t word[2] = {0, 128};
    const std::vector<std::vector<Record>> seeds = {
        {dialog(1, 128),
         items(128, {text(staticText, {8, 10, 28, 310}, "!StaticText[('titl') (\"Title\" left)]"),
                     text(staticText, {36, 10, 56, 300}, "!Slider[('sl01') ('Gain') ()]"),
                     text(staticText, {66, 10, 126, 70}, "!Dial[('dl01') ('Tone') (cyclical)]"),
                     text(staticText, {66, 90, 126, 190}, "!RadioGroup[('rg01') ('Mode') (\"EnableHighlight\")]"),
                     text(staticText, {68, 92, 86, 188}, "!StaticText[('rad1' plate) (\"Soft\" center)]"),
                     text(staticText, {66, 210, 86, 300}, "!TextEditor[('tx01' 3 plate) ('Note')]"),
                     text(staticText, {66, 210, 86, 300}, "!StaticText[('text') (center)]"),
                     text(staticText, {96, 210, 116, 300}, "!TextPopup[('pp01' 0 plate) ('Pick')]"),
                     text(staticText, {130, 10, 230, 150}, "!ItemList[('il01') (129 'sc01')]"),
                     text(staticText, {130, 160, 150, 200}, "!ProcessControl[('sc01') (\"Scroll\" 3 0)]"),
                     text(staticText, {160, 160, 180, 300}, "!ViewPopup[('vp01') ('Mode') (2 'rg02')]"),
                     text(control | 1, {190, 160, 210, 300}, "Loud"),
                     text(control | 3, {210, 160, 230, 300}, std::string("\x01\x80", 2)),
                     MakeDialogItem(icon, {200, 10, 232, 42}, word, 2),
                     MakeDialogItem(picture | 0x80, {200, 50, 224, 74}, word, 2)}),
         items(129, {text(staticText, {0, 0, 20, 100}, "inner"),
                     text(staticText, {90, 0, 110, 100}, "!Picture[('pic1') (normal 500 clicked \"x\")]")}),
         dialog(2, 130),
         items(130, {text(staticText, {0, 0, 60, 100}, "!RadioGroup[('rg02') ('Mode') ()]"),
                     text(staticText | 0x80, {2, 2, 20, 98}, "!StaticText[('pso1' plate) (\"A\")]")})},
        {dialog(1, 400), items(400, {text(staticText, {0, 0, 50, 100}, "!ItemList[('il01') (400)]")})},
        {dialog(1, 401), items(401, {text(staticText, {0, 0, 50, 100}, "!ItemList[('il02') (402)]")}),
         items(402, {text(staticText, {10, 0, 40, 100}, "!ItemList[('il03') (401)]")})},
        {dialog(410, 411), items(411, {text(staticText, {0, 0, 20, 100}, "!ViewPopup[('vp01') ('Mode') (410)]")})},
        {{'T', 0, std::vector<uint8_t>{}}, dialog(1, 128),
         items(128, {text(staticText, {0, 0, 20, 100}, "!Background[('back' 2 plate) ()]")})},
        {{'T', 0, [] {
              const std::string s = "!Button[('btn1') (`OK` 0 1 0)]";
              return std::vector<uint8_t>(s.begin(), s.end());
          }()},
         {'T', 0, [] {
              const std::string s = "!CheckBox[('cb01' inversePlate) (`Check \\t it` -0.5 0x1F 0)]";
              return std::vector<uint8_t>(s.begin(), s.end());
          }()}},
        doublingLists(600, 24),
        popupChain(1000, 200),
    };
    for (size_t k = 0; k < seeds.size(); ++k)
        if (!write(folder + "/seed" + std::to_string(k) + ".bin", seeds[k])) {
            std::fprintf(stderr, "DialogViewSeeds: cannot write %s\n", folder.c_str());
            return 1;
        }
    return 0;
}
