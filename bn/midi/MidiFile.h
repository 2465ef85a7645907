#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace bn {

// An open MIDI file. Construction opens it for binary reading and throws the integer 79 when
// that fails or it is not a regular file (a FIFO is refused, not waited on; no object exists
// then); the destructor closes it.
class MidiFile {
public:
    explicit MidiFile(const std::string& name);
    virtual ~MidiFile();
    MidiFile(const MidiFile&) = delete;
    MidiFile& operator=(const MidiFile&) = delete;

    const std::string& getName() const { return name_; }

protected:
    // Bytes between the stream's position and the end of the file.
    uint64_t bytesLeft() const;

    std::FILE* stream_;
    std::string name_;
    uint64_t size_ = 0;
};

}  // namespace bn
