/*
 * Turns the record of each tried chip into one line of JSON and appends it durably to a log file.
 * The line is built whole in memory, handed to the system in a single write and then synced, so
 * success from append means the record has been passed through to storage. ChipLog owns its
 * descriptor from construction until it is destroyed or moved from.
 */
#include "pickline/chip_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "pickline/folder_sync.h"

namespace {

struct ResultWord {
    ChipResult result;
    const char* word;
};

constexpr ResultWord result_words[] = {
    {ChipResult::ok, "ok"},
    {ChipResult::verify_failed, "verify failed"},
    {ChipResult::no_chip, "no chip"},
    {ChipResult::wrong_chip, "wrong chip"},
    {ChipResult::protected_chip, "protected"},
    {ChipResult::board_fault, "board fault"},
};

// UTC to the whole second, so logs from machines in different time zones compare directly.
std::string iso_time(std::chrono::system_clock::time_point time)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// An absent value becomes a bare null, which keeps "not known" distinct from a real 0.
template <typename T>
std::string number_or_null(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : "null";
}

std::string failed_cells(const std::vector<FailedCell>& cells)
{
    std::string text = "[";
    for (const FailedCell& cell : cells) {
        // A size of 1 means only the bracket is there, so the comma goes before each cell but the
        // first.
        text += text.size() > 1 ? "," : "";
        text += "{\"address\":" + std::to_string(cell.address) + ",\"want\":" + std::to_string(cell.want) +
                ",\"have\":" + std::to_string(cell.have) + "}";
    }
    return text + "]";
}

std::string formatted(const char* format, double value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Zero-padded to four digits: 0x2AB gives "02AB".
std::string hex4(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

}  // namespace

const char* result_word(ChipResult result)
{
    for (const ResultWord& row : result_words)
        if (row.result == result)
            return row.word;
    // Reached only by a value with no row in the table; a new ChipResult needs its row there, or
    // it is logged as a fault.
    return "board fault";
}

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string chip_log_line(const ChipRecord& r)
{
    std::string line = "{\"time\":" + json_string(iso_time(r.time));
    line += ",\"board\":" + json_string(r.board);
    line += ",\"part\":" + json_string(r.part);
    line += ",\"device_id\":" + number_or_null(r.device_id);
    line += ",\"revision\":" + number_or_null(r.revision);
    line += ",\"serial\":" + number_or_null(r.serial);
    // The sum goes in as a quoted hex string, since JSON has no hex numbers; the ids, serial and
    // config are decimal numbers.
    line += ",\"image_sum\":" + json_string(hex4(r.image_sum));
    line += ",\"image_sha256\":" + json_string(r.image_sha256);
    line += ",\"config\":" + number_or_null(r.config);
    line += ",\"cells_read\":" + std::to_string(r.cells_read);
    line += ",\"cells_programmed\":" + std::to_string(r.cells_programmed);
    line += ",\"result\":" + json_string(result_word(r.result));
    line += ",\"failed_cells\":" + failed_cells(r.failed_cells);
    line += ",\"board_time_s\":" + formatted("%.3f", r.board_time_s);
    line += ",\"message\":" + json_string(r.message);
    return line + "}\n";
}

host::Result<ChipLog> ChipLog::open(const std::string& path)
{
    // O_APPEND makes each write land at the current end of the file, even when another process has
    // extended it since.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return host::Failure{1, "cannot open the chip log " + path + ": " + std::strerror(errno)};
    // Wrapped at once, so the destructor closes the descriptor if the folder sync fails.
    ChipLog log(fd, path);
    // A log just made keeps its name through a power cut.
    if (host::Status synced = sync_folder_of(path); !synced)
        return synced.error();
    return log;
}

ChipLog::ChipLog(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

ChipLog::~ChipLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left at -1, which its destructor skips; otherwise the descriptor would be closed
// under the new owner.
ChipLog::ChipLog(ChipLog&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

host::Status ChipLog::append(const ChipRecord& record)
{
    const std::string line = chip_log_line(record);
    ssize_t wrote = ::write(fd_, line.data(), line.size());
    if (wrote < 0)
        return host::Failure{1, "cannot append to the chip log " + path_ + ": " + std::strerror(errno)};
    // A short write is reported, not continued: a second write could land after another process's
    // line. The part already written stays in the file.
    if (static_cast<std::size_t>(wrote) != line.size())
        return host::Failure{1, "the chip log " + path_ + " took " + std::to_string(wrote) + " of the line's " +
                                    std::to_string(line.size()) + " bytes (is its disk full?)"};
    // write may leave the data in the system's cache, where a power cut would lose it; fsync waits
    // until it has been handed to the disk.
    if (::fsync(fd_) != 0)
        return host::Failure{1, "cannot sync the chip log " + path_ + ": " + std::strerror(errno)};
    return {};
}
