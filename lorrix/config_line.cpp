#include "lorrix/config_line.h"

#include <cstdio>

#include "device/config_settings.h"
#include "device/pic_driver.h"
#include "host/progress.h"

namespace {

// The fields the row cannot name, shown as numbers, and why.
std::string refused_fields(const ConfigWordFields& word)
{
    std::string names;
    const char* refusal = nullptr;
    for (const ConfigField& f : word.fields)
        if (f.refusal) {
            names += (names.empty() ? "" : ", ") + std::string(f.name);
            refusal = f.refusal;
        }
    return refusal ? " (" + names + " as numbers: " + refusal + ")" : "";
}

}  // namespace

std::string config_line(const chip_info& row, int word, std::uint16_t value)
{
    const ConfigWordFields* fields = config_fields(row, word);
    if (!fields)
        return "";
    char head[24];
    std::snprintf(head, sizeof head, "%s 0x%04X: ", fields->name, value);
    return head + describe_fields(*fields, value) + refused_fields(*fields) + "\n";
}

void note_config_fields(Programmer& prog, std::uint16_t config1)
{
    if (!prog.verbose() || prog.failed())
        return;
    std::string text = config_line(*prog.chip_p, 1, config1);
    if (config_fields(*prog.chip_p, 2)) {
        const std::uint16_t config2 = read_config2(prog);
        if (prog.failed())
            return;
        text += config_line(*prog.chip_p, 2, config2);
    }
    host::progress_pause();
    std::fputs(text.c_str(), stderr);
}
