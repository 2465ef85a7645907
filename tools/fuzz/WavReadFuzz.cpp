// Feeds arbitrary bytes to the sample reader as the left file of a sample pair; the right file is
// the same bytes cut short by up to 15 bytes (the input's last byte says how many), and an odd
// input length loads at 48000 Hz so that the resampler runs too. Failures must be the reader's
// std::runtime_error; a load that succeeds must hold exactly its frames. A failed check traps.
#include "AudioStreamWav.h"
#include "FuzzScratch.h"
#include "WavRead.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using fuzzscratch::require;
    const std::string base = fuzzscratch::folder() + "/sample.wav";
    fuzzscratch::writeFile("sample.wav-L", data, size);
    const std::size_t cut = size > 0 ? data[size - 1] % 16 : 0;
    fuzzscratch::writeFile("sample.wav-R", data, size > cut ? size - cut : 0);

    try {
        bn::WavRead wav((base + "-L").c_str());
        require(wav.getDataBytesPresent() <= wav.getDataSize());
        require(wav.getDataBytesPresent() <= size);
    } catch (const std::runtime_error&) {
    }

    static bn::StreamScratch scratch;  // shared across inputs, as one loader pass shares it
    bn::AudioStreamWav stream(base, size % 2 == 0 ? 44100.0f : 48000.0f, &scratch);
    try {
        stream.loadSoundModule();
        require(stream.getChannels() == 2);
        require(stream.getByteCount() == stream.getFrames() * 6);
        // Touch every sample: ASan reports any that lies outside the data.
        int64_t sum = 0;
        for (uint64_t i = 0; i < 2 * stream.getFrames(); ++i)
            sum += stream.getSample()[i].toInt();
        require(sum > INT64_MIN);
    } catch (const std::runtime_error&) {
        require(stream.getFrames() == 0 && stream.getSample() == nullptr);
    }
    return 0;
}
