# The programs on an FT232R across the kernel's own USB stack: ft232r_gadget
# is the chip, on gadgetfs over dummy_hcd (a full-speed bus, as the FT232R's),
# its pins the lines of a simulated board. Each run is also made on a twin
# folder whose lp_cfg names the simulated board directly (ftdi-sim: or sim:):
# what the programs say and the chip's image must be the same.

mkdir -p /dev/gadget
mount -t gadgetfs gadgetfs /dev/gadget
awk -f /share/full_image.awk > /share/full.hex
fu_pins="power = TXD
mclr = RXD
clock = RTS
data = DTR
data_f = CTS
clock_f = DSR"
fu_times="power_off_ms = 10
charge_ms = 50"

# fu_folders PORT TWIN_PORT LP_CFG_REST [BOARD_REST]: /tmp/fu for the USB device,
# /tmp/fs for its twin, each with an lp_cfg and a board of an erased 16F84.
fu_folders() {
  rm -rf /tmp/fu /tmp/fs
  mkdir -p /tmp/fu /tmp/fs
  printf 'port = %s\n%s\n%s\n' "$1" "$3" "$fu_times" > /tmp/fu/lp_cfg
  printf 'port = %s\n%s\n%s\n' "$2" "$3" "$fu_times" > /tmp/fs/lp_cfg
  for f in /tmp/fu /tmp/fs; do
    printf 'chip = 16f84\nimage = %s/chip.img\n%s\n' "$f" "${4:-}" > "$f/board"
  done
}

# The gadget on /tmp/fu's lp_cfg and board, on the bus once ftdi_sio has its tty.
fu_start() {
  ft232r_gadget /tmp/fu/lp_cfg /tmp/fu/board > /tmp/gadget.log 2>&1 &
  gadget_pid=$!
  i=0
  while [ ! -e /dev/ttyUSB0 ] && [ $i -lt 200 ]; do usleep 100000; i=$((i + 1)); done
  [ -e /dev/ttyUSB0 ]
}

# The gadget told to end; its last line is what the board's lines were.
fu_stop() {
  kill -TERM "$gadget_pid" 2>/dev/null
  i=0
  while kill -0 "$gadget_pid" 2>/dev/null && [ $i -lt 100 ]; do usleep 100000; i=$((i + 1)); done
  wait "$gadget_pid" 2>/dev/null
}

# The gadget's report of now: its lines and what crossed the bus.
fu_report() {
  before=$(grep -c ': now: ' /tmp/gadget.log)
  kill -USR1 "$gadget_pid"
  i=0
  while [ "$(grep -c ': now: ' /tmp/gadget.log)" = "$before" ] && [ $i -lt 50 ]; do usleep 100000; i=$((i + 1)); done
  grep ': now: ' /tmp/gadget.log | tail -n 1
}

# fu_lines_off NAME: the board's power, MCLR, clock and data are all off.
fu_lines_off() {
  line=$(fu_report)
  case $line in
    *"power 0, mclr 0, clock 0, data 0;"*) pass "$1" ;;
    *) fail "$1" "the gadget says: $line" ;;
  esac
}

# fu_same NAME COMMAND...: COMMAND in /tmp/fu and in /tmp/fs ends with status 0
# and says the same.
fu_same() {
  name=$1
  shift
  (cd /tmp/fs && run "$@" && cp /tmp/out /tmp/twin)
  cd /tmp/fu
  started=$(date +%s)
  run "$@"
  echo "NOTE $name: $(($(date +%s) - started)) s on the USB device"
  if ended_as "$name" 0; then
    if cmp -s /tmp/out /tmp/twin; then
      pass "$name"
    else
      fail "$name" "said: $(said) -- the twin said: $(tr '\n' ' ' < /tmp/twin | cut -c1-300)"
    fi
  fi
  cd /
}

# fu_same_image NAME: the gadget has ended; its chip and the twin's are the same.
fu_same_image() {
  if cmp -s /tmp/fu/chip.img /tmp/fs/chip.img; then pass "$1"; else fail "$1" "the images differ"; fi
}

run_limit=600  # a whole chip across the USB stack
# --- libftdi, libusb and usbfs (port = ftdi) ---------------------------------
fu_folders ftdi ftdi-sim:board "$fu_pins"
if ! fu_start; then
  fail "ftdi: the FT232R enumerates" "no /dev/ttyUSB0; $(cat /tmp/gadget.log) $(dmesg | tail -n 5)"
else
  if dmesg | grep -q "Detected FT232R"; then pass "ftdi: ftdi_sio takes the device for an FT232R"; else
    fail "ftdi: ftdi_sio takes the device for an FT232R" "$(dmesg | grep -i ftdi | tail -n 3)"; fi

  # libftdi detaches ftdi_sio, which held the chip: its tty goes away.
  fu_same "ftdi: blink.hex is programmed as on the simulated board" cobrin -x /share/blink.hex
  if [ -e /dev/ttyUSB0 ]; then fail "ftdi: libftdi takes the chip from ftdi_sio" "/dev/ttyUSB0 is still there"; else
    pass "ftdi: libftdi takes the chip from ftdi_sio"; fi
  fu_lines_off "ftdi: the target is off after cobrin"
  fu_same "ftdi: lorrix reads blink.hex back as from the simulated board" lorrix -a

  before=$(fu_report)
  fu_same "ftdi: a whole 16F84 is programmed as on the simulated board" cobrin -y /share/full.hex
  after=$(fu_report)
  echo "NOTE a whole 16F84 over USB, counted at the device: before: ${before#*; } after: ${after#*; }"
  fu_lines_off "ftdi: the target is off after a whole chip"
  fu_same "ftdi: lorrix reads the whole chip back as from the simulated board" lorrix -a

  # Another program with the interface claimed through usbfs.
  dev=/sys/bus/usb/devices/1-1
  node=$(printf '/dev/bus/usb/%03d/%03d' "$(cat $dev/busnum)" "$(cat $dev/devnum)")
  usbhold "$node" > /tmp/hold 2>&1 &
  hold_pid=$!
  i=0
  while ! grep -q held /tmp/hold && [ $i -lt 50 ]; do usleep 100000; i=$((i + 1)); done
  cd /tmp/fu
  run cobrin -x /share/blink.hex
  ended_as "ftdi: a chip another program holds is refused" 1 "the chip is held by another program" \
    "(libftdi: unable to claim usb device" && pass "ftdi: a chip another program holds is refused"
  kill "$hold_pid"
  wait "$hold_pid" 2>/dev/null

  # An ordinary user, without the udev rule that gives the USB device to a group.
  grep -q '^user:' /etc/passwd || { echo "user:x:1000:1000::/tmp/user:/bin/sh" >> /etc/passwd; echo "user:x:1000:" >> /etc/group; }
  rm -rf /tmp/user && mkdir -p /tmp/user && cp /tmp/fu/lp_cfg /tmp/user/ && chown -R 1000:1000 /tmp/user
  cd /tmp/user
  run su -s /bin/sh -c "HOME=/tmp/user cobrin -x /share/blink.hex" user
  ended_as "ftdi: an ordinary user without the udev rule is told" 1 "no permission to open the USB device" \
    "(libftdi: usb_open() failed)" "udev rule" && pass "ftdi: an ordinary user without the udev rule is told"
  cd /

  fu_stop
  case $(tail -n 1 /tmp/gadget.log) in
    *": end: power 0, mclr 0, clock 0, data 0;"*) pass "ftdi: the target is off when the device leaves" ;;
    *) fail "ftdi: the target is off when the device leaves" "$(tail -n 1 /tmp/gadget.log)" ;;
  esac
  fu_same_image "ftdi: the chip's image is the simulated board's"
fi
cd /tmp/fu
run cobrin -x /share/blink.hex
ended_as "ftdi: no chip on the bus is told" 1 "no FTDI chip found" && pass "ftdi: no chip on the bus is told"
cd /

# --- ftdi_sio's tty (port = /dev/ttyUSB0) ------------------------------------
for board in uniprogIV br870; do
  fu_folders /dev/ttyUSB0 sim:board "base = 0x3F8
$board"
  if ! fu_start; then
    fail "tty $board: the FT232R enumerates" "no /dev/ttyUSB0; $(cat /tmp/gadget.log)"
    continue
  fi
  fu_same "tty $board: blink.hex is programmed as on the simulated board" cobrin -x /share/blink.hex
  fu_lines_off "tty $board: the target is off after cobrin"
  # The first 16 program words (blink.hex's), the ID, the configuration word and
  # the data EEPROM: the whole chip would take minutes, a transfer a line change.
  fu_same "tty $board: lorrix reads blink.hex back as from the simulated board" lorrix -a -l 16
  fu_stop
  fu_same_image "tty $board: the chip's image is the simulated board's"
done

# The target's serial output relayed, then the adapter taken away mid-relay.
fu_folders /dev/ttyUSB0 sim:board "base = 0x3F8
uniprogIV" "serial_in = /tmp/rx.bin"
printf 'hello from the target\r\n' > /tmp/rx.bin
if fu_start; then
  cd /tmp/fu
  timeout 120 cobrin -P 9600 > /tmp/out 2>&1 < /dev/null &
  relay_pid=$!
  i=0
  while ! grep -q "hello from the target" /tmp/out && [ $i -lt 300 ]; do usleep 100000; i=$((i + 1)); done
  if grep -q "hello from the target" /tmp/out; then pass "tty: cobrin -P relays what the target sends"; else
    fail "tty: cobrin -P relays what the target sends" "said: $(said)"; fi
  fu_stop
  wait "$relay_pid"
  rc=$?
  ended_as "tty: the adapter taken away mid-relay ends the relay" 1 "lost /dev/ttyUSB0" &&
    pass "tty: the adapter taken away mid-relay ends the relay"
  cd /
else
  fail "tty relay: the FT232R enumerates" "no /dev/ttyUSB0; $(cat /tmp/gadget.log)"
fi
run_limit=60
