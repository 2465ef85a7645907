#pragma once
// Fixtures for the loader tests: a data folder with a small kit description and its scrambled
// WAV pairs, a fake audio thread that plays notes and serves the handshake as the render does,
// recorders for the memory events and the alerts, and the consistency check of the loaded state.

#include "Alert.h"
#include "BNEventListener.h"
#include "DataLoad.h"
#include "Int24.h"

#include "TestFiles.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bn::test {

// The sample files of the kits, frames per channel at 44100 Hz; "missing.wav" is named by the
// kit "Broken" but never written.
//   Natural:   36 kick; 38 and 40 the snare (soft layer: snare-soft + snare-room, hard layer:
//              snare-hard); 42 hat
//   Processed: 36 kick; 38 snare-p; 40 the Natural snare; 45 tom
//   Broken:    36 kick; 38 and 39 snare-soft, snare-room, fresh, missing; 40 the Natural snare
//   Orphan:    a kit without a key map
const std::map<std::string, int>& sampleFrames();
constexpr int fileRate = 44100;

// Bytes a loaded stream of the file holds at the file's own rate: 2 channels of 3 bytes.
int64_t bytesOf(const std::string& fileName);

// The first sample values of a file's left channel (the right one holds their negation).
int32_t writtenSample(const std::string& fileName, int frame);

// A data folder in a temporary folder: "data/SetupData.xml" and "samples/", with the data folder
// override set for the life of the object.
class KitFolder {
public:
    KitFolder();
    ~KitFolder();

    std::string root() const { return folder_.path(); }
    std::string xmlPath() const;
    std::string samplePath(const std::string& fileName) const;   // without "-L"/"-R"
    void removeSample(const std::string& fileName) const;

private:
    testfiles::TempFolder folder_;
};

// Records the values of kEventSampleMemory; other events are ignored. It can hold the loader
// thread in the send of such an event, to act while a load stands at a known point.
class MemoryEvents : public biz::brennic::util::BNEventListener {
public:
    void sendEvent(int type, int sub, int value) override;
    void sendEvent(int type, int sub, double value) override;
    std::vector<int64_t> values() const;
    void clear();

    // The next memory event holds the thread that sends it until release(); it is recorded then.
    void holdNext();
    // Waits until an event is held; fails the test after 30 s.
    void waitUntilHeld();
    // Lets a held event go on and cancels holdNext.
    void release();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int64_t> values_;
    bool holdNext_ = false;
    bool held_ = false;
};

// Records every alert (title, text) while it lives; restores the previous handler afterwards.
class AlertRecorder {
public:
    AlertRecorder();
    ~AlertRecorder();
    std::vector<std::pair<std::string, std::string>> alerts() const;
    std::size_t count() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> alerts_;
    platform::AlertHandler previous_;
};

// Stands in for the engine's render on a thread of its own. Each block it may start a note on a
// key the loader does not refuse (reading the key's record and keeping plain pointers into the
// sample data, as voices do), serves the handshake (removing the named keys' voices) and then
// reads a few frames of every voice. ASan and TSan see a voice that outlives its samples.
class FakeAudioThread {
public:
    explicit FakeAudioThread(DataLoad& loader, unsigned seed = 1);
    ~FakeAudioThread();

    void start();
    void stop();
    // Serves only while fewer than `count` handshakes were served in all (no bound at first).
    void setServeBudget(std::size_t count);
    void setPlaying(bool playing);

    // The keys of every handshake served, in order (each handshake's keys rising).
    std::vector<int> served() const;
    // The keys of each handshake served.
    std::vector<std::vector<int>> handshakes() const;
    // Handshakes served.
    std::size_t servedCount() const;

private:
    struct Voice {
        int key;
        const Int24* data;
        uint64_t frames;
        uint64_t position;
    };
    void loop();
    void startNote();
    void mix();

    DataLoad& loader_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<std::size_t> serveBudget_{~std::size_t{0}};
    std::atomic<bool> playing_{true};
    std::atomic<std::size_t> servedCount_{0};
    mutable std::mutex servedMutex_;
    std::vector<std::vector<int>> served_;
    std::vector<Voice> voices_;
    uint32_t random_;
    int64_t sink_ = 0;
};

// Keys 0 .. 199 in order.
std::vector<int> allKeys();
std::vector<int> concat(std::vector<int> a, const std::vector<int>& b);

// Waits until `done` holds; fails the test after 30 s rather than hang.
void waitUntil(const std::function<bool()>& done, const char* what);
// Waits until `serves` handshakes were served in all and the loader is idle again.
void waitForLoad(const FakeAudioThread& audio, const DataLoad& loader, std::size_t serves);

// The loaded state agrees with "active": every channel counted once per place it has in the
// slots of "active", holding a stream exactly while counted; every lookup record answers as the
// lookups on "active" do. Call only while the loader is idle.
void expectConsistent(DataLoad& loader);

// The file names of the channels that hold a stream, with their stream's rate.
std::map<std::string, double> loadedRates(DataLoad& loader);

} // namespace bn::test
