# The programs on QEMU's parallel port (ISA, 0x378) through the kernel's own
# parport_pc and ppdev, run as a user runs them: from a folder with an lp_cfg.
# Nothing is wired to the port, so the status lines read whatever QEMU gives.

port=/dev/parport0
# Off, the wiring below puts every line at 0 but MCLR, which is inverted: d1 high.
off=0x02
seed=0xf0  # in the data register before a run that must not touch the lines
# QEMU's status register reads 0xd8 with nothing attached: s7 (busy) and s6
# (ack) high, so data_f (~busy) reads low and clock_f (ack) high whatever is driven.
diagnosis="[data, clock]->[data_f, clock_f]: 00->01 01->01 10->01 11->01"

# board_cfg FOLDER [MCLR-PIN]
board_cfg() {
  mkdir -p "$1"
  cat > "$1/lp_cfg" <<CFG
base = 0x378
power = d0
mclr = ${2:-!d1}
clock = d2
data = d3
data_f = ~busy
clock_f = ack
power_off_ms = 10
charge_ms = 50
CFG
}

data_register() { ppreg "$port" | sed -n 's/^data=\(0x[0-9a-f]*\).*/\1/p'; }
seed_data() { ppreg "$port" set "$seed" > /dev/null; }

# expect NAME STATUS DATA TEXT...: the last run ended with STATUS, its output
# holds every TEXT, and the data register reads DATA.
expect() {
  name=$1 status=$2 data=$3
  shift 3
  ended_as "$name" "$status" "$@" || return
  now=$(data_register)
  if [ -z "$now" ]; then
    fail "$name" "the data register cannot be read after the run"
    return
  elif [ "$now" != "$data" ]; then
    fail "$name" "data register $now after the run, not $data"
    return
  fi
  pass "$name"
}

if [ ! -c "$port" ]; then
  fail "ppdev port" "no $port: $(dmesg | grep -i parport | tr '\n' ' ')"
elif [ "$(cat /proc/sys/dev/parport/parport0/base-addr 2>/dev/null)" != "$(printf '888\t0')" ]; then
  fail "ppdev port" "parport0 base-addr reads \"$(cat /proc/sys/dev/parport/parport0/base-addr 2>&1)\", not 0x378"
else
  echo "note: QEMU's port reads $(ppreg "$port")"
  board_cfg /tmp/board
  cd /tmp/board

  seed_data
  run lorrix -v -a
  echo "note: self-test on QEMU's port said: $(said)"
  expect "base 0x378 finds parport0 by base-addr" 1 "$off" \
    "base 0x378 is parport0 (/proc/sys/dev/parport/parport0/base-addr): using /dev/parport0"

  board_cfg /tmp/c5 c5
  seed_data
  cd /tmp/c5
  run cobrin -x /share/blink.hex
  cd /tmp/board
  expect "a pin on c4-c7 is refused as lp_cfg is read" 1 "$seed" \
    "mclr = c5 cannot work through /dev/parport0" "through ppdev the kernel's parallel-port driver"

  seed_data
  run lorrix -a
  expect "lorrix: the self-test finds no board" 1 "$off" \
    "Bad test results!" "$diagnosis" "clock_f stuck high?" "data_f stuck low?" \
    "Programmer is not responding, aborting."
  seed_data
  run cobrin -x /share/blink.hex
  expect "cobrin: the self-test finds no board" 1 "$off" \
    "Bad test results!" "$diagnosis" "clock_f stuck high?" "data_f stuck low?" \
    "Programmer is not responding, aborting."

  # jig goes on past the self-test and holds the port until told to quit.
  rm -f /tmp/jig.in && mkfifo /tmp/jig.in
  exec 3<> /tmp/jig.in
  jig < /tmp/jig.in > /tmp/jig.out 2>&1 &
  jig_pid=$!
  i=0
  while ! grep -q "Bad test results" /tmp/jig.out && [ $i -lt 300 ]; do
    usleep 100000
    i=$((i + 1))
  done
  sleep 1
  run cobrin -x /share/blink.hex
  cp /tmp/out /tmp/out.second
  second_rc=$rc
  quit_jig
  # Only now can the data register be read: jig held the port to itself.
  cp /tmp/out.second /tmp/out
  rc=$second_rc
  expect "a second program is told the port is busy" 1 "$off" \
    "/dev/parport0 is in use by jig (pid $jig_pid)" "only one program may drive a board at a time"
  if kill -0 "$jig_pid" 2>/dev/null; then
    kill "$jig_pid"
    fail "jig quits on q" "still running: $(tr '\n' ' ' < /tmp/jig.out | cut -c1-300)"
  else
    wait "$jig_pid"
    rc=$?
    cp /tmp/jig.out /tmp/out
    expect "jig reports the self-test, goes on, quits on q" 0 "$off" "Bad test results!"
  fi

  # A ppdev user that is none of ours, holding the port exclusively or only
  # claiming it: our PPEXCL is refused at once in both, never left waiting.
  for how in hold claim; do
    seed_data
    rm -f /tmp/hold.out
    ppreg "$port" "$how" 15 > /tmp/hold.out 2>&1 &
    hold_pid=$!
    i=0
    while ! grep -q held /tmp/hold.out && [ $i -lt 100 ]; do
      usleep 100000
      i=$((i + 1))
    done
    run cobrin -x /share/blink.hex
    kill "$hold_pid" 2>/dev/null
    wait "$hold_pid" 2>/dev/null
    expect "another ppdev user's $how is told" 1 "$seed" \
      "cannot open /dev/parport0: no parallel port behind it, or another driver holds the port"
  done

  # An ordinary user: without the port's group, then in it.
  echo "user:x:1000:1000::/tmp/user:/bin/sh" >> /etc/passwd
  echo "user:x:1000:" >> /etc/group
  echo "lp:x:7:" >> /etc/group
  chgrp lp "$port" && chmod 660 "$port"
  board_cfg /tmp/user
  chown -R 1000:1000 /tmp/user
  cd /tmp/user
  seed_data
  run su -s /bin/sh -c "HOME=/tmp/user lorrix -a" user
  expect "an ordinary user without group lp is told to join it" 1 "$seed" \
    "cannot open /dev/parport0: permission denied" \
    "/dev/parport0 belongs to group lp: join the group lp (sudo usermod -aG lp \$USER), then log in again"
  seed_data
  sed -i 's/^lp:x:7:$/lp:x:7:user/' /etc/group
  run su -s /bin/sh -c "HOME=/tmp/user lorrix -a" user
  expect "an ordinary user in group lp reaches the board" 1 "$off" "Bad test results!"
  cd /
  echo "note: the kernel said: $(dmesg | grep -E 'parport|ppdev' | sed 's/^\[[^]]*\] //' | sort -u | tr '\n' ';')"
fi
