// The chips a board file's chip_changes puts into the PIC socket, each made
// when the board opens on its image, so that a chip or image that cannot be
// used stops the run before it starts, not in the middle of it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "host/result.h"
#include "sim/board_config.h"
#include "sim/chip.h"
#include "sim/image_file.h"

namespace sim {

class SocketChanges {
public:
    // What the socket holds from `at` on: both null for an empty socket.
    struct Fill {
        BoardTime at = 0;
        std::unique_ptr<ImageFile> image;
        std::unique_ptr<Chip> chip;
    };

    SocketChanges() = default;
    // A chip put in has the board's settings, on its own part and image.
    static host::Result<SocketChanges> prepare(const BoardConfig& config, WireLog* log);

    // A change is due once board time reaches it.
    bool due(BoardTime t) const { return next_ < fills_.size() && fills_[next_].at <= t; }
    BoardTime next_time() const { return fills_[next_].at; }
    // Only when due.
    Fill take() { return std::move(fills_[next_++]); }

private:
    std::vector<Fill> fills_;
    std::size_t next_ = 0;
};

}  // namespace sim
