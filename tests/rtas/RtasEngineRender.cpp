// The RTAS engine form driven directly, for the bundle's render test: replays a host script
// (what the test's host sent the bundle) on a PluginProcess of the RTAS form and writes the 16
// outputs (host channels 2 .. 17) as native floats, channel after channel.
//   rtas-engine-render SCRIPT OUT
// Script lines:
//   rate HZ                        the host's rate
//   param INDEX BITS               the engine's parameter INDEX (the VST 2 numbering) at the float
//                                  whose bits are BITS, as the bundle's control carries it
//   exact INDEX BITS               the same without the control's conversion
//   preroll                        renders empty calls until the loader is done
//   render FRAMES TEMPO PLAYING POSITION COUNT (OFFSET STATUS DATA1 DATA2) x COUNT
// The engine reads the data folder that rdx.ini names, as the bundle does.

#include "ControlValues.h"
#include "PluginProcess.h"
#include "RenderSteps.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: rtas-engine-render SCRIPT OUT\n";
        return 2;
    }
    std::ifstream script(argv[1]);
    PluginProcess engine;
    std::vector<std::vector<MixSample>> block(hostChannelCount);
    std::vector<MixSample*> pointers(hostChannelCount);
    std::vector<std::vector<float>> outputs(hostChannelCount - mainOutputChannels);
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "rate") {
            float rate = 0.0f;
            words >> rate;
            if (rate != engine.getSampleRate())
                engine.setSampleRate(rate);
        } else if (what == "param") {
            int index = 0;
            std::uint32_t bits = 0;
            words >> index >> bits;
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            engine.setPadValue(firstParamIndex + index, controlLongToFloat(floatToControlLong(value)));
        } else if (what == "exact") {
            int index = 0;
            std::uint32_t bits = 0;
            words >> index >> bits;
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            engine.setPadValue(firstParamIndex + index, value);
        } else if (what == "preroll") {
            // Empty render calls: the first asks for the kit, the later ones take the loader's
            // hand-overs.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            do {
                engine.process(nullptr, nullptr, 0, 0, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            } while (engine.isKitLoading() && std::chrono::steady_clock::now() < giveUp);
            if (engine.isKitLoading()) {
                std::cerr << "rtas-engine-render: the kit did not load\n";
                return 1;
            }
        } else if (what == "render") {
            int frames = 0, playing = 0, count = 0;
            double tempo = 0.0;
            long long position = 0;
            words >> frames >> tempo >> playing >> position >> count;
            for (int k = 0; k < count; ++k) {
                std::uint8_t packet[rtasshell::midiPacketBytes] = {};
                std::uint32_t offset = 0;
                unsigned status = 0, data1 = 0, data2 = 0;
                words >> offset >> status >> data1 >> data2;
                std::memcpy(packet, &offset, sizeof offset);
                packet[8] = std::uint8_t(status);
                packet[9] = std::uint8_t(data1);
                packet[10] = std::uint8_t(data2);
                engine.dispatchMidiEvent(rtasshell::midiEventFromPacket(packet, frames));
            }
            engine.setHostTempo(tempo);
            engine.setHostPlaying(playing != 0);
            engine.setHostSamplePosition(static_cast<double>(position));
            for (int c = 0; c < hostChannelCount; ++c) {
                block[std::size_t(c)].assign(std::size_t(frames), 0.0f);
                pointers[std::size_t(c)] = block[std::size_t(c)].data();
            }
            engine.process(nullptr, pointers.data(), frames, 0, hostChannelCount);
            for (std::size_t c = 0; c < outputs.size(); ++c)
                outputs[c].insert(outputs[c].end(), block[c + mainOutputChannels].begin(), block[c + mainOutputChannels].end());
        } else if (!what.empty()) {
            std::cerr << "rtas-engine-render: unknown script line \"" << line << "\"\n";
            return 2;
        }
    }
    std::ofstream out(argv[2], std::ios::binary);
    for (const auto& channel : outputs)
        out.write(reinterpret_cast<const char*>(channel.data()), static_cast<std::streamsize>(channel.size() * sizeof(float)));
    return out ? 0 : 1;
}
