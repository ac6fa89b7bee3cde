/*
 * Turns the parsed lines of a pictools file into cells of the job's image. The lines are replayed
 * in file order through a small state machine, because a line of words carries no address: it goes
 * where the earlier lines left off. The file is parsed whole before the first cell is placed, so a
 * refused file leaves the image as it was.
 */
#include "pickline/pictools_cells.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cobrin/pictools_file.h"
#include "device/config_layout.h"

namespace {

// Where the lines so far have put the next D line's words, and the
// configuration word their fuse lines build (its other bits erased).
struct Walk {
    const chip_info& chip;
    JobImage& image;
    std::uint32_t code_addr = 0;
    std::uint32_t data_addr = 0;
    bool data_section = false;
    std::uint16_t fuses = 0x3FFF;

    void set_fuses(const PicToolsLine& line, std::uint16_t bits, bool on)
    {
        // Clears the given bits, then sets them again if `on`: from 0x3FFF, bit 0x10 off gives
        // 0x3FEF. The cell is rewritten at each call, so it ends with the combined value and the
        // number of the last line that changed it.
        fuses = static_cast<std::uint16_t>((fuses & ~bits) | (on ? bits : 0));
        image.cells[chip.pic.config_address] = {fuses, line.number};
    }

    void words(const PicToolsLine& line)
    {
        // The address moves on with each word and is kept between lines, so a second D line
        // continues the first. In the data section the low byte alone is stored.
        for (std::uint16_t w : line.words) {
            if (data_section)
                image.cells[chip.pic.data_address + data_addr++] = {static_cast<std::uint16_t>(w & 0xFF), line.number};
            else
                image.cells[code_addr++] = {w, line.number};
        }
    }

    void run(const PicToolsLine& line)
    {
        switch (line.kind) {
        case 'I':
            // Reads words[0] to words[3], so the line must carry at least four words.
            for (std::uint32_t i = 0; i < 4; ++i)
                image.cells[chip.pic.id_address + i] = {line.words[i], line.number};
            break;
        case 'A':
            // Selects program memory for the D lines that follow; the data address keeps its place
            // until a B line sets it.
            code_addr = static_cast<std::uint32_t>(line.value);
            data_section = false;
            break;
        case 'B':
            data_addr = static_cast<std::uint32_t>(line.value);
            data_section = true;
            break;
        case 'D': words(line); break;
        case 'P': set_fuses(line, 0x10, line.value != 0); break;
        case 'U': set_fuses(line, 0x08, line.value != 0); break;
        case 'W': set_fuses(line, 0x04, line.value != 0); break;
        case 'C':
            // Both low bits are cleared first because set_fuses touches just the bits it is given.
            // Value 1 takes 0x3FFF to 0x3FFC and then 0x3FFD; without the clearing it would stay
            // 0x3FFF.
            fuses = static_cast<std::uint16_t>(fuses & ~3);
            set_fuses(line, static_cast<std::uint16_t>(line.value & 3), true);
            break;
        default: break;
        }
    }
};

}  // namespace

host::Status read_pictools_cells(const std::string& bytes, const chip_info& chip, JobImage& image)
{
    if (!pictools_can_express(chip))
        return host::Failure{1, image.name + ": a pictools image is for the '84s (T84), not the " + part_name(chip) +
                                    "; give the image as Intel hex (format = hex8)"};
    // fmemopen takes a non-const pointer, but mode "r" does not write through it. The stream reads
    // `bytes` in place, so the string must outlive it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"),
                                                      std::fclose);
    if (!f)
        return host::Failure{2, image.name + ": cannot be read: " + std::strerror(errno)};
    host::Result<std::vector<PicToolsLine>> lines = read_pictools_file(chip, f.get(), image.name);
    if (!lines)
        return lines.error();
    Walk walk{chip, image};
    for (const PicToolsLine& line : *lines)
        walk.run(line);
    return {};
}
