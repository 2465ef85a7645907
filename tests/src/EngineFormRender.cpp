// The VST 2 engine form's side of the form comparisons, run by the RTAS form's test program.
//   engine-form-render params OUT   one line per parameter: index, name, label, default
//   engine-form-render plan FOLDER OUT   the plan's main pair on FOLDER (written by the caller),
//                                   as native doubles, left then right

#include "EngineFormPlan.h"

#include "AudioParam.h"
#include "MainPath.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "params" && argc == 3) {
        const PluginAudioData data;
        std::ofstream out(argv[2]);
        out.precision(9); // a float's value survives the text
        for (int i = 0; i < data.getNumParams(); ++i) {
            const bn::audio::AudioParam* p = data.getParam(i);
            out << i << '\t' << p->getName() << '\t' << p->getLabel() << '\t' << p->get() << '\n';
        }
        return out ? 0 : 1;
    }
    if (mode == "plan" && argc == 4) {
        bn::overrideMainPath(argv[2]);
        PluginProcess engine;
        if (!engineform::waitForKit(engine)) {
            std::cerr << "engine-form-render: the kit did not load\n";
            return 1;
        }
        const auto pair = engineform::renderPlan(engine);
        std::ofstream out(argv[3], std::ios::binary);
        for (const auto& channel : pair)
            out.write(reinterpret_cast<const char*>(channel.data()), static_cast<std::streamsize>(channel.size() * sizeof(double)));
        return out ? 0 : 1;
    }
    std::cerr << "usage: engine-form-render params OUT | plan FOLDER OUT\n";
    return 2;
}
