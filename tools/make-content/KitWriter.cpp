/*
 * Renders every velocity layer of every catalogue sound on a pool of threads, writes each rendered
 * version as a pair of 24-bit mono WAV files, then writes the kit description. One job is made per
 * sound and layer, in catalogue order. Workers claim job indices from a shared atomic counter,
 * total each job's files locally and add those totals to the shared summary under a mutex. A
 * failing job's exception is stored at its own index, and after every thread has joined, the first
 * one in job order is rethrown. The description is committed only after every sample job has
 * succeeded.
 */
#include "KitWriter.h"

#include "KitRender.h"
#include "SetupXml.h"

#include "FileCommit.h"
#include "WavWriter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace content {

namespace {

// One unit of work: a sound, pointed to inside the vector that catalogSounds() returns, and a
// layer index below layersOf(sound).count.
struct Job {
    const SoundDef* sound;
    int layer;
};

// Writes one stereo sample as its "-L"/"-R" pair. The scrambling is keyed by the file name,
// which stays the same wherever the folder is installed.
long long writePair(const std::string& samplesDir, const std::string& fileName, const Stereo& sound)
{
    const std::string path = samplesDir + "/" + fileName;
    rdx::writers::writeWav24Mono(path + "-L", toInt24(sound.left), sampleRate, true);
    rdx::writers::writeWav24Mono(path + "-R", toInt24(sound.right), sampleRate, true);
    // The byte count is computed, not read back: a 44-byte header plus 3 bytes per 24-bit sample,
    // for each of the two files. For example, 48000 samples give 2 × (44 + 144000) = 288088 bytes.
    return 2 * (44 + 3 * static_cast<long long>(sound.left.size()));
}

}  // namespace

KitWriteSummary writeKits(const std::string& outDir, int threads)
{
    namespace fs = std::filesystem;
    const std::string samplesDir = outDir + "/samples";
    // The folders are created here, before any thread starts, so no worker has to create a
    // directory while writing.
    fs::create_directories(outDir + "/data");
    std::vector<Job> jobs;
    for (const SoundDef& sound : catalogSounds()) {
        fs::create_directories(samplesDir + "/" + sound.set);
        for (int layer = 0; layer < layersOf(sound).count; ++layer)
            jobs.push_back({&sound, layer});
    }

    KitWriteSummary summary;
    std::mutex summaryMutex;
    std::vector<std::exception_ptr> failures(jobs.size());
    std::atomic<std::size_t> nextJob{0};
    auto worker = [&] {
        // Each claim is an atomic post-increment, so each index goes to exactly one thread, and a
        // thread stops on the first index past the end.
        for (std::size_t i = nextJob++; i < jobs.size(); i = nextJob++) {
            try {
                const Job& job = jobs[i];
                const RenderedLayer rendered = renderLayer(*job.sound, job.layer);
                KitWriteSummary done;
                const std::pair<Version, const Stereo*> versions[] = {{Version::Natural, &rendered.natural},
                                                                       {Version::Processed, &rendered.processed},
                                                                       {Version::Reverb, &rendered.reverb}};
                for (const auto& [version, stereo] : versions) {
                    // A processed-only sound renders no natural version; its empty channel is
                    // skipped, so no file pair is written or counted for it.
                    if (stereo->left.empty())
                        continue;
                    done.bytes += writePair(samplesDir, sampleFileName(*job.sound, version, job.layer), *stereo);
                    done.filePairs += 1;
                    done.sampleSeconds += static_cast<double>(stereo->left.size()) / sampleRate;
                }
                // The lock is held only for the three additions. Rendering and writing run
                // unlocked, and each job adds its totals once.
                std::lock_guard<std::mutex> lock(summaryMutex);
                summary.bytes += done.bytes;
                summary.filePairs += done.filePairs;
                summary.sampleSeconds += done.sampleSeconds;
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    // The calling thread is one of the count threads: it starts count − 1 others and then works
    // itself. hardware_concurrency may report 0, hence the floor of 1.
    const int count = threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (int t = 1; t < count; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
    // Report the first failure in job order, so the message does not depend on the scheduling.
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    const std::string xml = setupDataXml();
    rdx::writers::commitFile(outDir + "/data/SetupData.xml", std::vector<unsigned char>(xml.begin(), xml.end()));
    // The summary's byte total includes the description file.
    summary.bytes += static_cast<long long>(xml.size());
    return summary;
}

}  // namespace content
