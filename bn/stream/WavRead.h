#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bn {

// The two chunk ids the reader knows; any other chunk before "data" is skipped.
constexpr char fmtStr[] = "fmt ";
constexpr char dataStr[] = "data";

// Sample rates a sample file may have, in Hz. Outside them resampling to a host rate would ask
// for absurd amounts of memory.
constexpr uint32_t minSampleRate = 1000;
constexpr uint32_t maxSampleRate = 1000000;

// The fewest frames a sample file holds: the shortest data with a scrambled part (the first
// ⌊3 × frames / 6⌋ bytes). A data chunk that claims fewer is a damaged header.
constexpr uint32_t minDataFrames = 2;

// Opens a sample file and leaves it positioned at the first byte of its sample data. Only the
// files the plug-in ships are accepted: RIFF/WAVE, PCM, mono, 24 bits, 3-byte frames, a rate
// within minSampleRate..maxSampleRate, with a "fmt " chunk before the "data" chunk, and a data
// chunk of at least minDataFrames frames that the file holds whole (one that claims more bytes
// than follow it is corrupt).
// Loader thread (and tools); one object per open file.
class WavRead {
public:
    // Throws std::runtime_error with
    //   Error : Unable to open file "<path>" for reading.
    //   File "<path>" is corrupt or not a Wav file (also for a folder, FIFO or device, found
    //   out without waiting on it)
    //   File "<path>" uses unsupported encoding.
    // and closes the file when it throws.
    explicit WavRead(const char* path);
    ~WavRead();
    WavRead(const WavRead&) = delete;
    WavRead& operator=(const WavRead&) = delete;

    // Reads up to maxBytes of sample data into `destination`, never past the data chunk or the end
    // of the file; returns the count read and adds it to getBytesRead().
    std::size_t readData(void* destination, std::size_t maxBytes);

    uint16_t getFormatTag() const { return formatTag_; }
    uint16_t getChannelCount() const { return channelCount_; }
    uint32_t getSampleRate() const { return sampleRate_; }
    uint32_t getByteRate() const { return byteRate_; }
    uint16_t getBlockAlign() const { return blockAlign_; }
    uint16_t getBitsPerSample() const { return bitsPerSample_; }
    // The data size as the header declares it.
    uint32_t getDataSize() const { return dataSize_; }
    // The data bytes the file holds: the declared size (a file that holds fewer is refused).
    uint32_t getDataBytesPresent() const { return dataBytesPresent_; }
    uint32_t getBytesRead() const { return bytesRead_; }
    // Offset of the first sample data byte from the start of the file.
    long getDataOffset() const { return dataOffset_; }

private:
    // 0 valid; non-zero when this is not a usable WAV file.
    int readWavHeaders();
    // 0 a chunk was read or skipped, 1 the data chunk was reached, -1 bad chunk id or end of file.
    int readHeaderBlock();
    bool readUint32(uint32_t& value);
    void close() noexcept;

    std::FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
    uint32_t bytesRead_ = 0;
    char riffId_[4] = {};
    uint32_t riffSize_ = 0;
    char waveId_[4] = {};
    char fmtId_[4] = {};
    uint32_t fmtSize_ = 0;
    uint16_t formatTag_ = 0;
    uint16_t channelCount_ = 0;
    uint32_t sampleRate_ = 0;
    uint32_t byteRate_ = 0;
    uint16_t blockAlign_ = 0;
    uint16_t bitsPerSample_ = 0;
    char dataId_[4] = {};
    uint32_t dataSize_ = 0;
    uint32_t dataBytesPresent_ = 0;
    long dataOffset_ = 0;
};

}  // namespace bn
