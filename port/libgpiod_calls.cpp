/*
 * Carries out the GpioCalls interface with libgpiod, turning its -1 and errno into a negative
 * errno result. The order of calls matters: open_chip comes first, then get_line for each offset,
 * which stores the handle that the later calls look up by offset. Requests, values and releases
 * work on a bulk of lines built afresh from those handles each time. Closing the chip ends the use
 * of all handles.
 */
#include "port/libgpiod_calls.h"

#include <gpiod.h>

#include <cerrno>
#include <map>

namespace host {

namespace {

// Open drain has no direction of its own: it is requested as an output, and request_flags adds
// what makes it open drain.
int request_type(LineRequest how)
{
    return how == LineRequest::input ? GPIOD_LINE_REQUEST_DIRECTION_INPUT : GPIOD_LINE_REQUEST_DIRECTION_OUTPUT;
}

int request_flags(LineRequest how, LineBias bias)
{
    int flags = how == LineRequest::open_drain ? GPIOD_LINE_REQUEST_FLAG_OPEN_DRAIN : 0;
    // The bias is added to the drive flag, so an open-drain line with a pull-up carries both bits;
    // as_is adds nothing and leaves the bias alone.
    return bias == LineBias::pull_up ? flags | GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_UP : flags;
}

class Libgpiod final : public GpioCalls {
public:
    ~Libgpiod() override { close_chip(); }

    int open_chip(const std::string& path) override
    {
        chip_ = gpiod_chip_open(path.c_str());
        return chip_ ? 0 : -errno;
    }

    int line_count() override { return chip_ ? static_cast<int>(gpiod_chip_num_lines(chip_)) : 0; }

    int get_line(unsigned offset) override
    {
        // An offset past the chip's last line fails with EINVAL, which the caller tells apart as
        // "no such line".
        gpiod_line* line = gpiod_chip_get_line(chip_, offset);
        if (!line)
            return -errno;
        // The handle belongs to the chip: the map only borrows it and never frees it.
        lines_[offset] = line;
        return 0;
    }

    // Asked again of the kernel: a request may have failed because the line
    // was taken since it was got.
    bool is_used(unsigned offset) override
    {
        // at() throws for an offset that get_line has not stored.
        gpiod_line* line = lines_.at(offset);
        gpiod_line_update(line);
        return gpiod_line_is_used(line);
    }

    std::string consumer(unsigned offset) override
    {
        // Reads the line information libgpiod holds from its last update, so is_used, which
        // refreshes it, comes first. A line without a consumer gives null, made "" here.
        const char* name = gpiod_line_consumer(lines_.at(offset));
        return name ? name : "";
    }

    int request(const std::vector<unsigned>& offsets, LineRequest how, LineBias bias, const std::string& consumer,
                const std::vector<int>& levels) override
    {
        gpiod_line_bulk bulk = bulk_of(offsets);
        gpiod_line_request_config config{consumer.c_str(), request_type(how), request_flags(how, bias)};
        // levels[i] goes with offsets[i]. Outputs take these levels as part of the request itself,
        // so they do not pass through some other level first.
        return gpiod_line_request_bulk(&bulk, &config, levels.data()) < 0 ? -errno : 0;
    }

    int set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values) override
    {
        gpiod_line_bulk bulk = bulk_of(offsets);
        return gpiod_line_set_value_bulk(&bulk, values.data()) < 0 ? -errno : 0;
    }

    int get_values(const std::vector<unsigned>& offsets, std::vector<int>& values) override
    {
        gpiod_line_bulk bulk = bulk_of(offsets);
        // libgpiod writes one int per line through the bare pointer, so the room must be there
        // before the call.
        values.resize(offsets.size());
        return gpiod_line_get_value_bulk(&bulk, values.data()) < 0 ? -errno : 0;
    }

    void release(const std::vector<unsigned>& offsets) override
    {
        gpiod_line_bulk bulk = bulk_of(offsets);
        gpiod_line_release_bulk(&bulk);
    }

    void close_chip() override
    {
        // May be called again, as the destructor does after an explicit close: the null pointer
        // makes the second call do nothing. The handles go with the chip, so the map is emptied
        // too.
        if (chip_)
            gpiod_chip_close(chip_);
        chip_ = nullptr;
        lines_.clear();
    }

private:
    gpiod_line_bulk bulk_of(const std::vector<unsigned>& offsets)
    {
        gpiod_line_bulk bulk;
        gpiod_line_bulk_init(&bulk);
        // The bulk keeps the order of the offsets, which is what ties values[i] to offsets[i] in
        // the calls above.
        for (unsigned offset : offsets)
            gpiod_line_bulk_add(&bulk, lines_.at(offset));
        return bulk;
    }

    gpiod_chip* chip_ = nullptr;
    std::map<unsigned, gpiod_line*> lines_;
};

}  // namespace

std::unique_ptr<GpioCalls> libgpiod_calls() { return std::make_unique<Libgpiod>(); }

}  // namespace host
