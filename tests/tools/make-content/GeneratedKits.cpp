/*
 * Writes the generated kits once per test process into a temporary folder and parses their
 * SetupData.xml once, so every test shares the same content. loadHit reads one channel's samples
 * for a given kit, note and velocity as stereo doubles scaled to about ±1. Hit then measures those
 * samples: peak over a span of time, RMS over both channels, and the share of spectral energy in
 * five frequency bands. generatedFolder must be called first, and generatedSetup calls it itself.
 * The folder is removed when the process exits.
 */
#include "GeneratedKits.h"

#include "AudioStreamWav.h"
#include "KitWriter.h"
#include "SetupDataParseXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <memory>

#include <unistd.h>

namespace kittest {

namespace {

struct Folder {
    Folder()
    {
        // The process id keeps parallel test processes from sharing a folder; anything left over
        // from an earlier run is removed before the kits are rewritten.
        path = (std::filesystem::path(testing::TempDir()) / ("rdx-kits-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(path);
        content::writeKits(path);
    }
    ~Folder()
    {
        // Uses the error_code overload, so a failed removal during exit cannot throw from the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// In-place radix-2 FFT; a.size() must be a power of two. It reorders the samples by bit-reversed
// index (for n=8, i=1 gives j=4, so a[1] and a[4] swap), then runs butterflies of width 2, 4, up
// to n.
void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        // The twiddle factor rotates by -2π/len per butterfly step.
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t j = 0; j < len / 2; ++j) {
                const auto u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

const std::string& generatedFolder()
{
    // A function-local static is built on first call, so the kits are written once per process and
    // removed at exit.
    static Folder folder;
    return folder.path;
}

const bn::SetupData& generatedSetup()
{
    static const std::unique_ptr<bn::SetupData> setup = [] {
        auto s = std::make_unique<bn::SetupData>();
        bn::SetupDataParseXml(generatedFolder() + "/data/SetupData.xml", s.get()).parse();
        return s;
    }();
    return *setup;
}

double Hit::peak() const
{
    return peakIn(0, seconds());
}

double Hit::peakIn(double fromSeconds, double toSeconds) const
{
    double peak = 0;
    // Seconds become sample indices at 44100 Hz: 0.5 to 1.0 s reads indices 22050 up to 44099. The
    // start is clamped to 0 and the end to the sample count; an empty span returns 0.
    const auto from = static_cast<std::size_t>(std::max(0.0, fromSeconds) * 44100);
    const auto to = std::min(left.size(), static_cast<std::size_t>(toSeconds * 44100));
    for (std::size_t i = from; i < to; ++i)
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
}

double Hit::rms() const
{
    double sum = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        sum += left[i] * left[i] + right[i] * right[i];
    // Averages over both channels, so the divisor is 2 × frames; an empty hit returns 0 instead of
    // dividing by zero.
    return left.empty() ? 0.0 : std::sqrt(sum / (2.0 * static_cast<double>(left.size())));
}

std::vector<double> Hit::bandShares() const
{
    // Pads to the next power of two for the FFT: 30000 samples give n = 32768, with the tail left
    // as zeros.
    std::size_t n = 1;
    while (n < left.size())
        n <<= 1;
    std::vector<std::complex<double>> spectrum(n);
    for (std::size_t i = 0; i < left.size(); ++i)
        spectrum[i] = left[i] + right[i];
    fft(spectrum);
    const double edges[] = {0, 150, 600, 2500, 7000, 22051};
    std::vector<double> shares(5, 0.0);
    double total = 0;
    // Only bins below n/2 are used, so frequencies run up to just under 22050 Hz. With n = 32768,
    // bin 100 is about 134.6 Hz and falls in the first band.
    for (std::size_t k = 0; k < n / 2; ++k) {
        const double hz = static_cast<double>(k) * 44100.0 / static_cast<double>(n);
        const double energy = std::norm(spectrum[k]);
        total += energy;
        for (int b = 0; b < 5; ++b)
            if (hz >= edges[b] && hz < edges[b + 1])
                shares[b] += energy;
    }
    // Dividing by the total energy makes the five shares sum to 1.
    for (double& s : shares)
        s /= total;
    return shares;
}

Hit loadHit(const std::string& kit, int note, int velocity, bool reverb, const std::string& folder,
            const bn::SetupData& setup)
{
    Hit hit;
    std::vector<boost::shared_ptr<bn::Channel>> channels;
    int velStart = -1;
    // Fills the channels and velEnd for the velocity range that holds `velocity`; velStart is not
    // used.
    setup.getChannels(kit, note, velocity, channels, velStart, hit.velEnd);
    for (const auto& channel : channels) {
        // Takes the first channel whose Reverb-ness matches the request: the "Reverb" channel, or
        // the first dry one.
        if ((channel->name == "Reverb") != reverb)
            continue;
        bn::StreamScratch scratch;
        bn::AudioStreamWav stream(folder + "/samples/" + channel->fileName, 44100.0f, &scratch);
        stream.loadSoundModule();
        const auto frames = static_cast<std::size_t>(stream.getFrames());
        const bn::Int24* data = stream.getSample();
        for (std::size_t i = 0; i < frames; ++i) {
            // Signed 24-bit values are scaled by 8388607 to about ±1. All left frames come first,
            // then all right frames, `frames` apart.
            hit.left.push_back(data[i].toInt() / 8388607.0);
            hit.right.push_back(data[frames + i].toInt() / 8388607.0);
        }
        hit.fileName = channel->fileName;
        return hit;
    }
    // Records a non-fatal test failure and returns an empty Hit when no channel matches.
    ADD_FAILURE() << "kit \"" << kit << "\" note " << note << " velocity " << velocity << " plays no "
                  << (reverb ? "\"Reverb\"" : "dry") << " channel";
    return hit;
}

}  // namespace kittest
