// The chip log: one JSON object a line (JSON Lines) for every chip the line
// has tried, appended and synced before the next chip, so that a log read after
// a power cut lists every chip that was handed a serial number.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"

enum class ChipResult { ok, verify_failed, no_chip, wrong_chip, protected_chip, board_fault };

// The word a log line gives a result: "ok", "verify failed", ...
const char* result_word(ChipResult result);

struct FailedCell {
    std::uint32_t address;
    std::uint32_t want;
    std::uint32_t have;
};

struct ChipRecord {
    std::chrono::system_clock::time_point time;
    std::string board;  // the lp_cfg as the job names it
    std::string part;
    std::optional<std::uint32_t> device_id;
    std::optional<std::uint32_t> revision;
    std::optional<std::uint64_t> serial;
    std::uint16_t image_sum = 0;
    std::string image_sha256;
    std::optional<std::uint32_t> config;
    long cells_read = 0;
    long cells_programmed = 0;
    ChipResult result = ChipResult::ok;
    std::vector<FailedCell> failed_cells;
    double board_time_s = 0;
    std::string message;  // "" when ok
};

// The record as one line of JSON, its newline included. The fields come in a
// fixed order: time, board, part, device_id, revision, serial, image_sum,
// image_sha256, config, cells_read, cells_programmed, result, failed_cells,
// board_time_s, message.
std::string chip_log_line(const ChipRecord& record);

// A string as a JSON string, quotes included: quotes, backslashes and control
// characters escaped (the latter as \u00XX), other bytes as they are.
std::string json_string(const std::string& text);

// The log, open for appending. Each line goes in one write(2) on an O_APPEND
// descriptor and is synced before append returns: two processes on one log
// never interleave their lines.
class ChipLog {
public:
    static host::Result<ChipLog> open(const std::string& path);
    // Over a descriptor the caller opened (O_APPEND); the log closes it.
    explicit ChipLog(int fd, std::string path);
    ~ChipLog();
    ChipLog(ChipLog&& other) noexcept;
    ChipLog& operator=(ChipLog&&) = delete;
    ChipLog(const ChipLog&) = delete;
    ChipLog& operator=(const ChipLog&) = delete;

    // A line not written whole, or not synced, is a failure (status 1): the
    // line should stop, since its record of the chips is no longer sure.
    host::Status append(const ChipRecord& record);

private:
    int fd_;
    std::string path_;
};
