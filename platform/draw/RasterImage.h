#pragma once

#include <memory>

namespace platform {
namespace draw {

struct RasterImageData;

// An immutable picture: a copy of a surface's pixels at one moment. Copies share the pixels;
// a default-made image is null and draws nothing. GUI thread only.
class RasterImage {
public:
    RasterImage() = default;
    explicit RasterImage(std::shared_ptr<const RasterImageData> data);

    bool isNull() const { return !data_; }
    int width() const;
    int height() const;

    const RasterImageData* data() const { return data_.get(); }

private:
    std::shared_ptr<const RasterImageData> data_;
};

} // namespace draw
} // namespace platform
