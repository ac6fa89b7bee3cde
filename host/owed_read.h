// A port read that was asked for but put off until its result is needed. It is
// made before any other port access or wait, so that it still sees the lines as
// they were when it was asked for: putting it off changes no result, and a read
// nobody looks at costs nothing (on a USB adapter, a transfer of a millisecond).
#pragma once

namespace host {

using OwedRead = void (*)();
extern OwedRead owed_read;

inline void settle_owed_read()
{
    if (OwedRead read = owed_read) {
        owed_read = nullptr;
        read();
    }
}

}  // namespace host
