/*
 * Renders a configuration word as four newline-ended lines, P, U, W and C, each giving the raw
 * bits and a comment on their effect. What the P and U bits mean depends on the mask and the
 * layout passed in, so helpers choose those texts; the watchdog and oscillator are decoded in
 * place.
 */
#include "lorrix/fuse_lines.h"

#include <cstdio>

namespace {

// Indexed by bits 1:0 of the word, so the order is the encoding.
const char* const xtal_names[4] = {"LP oscillator", "XT Oscillator", "HS Oscillator", "RC Oscillator"};

constexpr std::uint16_t bit_protect = 0x10;
constexpr std::uint16_t bit_power_up = 0x08;
constexpr std::uint16_t bit_watchdog = 0x04;

// What bit 3 at 1 and at 0 means. A 16F84's bit is /PWRTE: 0 turns the timer on.
struct PowerUpText {
    ConfigLayout layout;
    const char* set;
    const char* clear;
};

constexpr PowerUpText power_up_texts[] = {
    {ConfigLayout::either_16x84, "U1 # Power-Up Timer enabled on a 16C84, disabled on a 16F84",
     "U0 # Power-Up Timer disabled on a 16C84, enabled on a 16F84"},
    {ConfigLayout::pic16c84, "U1 # Power-Up Timer Enabled", "U0 # Power-Up Timer disabled"},
    {ConfigLayout::pic16f84, "U1 # Power-Up Timer disabled (bit 3 is /PWRTE)",
     "U0 # Power-Up Timer enabled (bit 3 is /PWRTE)"},
};

const char* power_up_line(ConfigLayout layout, std::uint16_t fuses)
{
    for (const PowerUpText& t : power_up_texts)
        if (t.layout == layout)
            return (fuses & bit_power_up) ? t.set : t.clear;
    return "";
}

// P carries bit 4; a 16F84 is protected unless all of bits 13:4 are 1.
const char* protect_line(std::uint16_t fuses, std::uint16_t cp_bits)
{
    // With a mask of 0x3FF0, fuses 0x1FF1 keep 0x1FF0: bit 13 is 0, so the part is protected
    // although bit 4 still prints as P1.
    const bool protect = (fuses & cp_bits) != cp_bits;
    if (!(fuses & bit_protect))
        return "P0 # Code protection on";
    return protect ? "P1 # Code protection on: bits 13:5 are not all 1 (P gives bit 4 alone)"
                   : "P1 # Code protection off";
}

}  // namespace

std::string pictools_fuse_lines(ConfigLayout layout, std::uint16_t fuses, std::uint16_t cp_bits)
{
    char text[400];
    // Fuses 0x3FF9 with a mask of 0x3FF0 print P1, U1, W0 and "C1 0 # XT Oscillator".
    std::snprintf(text, sizeof text, "%s\n%s\n%s\nC%d 0 # %s\n", protect_line(fuses, cp_bits),
                  power_up_line(layout, fuses),
                  (fuses & bit_watchdog) ? "W1 # Watchdog Enabled" : "W0 # Watchdog Disabled", fuses & 3,
                  xtal_names[fuses & 3]);
    return text;
}
