#pragma once

// Stand-ins for an X server that fails its clients in time: a socket listening under the abstract
// name of a free display :N (where the X connection looks first), which takes connections and
// never answers them; or answers their set-up with a small valid screen and then nothing more,
// reading nothing either; or passes them on to the real display and stops half-way. Runs on a
// thread of its own.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

class SilentDisplay {
public:
    // relay: the connection goes on to the display DISPLAY names when this is made (its set-up
    // made with that display's cookie, as xauth lists it) until the server has sent relayBytes
    // after its set-up answer; then nothing more passes either way. One connection at a time.
    enum class Answer { nothing, setUpOnly, relay };

    explicit SilentDisplay(Answer answer, std::size_t relayBytes = 0);
    // Closes every connection (which ends a client's wait that has no limit of its own) and the
    // listener.
    ~SilentDisplay();
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    bool ok() const { return listener_ >= 0; }
    // ":N", for DISPLAY.
    std::string name() const { return ":" + std::to_string(number_); }
    // Connections whose set-up was answered so far.
    int answered() const { return answered_.load(); }

    // The bytes of the set-up's success answer: one 24-bit TrueColor screen of 1280 x 1024.
    static std::string setUpReply();

private:
    void serve();
    void relay(int client);

    Answer answer_;
    std::size_t relayBytes_;
    std::string realSocket_;   // the real display's socket file
    std::string cookie_;       // its MIT-MAGIC-COOKIE-1, empty for none
    int listener_ = -1;
    int number_ = 0;
    std::atomic<bool> ending_{false};
    std::atomic<int> answered_{0};
    std::vector<int> peers_;   // the serving thread's until it has ended
    std::thread server_;
};

} // namespace x11test
