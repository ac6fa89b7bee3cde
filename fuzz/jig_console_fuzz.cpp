// jig: the bench console reading the input as its standard input, on a simulated
// board. A first line "#chip NAME" picks the chip (passthrough, the default: PIC
// commands and pass-through steps; 24c16: I2C commands; mm2; 16f84); the board
// stays open while inputs keep to one chip, and every input starts from an erased
// chip reset into programming mode.
// The console must return, having read its lines to the end or to "q"; its one
// failure is a wire error (status 2), which closes the connection as it says.
#include <memory>
#include <string>
#include <string_view>

#include "device/chip_table.h"
#include "fuzz/sim_board.h"
#include "fuzz/support.h"
#include "host/backend.h"
#include "jig/console.h"

namespace {

struct Chip {
    const char* name;
    std::size_t image_size;
};

constexpr Chip chips[] = {
    {"passthrough", fuzz::pic16f84_image_size},
    {"24c16", fuzz::c24c16_size},
    {"mm2", 0},
    {"16f84", fuzz::pic16f84_image_size},
};

const Chip& chip_asked(std::string_view input)
{
    constexpr std::string_view directive = "#chip ";
    if (input.starts_with(directive)) {
        std::string_view name = input.substr(directive.size());
        name = name.substr(0, name.find('\n'));
        for (const Chip& chip : chips)
            if (name == chip.name)
                return chip;
    }
    return chips[0];
}

fuzz::SimBoard& board_for(const Chip& chip)
{
    static std::unique_ptr<fuzz::SimBoard> board;
    static const Chip* open = nullptr;
    if (open != &chip) {
        board.reset();
        board = std::make_unique<fuzz::SimBoard>(chip.name, chip.image_size);
        open = &chip;
    }
    return *board;
}

// Standard input reads `bytes` while it lives; standard output goes nowhere.
class Console {
public:
    explicit Console(std::string_view bytes) : in_(stdin), out_(stdout)
    {
        stdin = fuzz::reading(bytes);
        stdout = quiet();
    }
    ~Console()
    {
        std::fclose(stdin);
        stdin = in_;
        stdout = out_;
    }

private:
    static std::FILE* quiet()
    {
        static std::FILE* null = std::fopen("/dev/null", "w");
        return null;
    }
    std::FILE* in_;
    std::FILE* out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input = fuzz::as_text(data, size);
    fuzz::SimBoard& board = board_for(chip_asked(input));
    board.begin_input({});
    board.programmer().verbose() = 1;  // as jig's main sets it

    Console console(input);
    Programmer& prog = board.programmer();
    jig(prog);
    if (prog.failed()) {
        FUZZ_REQUIRE(prog.failure.error().status == 2, "the console stopped with status %d",
                     prog.failure.error().status);
        FUZZ_REQUIRE(!prog.lines.installed(), "a wire error stopped the console but left the connection open");
    }
    return 0;
}
