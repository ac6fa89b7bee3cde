// The chip's memory: a file mapped into memory, so every store is in the file at
// once and survives any end of the process; or plain memory when the board names
// no image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/result.h"

namespace sim {

class ImageFile {
public:
    using Eraser = std::function<void(std::span<std::uint8_t>)>;

    // Opens `path` (creating it erased when absent or empty); an empty path, or
    // a chip with no memory (size 0), gives memory that starts erased. A file of
    // another size, or one the disk has no room for, is refused (status 1).
    static host::Result<std::unique_ptr<ImageFile>> open(const std::string& path, std::size_t size,
                                                         const Eraser& erase);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    std::span<std::uint8_t> bytes() { return {data_, size_}; }
    // The image was made erased just now (or lives only in memory).
    bool fresh() const { return fresh_; }

private:
    explicit ImageFile(std::size_t size) : size_(size) {}
    host::Status map(const std::string& path, const Eraser& erase);
    host::Result<int> place_erased(int fd, const std::string& path, const Eraser& erase);
    host::Result<int> claim_blocks(int fd, const std::string& path, std::size_t held);

    std::vector<std::uint8_t> memory_;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    bool fresh_ = true;
};

}  // namespace sim
