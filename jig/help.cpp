#include "jig/help.h"

#include <cstdio>

namespace {

constexpr const char* common =
    "\n*** simple jig mode. enter:\n"
    "  p0 or p1  to turn power off or on\n"
    "  m0 or m1  to set MCLR low or high\n"
    "  c0 or c1  to set the clock input\n"
    "  cp [N]    clock puls (010), N+1 of them, N up to 10000\n"
    "  cack  [1|0]  send clock pulses until RB7 goes 1/0\n"
    "  cackr [1|0]  -\"- + read input\n"
    "  ewr A N1 [N2 ...]   write byte N1, N2,...  in addr A,A+1,...\n"
    "  erd A     read  byte from addr A\n"
    "  nrd       read  next byte\n"
    "  ewrs A    write single byte B \n"
    "  tx N1 [N2 ...] mm2-transmit bytes (0 to 255)\n"
    "  rx N      receive N bytes, N up to 256\n"
    "  d0 or d1  to set the data input\n"
    "  ver       cycle verbose flag (0->1->2->3->0)\n"
    "  r         to read the current clock & data sense lines\n";

constexpr const char* pic =
    "  d c       to clock c bits of d, lsb first, c 1 to 16\n"
    "  .conf     to load configuration\n"
    "  .read     to read program memory\n"
    "  .next     to advance address\n"
    "  .prog n   to program current cell with n\n";

constexpr const char* i2c =
    "  .ack       ack\n"
    "  .stop      i2c_stop()\n"
    "  .start     i2c_start()\n"
    "  .read  N   read byte (ack=N)\n"
    "  .write N   sendbyte(N)\n"
    "  .ra N      read byte from address N\n"
    "  .wa N  M   write byte M from address N\n";

constexpr const char* last =
    "  q          quit program (or EOF)\n"
    "  h          this help\n";

}  // namespace

void print_help(bool pic_mode)
{
    std::fputs(common, stdout);
    std::fputs(pic_mode ? pic : i2c, stdout);
    std::fputs(last, stdout);
}
