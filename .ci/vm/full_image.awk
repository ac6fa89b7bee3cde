# A whole 16F84 image in hex16 (cobrin -y): every program word, the ID words,
# every data EEPROM byte and the configuration word, as bench/ftdi_bench writes it.
#   awk -f full_image.awk > full.hex
function record(n, address, data,    sum, i) {
  sum = n + int(address / 256) + address % 256
  for (i = 1; i < length(data); i += 2)
    sum += hexbyte(substr(data, i, 2))
  printf ":%02X%04X00%s%02X\n", n, address, data, (256 - sum % 256) % 256
}
function hexbyte(h) { return index("0123456789ABCDEF", substr(h, 1, 1)) * 16 - 16 + index("0123456789ABCDEF", substr(h, 2, 1)) - 1 }
BEGIN {
  for (a = 0; a < 1024; a += 8) {
    data = ""
    for (i = 0; i < 8; i++) data = data sprintf("%04X", ((a + i) * 7) % 16384)
    record(8, a, data)
  }
  record(4, 8192, "0001000200030004")
  for (n = 0; n < 64; n += 8) {
    data = ""
    for (i = 0; i < 8; i++) data = data sprintf("00%02X", xor5a(n + i))
    record(8, 8448 + n, data)
  }
  record(1, 8199, "3FF1")
  print ":00000001FF"
}
function xor5a(v,    r, bit, a, b) {
  r = 0
  for (bit = 1; bit < 256; bit *= 2) {
    a = int(v / bit) % 2; b = int(90 / bit) % 2
    if (a != b) r += bit
  }
  return r
}
