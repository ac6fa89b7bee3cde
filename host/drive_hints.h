// What a drive of the lines says beyond their levels, for a backend that keeps
// a shadow of what its port holds.
#pragma once

namespace host {

struct DriveHints {
    // A sense that was asked for was not made, as the drive makes it moot: the
    // lines it would have read are taken to be at their levels.
    bool sense_unread = false;
    // The outputs may not hold what was last driven (a run cut off between a
    // write and its record): every output is driven again.
    bool rewrite_all = false;
    bool operator==(const DriveHints&) const = default;
};

}  // namespace host
