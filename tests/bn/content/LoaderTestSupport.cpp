/*
 * Builds the fixtures the loader tests share. KitFolder writes a kit description and, for each
 * file in sampleFrames(), a left and a right 24-bit mono WAV filled from writtenSample, then
 * points the main path at the folder until it is destroyed. FakeAudioThread runs a loop on its own
 * thread: it starts random notes through the loader's refusals and key lookup, hands the loader's
 * handshake a callback that drops the named keys' voices, and reads frames of the voices left.
 * MemoryEvents and AlertRecorder collect what the loader reports; they use mutexes because reports
 * can come from another thread. expectConsistent and loadedRates inspect the loaded state.
 */
#include "LoaderTestSupport.h"

#include "AudioStreamInt24.h"
#include "ContentConfig.h"
#include "MainPath.h"
#include "WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>

namespace bn::test {

namespace {

// Each Filename is a base name; KitFolder writes it on disk as two files with "-L" and "-R"
// appended. The kick part is in every kit, and key 40 of the Processed and Broken maps plays the
// Natural snare part SnareN. Layer BrokenL combines a sample shared with Natural, an extra one and
// the unwritten missing.wav, so one load can keep, add and fail files. Group Two splits velocity
// at 63/64.
const char* const description = R"(<?xml version="1.0" encoding="UTF-8"?>
<SetupData>
  <VelocityGroup><Name>Full</Name><Velocity><start>1</start><end>127</end></Velocity></VelocityGroup>
  <VelocityGroup>
    <Name>Two</Name>
    <Velocity><start>1</start><end>63</end></Velocity>
    <Velocity><start>64</start><end>127</end></Velocity>
  </VelocityGroup>
  <Sample><Name>Kick</Name><Channel><Name>Dry</Name><Filename>kick.wav</Filename></Channel></Sample>
  <Sample>
    <Name>SnareSoft</Name>
    <Channel><Name>Dry</Name><Filename>snare-soft.wav</Filename></Channel>
    <Channel><Name>Reverb</Name><Filename>snare-room.wav</Filename></Channel>
  </Sample>
  <Sample><Name>SnareHard</Name><Channel><Name>Dry</Name><Filename>snare-hard.wav</Filename></Channel></Sample>
  <Sample><Name>SnareP</Name><Channel><Name>Dry</Name><Filename>snare-p.wav</Filename></Channel></Sample>
  <Sample><Name>Hat</Name><Channel><Name>Dry</Name><Filename>hat.wav</Filename></Channel></Sample>
  <Sample><Name>Tom</Name><Channel><Name>Dry</Name><Filename>tom.wav</Filename></Channel></Sample>
  <Sample><Name>Fresh</Name><Channel><Name>Dry</Name><Filename>fresh.wav</Filename></Channel></Sample>
  <Sample><Name>Gone</Name><Channel><Name>Dry</Name><Filename>missing.wav</Filename></Channel></Sample>
  <Layer><Name>KickL</Name><Sample>Kick</Sample></Layer>
  <Layer><Name>SnareSoftL</Name><Sample>SnareSoft</Sample></Layer>
  <Layer><Name>SnareHardL</Name><Sample>SnareHard</Sample></Layer>
  <Layer><Name>SnarePL</Name><Sample>SnareP</Sample></Layer>
  <Layer><Name>HatL</Name><Sample>Hat</Sample></Layer>
  <Layer><Name>TomL</Name><Sample>Tom</Sample></Layer>
  <Layer><Name>BrokenL</Name><Sample>SnareSoft</Sample><Sample>Fresh</Sample><Sample>Gone</Sample></Layer>
  <Part><Name>KickP</Name><Showname>Kick</Showname><VelocityGroup>Full</VelocityGroup><Layer>KickL</Layer></Part>
  <Part>
    <Name>SnareN</Name><Showname>Snare</Showname><VelocityGroup>Two</VelocityGroup>
    <Layer>SnareSoftL</Layer><Layer>SnareHardL</Layer>
  </Part>
  <Part><Name>SnarePP</Name><Showname>Snare</Showname><VelocityGroup>Full</VelocityGroup><Layer>SnarePL</Layer></Part>
  <Part><Name>HatP</Name><Showname>HiHat</Showname><VelocityGroup>Full</VelocityGroup><Layer>HatL</Layer></Part>
  <Part><Name>TomP</Name><Showname>Tom</Showname><VelocityGroup>Full</VelocityGroup><Layer>TomL</Layer></Part>
  <Part><Name>BrokenP</Name><Showname>Snare</Showname><VelocityGroup>Full</VelocityGroup><Layer>BrokenL</Layer></Part>
  <Instrument><Name>Kick</Name><Showname>Kick</Showname><Type>1</Type><Part>KickP</Part></Instrument>
  <Instrument><Name>SnareN</Name><Showname>Snare</Showname><Type>2</Type><Part>SnareN</Part></Instrument>
  <Instrument><Name>SnareP</Name><Showname>Snare</Showname><Type>2</Type><Part>SnarePP</Part></Instrument>
  <Instrument><Name>Tom</Name><Showname>Tom</Showname><Type>3</Type><Part>TomP</Part></Instrument>
  <Instrument><Name>Hat</Name><Showname>HiHat</Showname><Type>4</Type><Part>HatP</Part></Instrument>
  <Instrument><Name>Broken</Name><Showname>Snare</Showname><Type>2</Type><Part>BrokenP</Part></Instrument>
  <Kit><Name>Natural</Name><Instrument>Kick</Instrument><Instrument>SnareN</Instrument><Instrument>Hat</Instrument></Kit>
  <Kit><Name>Processed</Name><Instrument>Kick</Instrument><Instrument>SnareP</Instrument><Instrument>Tom</Instrument></Kit>
  <Kit><Name>Broken</Name><Instrument>Kick</Instrument><Instrument>Broken</Instrument></Kit>
  <Kit><Name>Orphan</Name><Instrument>Kick</Instrument></Kit>
  <Map>
    <Name>Natural</Name>
    <Key><Number>36</Number><Part><Name>KickP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>38</Number><Part><Name>SnareN</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>40</Number><Part><Name>SnareN</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>42</Number><Part><Name>HatP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
  </Map>
  <Map>
    <Name>Processed</Name>
    <Key><Number>36</Number><Part><Name>KickP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>38</Number><Part><Name>SnarePP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>40</Number><Part><Name>SnareN</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>45</Number><Part><Name>TomP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
  </Map>
  <Map>
    <Name>Broken</Name>
    <Key><Number>36</Number><Part><Name>KickP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>38</Number><Part><Name>BrokenP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>39</Number><Part><Name>BrokenP</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
    <Key><Number>40</Number><Part><Name>SnareN</Name><VelStart>1</VelStart><VelEnd>127</VelEnd></Part></Key>
  </Map>
</SetupData>
)";

// Key 60 is in no map, 42 only in Natural and 45 only in Processed, so some notes find no channels
// whichever kit is loaded; 39 is never played.
const std::vector<int> playedKeys = {36, 38, 40, 42, 45, 60};

} // namespace

const std::map<std::string, int>& sampleFrames()
{
    // Built once, on the first call; "missing.wav" has no entry, so KitFolder writes no file for
    // it.
    static const std::map<std::string, int> frames = {
        {"kick.wav", 1000}, {"snare-soft.wav", 1200}, {"snare-room.wav", 700}, {"snare-hard.wav", 1100},
        {"snare-p.wav", 900}, {"hat.wav", 500},        {"tom.wav", 800},        {"fresh.wav", 600},
    };
    return frames;
}

int64_t bytesOf(const std::string& fileName)
{
    // Six bytes per frame, e.g. kick.wav: 6 × 1000 = 6000. at() throws std::out_of_range for a
    // name without an entry, such as missing.wav.
    return int64_t{6} * sampleFrames().at(fileName);
}

int32_t writtenSample(const std::string& fileName, int frame)
{
    // The salt depends on the name's length and first character, and fileName must not be empty
    // since front() is read. Example, hat.wav: 7 × 104729 + 'h' (104) × 7 = 733831.
    const int32_t salt = static_cast<int32_t>(fileName.size()) * 104729 + fileName.front() * 7;
    // For frame 0 of hat.wav: 733831 % 4000000 − 2000000 = −1266169. For the frame counts used,
    // the sum stays positive and well inside int32, so results lie in −2000000 .. 1999999, within
    // the 24-bit range, and each frame step adds 7919 before the modulo.
    return (frame * 7919 + salt) % 4000000 - 2000000;
}

KitFolder::KitFolder()
{
    // Both subfolders must exist before anything is written into them; folder_ is already built
    // here because it is a member.
    std::filesystem::create_directories(folder_.file("data"));
    std::filesystem::create_directories(folder_.file("samples"));
    testfiles::writeText(xmlPath(), description);
    // The map iterates in file-name order; each file gets the frame count of its entry for both
    // channels.
    for (const auto& file : sampleFrames()) {
        std::vector<int32_t> left(static_cast<std::size_t>(file.second));
        std::vector<int32_t> right(left.size());
        for (int n = 0; n < file.second; ++n) {
            left[static_cast<std::size_t>(n)] = writtenSample(file.first, n);
            // The right channel is the exact negation, so the two channel files differ and each
            // frame's pair sums to zero.
            right[static_cast<std::size_t>(n)] = -left[static_cast<std::size_t>(n)];
        }
        rdx::writers::writeWav24Mono(samplePath(file.first) + "-L", left, fileRate, true);
        rdx::writers::writeWav24Mono(samplePath(file.first) + "-R", right, fileRate, true);
    }
    // Set last, after every file exists, so anything reading through the main path sees the
    // complete folder; the destructor clears it with an empty path.
    overrideMainPath(folder_.path());
}

KitFolder::~KitFolder()
{
    overrideMainPath("");
}

std::string KitFolder::xmlPath() const
{
    return folder_.file("data/SetupData.xml");
}

std::string KitFolder::samplePath(const std::string& fileName) const
{
    return folder_.file("samples/" + fileName);
}

// std::filesystem::remove returns false rather than throwing when a file is absent, so removing a
// sample twice, or one never written, does nothing.
void KitFolder::removeSample(const std::string& fileName) const
{
    std::filesystem::remove(samplePath(fileName) + "-L");
    std::filesystem::remove(samplePath(fileName) + "-R");
}

void MemoryEvents::sendEvent(int type, int sub, int value)
{
    // Other event types return before the lock is taken, so they neither record a value nor take a
    // pending hold.
    if (type != biz::brennic::util::kEventSampleMemory)
        return;
    // A sub other than 0 fails the test, but the value is still recorded because EXPECT_EQ does
    // not return.
    EXPECT_EQ(sub, 0);
    std::unique_lock<std::mutex> lock(mutex_);
    // Hold: the pending holdNext_ becomes held_, waitUntilHeld is woken, and this sending thread
    // blocks until release() clears held_. wait() unlocks the mutex while blocked, so values(),
    // clear() and release() work from the test thread meanwhile. The value is appended only after
    // release, so values() does not show a held event.
    if (holdNext_) {
        holdNext_ = false;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
    }
    values_.push_back(value);
}

void MemoryEvents::sendEvent(int, int, double)
{
}

// Returns a copy taken under the lock, so the caller can read it while the loader keeps sending.
std::vector<int64_t> MemoryEvents::values() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

void MemoryEvents::clear()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
}

void MemoryEvents::holdNext()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    holdNext_ = true;
}

// The predicate returns at once if an event is already held and ignores spurious wake-ups; on
// time-out it records a failure and returns rather than hang.
void MemoryEvents::waitUntilHeld()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(30), [this] { return held_; }))
        ADD_FAILURE() << "gave up waiting for a memory event to hold";
}

// Clearing holdNext_ as well drops a hold no event has taken yet, so the next event passes
// straight through.
void MemoryEvents::release()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    holdNext_ = false;
    held_ = false;
    changed_.notify_all();
}

AlertRecorder::AlertRecorder()
{
    // The handler captures this and is installed for the recorder's lifetime; the destructor puts
    // back the handler returned here. Alerts can come from another thread, hence the lock around
    // alerts_.
    previous_ = platform::setAlertHandler([this](const std::string& title, const std::string& text) {
        const std::lock_guard<std::mutex> lock(mutex_);
        alerts_.emplace_back(title, text);
    });
}

AlertRecorder::~AlertRecorder()
{
    platform::setAlertHandler(previous_);
}

std::vector<std::pair<std::string, std::string>> AlertRecorder::alerts() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return alerts_;
}

std::size_t AlertRecorder::count() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return alerts_.size();
}

FakeAudioThread::FakeAudioThread(DataLoad& loader, unsigned seed)
    : loader_(loader), random_(seed * 2654435761u + 1)
{
    // Caps the voices at the reserved capacity (at least 64), because startNote skips a channel
    // once size equals capacity, so push_back never reallocates.
    voices_.reserve(64);
}

FakeAudioThread::~FakeAudioThread()
{
    stop();
}

void FakeAudioThread::start()
{
    // Set before the thread starts, so the loop's first test of running_ sees true.
    running_ = true;
    thread_ = std::thread([this] { loop(); });
}

void FakeAudioThread::stop()
{
    // joinable() is false after a join or if start() was never called, so a second stop (such as
    // the destructor's) only clears running_.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void FakeAudioThread::setServeBudget(std::size_t count)
{
    // The loop reads this each pass; a budget at or below servedCount() stops serving at once, and
    // the handshakes already served are kept.
    serveBudget_ = count;
}

void FakeAudioThread::setPlaying(bool playing)
{
    playing_ = playing;
}

// Flattens the handshakes in the order they were served, e.g. {{38, 40}, {36}} gives {38, 40, 36}.
std::vector<int> FakeAudioThread::served() const
{
    const std::lock_guard<std::mutex> lock(servedMutex_);
    std::vector<int> keys;
    for (const auto& handshake : served_)
        keys.insert(keys.end(), handshake.begin(), handshake.end());
    return keys;
}

std::vector<std::vector<int>> FakeAudioThread::handshakes() const
{
    const std::lock_guard<std::mutex> lock(servedMutex_);
    return served_;
}

std::size_t FakeAudioThread::servedCount() const
{
    return servedCount_.load();
}

// Each pass is one render block: maybe start a note, serve a handshake while the budget allows,
// then mix. Serving comes before mixing, so voices on keys a handshake names are gone before their
// frames would be read again.
void FakeAudioThread::loop()
{
    while (running_) {
        if (playing_)
            startNote();
        if (servedCount_.load() < serveBudget_.load()) {
            // The callback runs on this thread inside serveHandshake. It erases every voice on a
            // named key before recording the handshake, and it bumps servedCount_ only after
            // served_ grows, under the same lock, so a test that sees the count reach n finds n
            // entries in handshakes().
            loader_.serveHandshake([this](const KeySet& keys) {
                voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                             [&keys](const Voice& voice) { return keys.contains(voice.key); }),
                              voices_.end());
                std::vector<int> named;
                keys.forEach([&named](int key) { named.push_back(key); });
                const std::lock_guard<std::mutex> lock(servedMutex_);
                served_.push_back(named);
                servedCount_.fetch_add(1);
            });
        }
        mix();
        std::this_thread::yield();
    }
}

void FakeAudioThread::startNote()
{
    // One linear congruential step in 32-bit unsigned arithmetic, wrapping mod 2^32. The key takes
    // bits from 8 up and the velocity from 16 up, giving 1 .. 127.
    random_ = random_ * 1664525u + 1013904223u;
    const int key = playedKeys[(random_ >> 8) % playedKeys.size()];
    const int velocity = static_cast<int>((random_ >> 16) % 127) + 1;
    if (loader_.refusals().refuses(key))
        return;   // noteOn refuses the keys being swapped
    // One voice for each channel the key's record gives at this velocity. A stream that is not an
    // AudioStreamInt24, has no sample pointer or has no frames is skipped, and so is any channel
    // once the voices are at capacity.
    for (const auto& channel : loader_.keyLookup()[key].channels(velocity)) {
        const auto* stream = dynamic_cast<const AudioStreamInt24*>(channel->stream.get());
        if (!stream || !stream->getSample() || stream->getFrames() == 0 || voices_.size() == voices_.capacity())
            continue;
        // The voice keeps a raw pointer into the stream's samples, not the stream itself, so it
        // relies on those samples staying alive until a handshake names its key.
        voices_.push_back(Voice{key, stream->getSample(), stream->getFrames(), 0});
    }
}

void FakeAudioThread::mix()
{
    for (auto& voice : voices_) {
        // At most 16 frames per voice per block. All left frames come first and then all right
        // ones, so the right frame at position p is at frames + p. Summing into sink_ gives every
        // read a use.
        for (int n = 0; n < 16 && voice.position < voice.frames; ++n, ++voice.position)
            sink_ += voice.data[voice.position].toInt() + voice.data[voice.frames + voice.position].toInt();
    }
    // Voices that have reached their last frame are dropped after the pass.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& voice) { return voice.position >= voice.frames; }),
                  voices_.end());
}

std::vector<int> allKeys()
{
    // keySlotCount entries, 0 .. keySlotCount − 1.
    std::vector<int> keys(keySlotCount);
    std::iota(keys.begin(), keys.end(), 0);
    return keys;
}

// a is taken by value, so the caller's vector is not changed; the grown copy is returned.
std::vector<int> concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void waitUntil(const std::function<bool()>& done, const char* what)
{
    // Polls every 200 µs against a 30 s deadline on the steady clock; on time-out it records a
    // failure and returns, so the test goes on to its own checks instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "gave up waiting: " << what;
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void waitForLoad(const FakeAudioThread& audio, const DataLoad& loader, std::size_t serves)
{
    // The wait accepts a count at or above serves, but the check below requires exactly serves, so
    // an extra handshake still fails; loadingKey must also be back at −1.
    waitUntil([&] { return audio.servedCount() >= serves && !loader.isLoading(); }, "the load to end");
    EXPECT_EQ(loader.loadingKey().load(), -1);
    EXPECT_EQ(audio.servedCount(), serves);
}

void expectConsistent(DataLoad& loader)
{
    SetupDataLocal& sdl = *loader.getSdlRef();
    // How many times each channel object appears across all slots of "active", counted by address.
    std::map<const Channel*, int> places;
    for (int key = 0; key < keySlotCount; ++key) {
        std::vector<boost::shared_ptr<Channel>> channels;
        sdl.getChannels("active", key, channels);
        for (const auto& channel : channels)
            ++places[channel.get()];

        std::vector<int> types;
        sdl.getType("active", key, types);
        const KeyLookup& record = loader.keyLookup()[key];
        EXPECT_EQ(record.types(), types) << "key " << key;
        // 1 and 127 are the extremes, and 63 and 64 are the two sides of group Two's split, so
        // both layers of SnareN are checked.
        for (const int velocity : {1, 63, 64, 127}) {
            std::vector<boost::shared_ptr<Channel>> expected;
            int velStart = 0;
            int velEnd = 0;
            sdl.getChannels("active", key, velocity, expected, velStart, velEnd);
            // The record's range is copied into a vector so it can be compared with the lookup's
            // result element by element, in order.
            const KeyChannels got = record.channels(velocity);
            EXPECT_EQ(std::vector<boost::shared_ptr<Channel>>(got.begin(), got.end()), expected)
                << "key " << key << ", velocity " << velocity;
        }
    }
    // Every channel of the kit is checked, including ones no slot names: those need use count 0
    // and no stream. places.count keeps operator[] from adding entries while reading.
    for (const auto& entry : sdl.kitData->channels) {
        const Channel& channel = *entry.second;
        const int expected = places.count(&channel) ? places[&channel] : 0;
        EXPECT_EQ(channel.useCount.getCount(), expected) << channel.fileName;
        EXPECT_EQ(static_cast<bool>(channel.stream), expected > 0) << channel.fileName;
    }
}

std::map<std::string, double> loadedRates(DataLoad& loader)
{
    std::map<std::string, double> rates;
    for (const auto& entry : loader.getSdlRef()->kitData->channels) {
        // Only channels whose stream is an AudioStreamInt24 are listed, keyed by the channel map's
        // key.
        if (const auto* stream = dynamic_cast<const AudioStreamInt24*>(entry.second->stream.get()))
            rates[entry.first] = stream->getRate();
    }
    return rates;
}

} // namespace bn::test
