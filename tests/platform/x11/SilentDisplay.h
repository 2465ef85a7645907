#pragma once

// Stand-ins for an X server that fails its clients in time: a socket listening under the abstract
// name of a free display :N (where the X connection looks first), which takes connections and
// never answers them; or answers their set-up with a small valid screen and then nothing more,
// reading nothing either; or passes them on to the real display, shaped: as they come, at a
// crawl, a byte now and then, or not at all from some point on. Runs on a thread of its own.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

class SilentDisplay {
public:
    // relay: the connection goes on to the display DISPLAY names when this is made (its set-up
    // made with that display's cookie, as xauth lists it), shaped by the relay's stages. One
    // connection at a time.
    enum class Answer { nothing, setUpOnly, relay };

    // How bytes pass: at most `bytes` each way every `every`; as they come when `every` is 0;
    // none at all when `bytes` is 0.
    struct Pace {
        std::size_t bytes;
        std::chrono::milliseconds every;
    };
    static constexpr Pace asTheyCome{std::numeric_limits<std::size_t>::max(), std::chrono::milliseconds(0)};
    // A stage of the relay lasts until the server has sent `until` bytes after its set-up answer;
    // the set-up answer itself passes at the pace of the first stage that has not ended (a stage
    // until 0 ends at once). Past the last stage nothing passes.
    struct Stage {
        std::size_t until;
        Pace pace;
    };
    static constexpr std::size_t forEver = std::numeric_limits<std::size_t>::max();

    // The server's first `bytes` after its set-up answer pass as they come, then nothing more
    // either way: a server that stops half-way.
    static std::vector<Stage> stopAfter(std::size_t bytes) { return {{bytes, asTheyCome}}; }

    explicit SilentDisplay(Answer answer, std::vector<Stage> stages = {});
    // Closes every connection (which ends a client's wait that has no limit of its own) and the
    // listener.
    ~SilentDisplay();
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    bool ok() const { return listener_ >= 0; }
    // ":N", for DISPLAY.
    std::string name() const { return ":" + std::to_string(number_); }
    // Connections whose set-up was answered so far (for a relay: whose set-up the real server
    // answered).
    int answered() const { return answered_.load(); }
    // The bytes the server has sent after its set-up answer that the relay passed on so far.
    std::size_t passed() const { return passed_.load(); }

    // The bytes of the set-up's success answer: one 24-bit TrueColor screen of 1280 x 1024.
    static std::string setUpReply();

private:
    void serve();
    void relay(int client);

    Answer answer_;
    std::vector<Stage> stages_;
    std::string realSocket_;   // the real display's socket file
    std::string cookie_;       // its MIT-MAGIC-COOKIE-1, empty for none
    int listener_ = -1;
    int number_ = 0;
    std::atomic<bool> ending_{false};
    std::atomic<int> answered_{0};
    std::atomic<std::size_t> passed_{0};
    std::vector<int> peers_;   // the serving thread's until it has ended
    std::thread server_;
};

} // namespace x11test
