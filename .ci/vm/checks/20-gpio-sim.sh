# The programs on a gpio-sim chip of 8 lines through the kernel's own gpiolib and
# GPIO character device (libgpiod), run as a user runs them: from a folder with an
# lp_cfg. Nothing is on the far side of the lines: each input reads the pull set
# in sysfs (sim_gpioN/pull), and sysfs shows what each output drives.

gs_config=/sys/kernel/config/gpio-sim/board
# The board's wiring on lines 0-5: MCLR inverted, so its off level is high.
gs_outputs="0 1 2 3"      # power, mclr, clock, data
gs_off="0 1 0 0"

# gs_cfg FOLDER DATA_F [CLOCK_F]: lp_cfg of the board, data read back on DATA_F.
gs_cfg() {
  mkdir -p "$1"
  cat > "$1/lp_cfg" <<CFG
port = $gs_chip
power = gpio0
mclr = !gpio1
clock = gpio2
data = gpio3
data_f = $2
clock_f = ${3:-gpio5}
power_off_ms = 10
charge_ms = 50
CFG
}

gs_value() { cat "$gs_sys/sim_gpio$1/value"; }
gs_pull() { echo "pull-$2" > "$gs_sys/sim_gpio$1/pull"; }  # up or down
gs_pulls() {  # gs_pulls P0 P1 ... P7
  i=0
  for p in "$@"; do
    case $p in 1) gs_pull $i up ;; *) gs_pull $i down ;; esac
    i=$((i + 1))
  done
}

# "" when every output drives its off level, else what differs.
gs_outputs_off() {
  set -- $gs_off
  for line in $gs_outputs; do
    now=$(gs_value "$line")
    [ "$now" = "$1" ] || printf 'line %s drives %s, not %s; ' "$line" "$now" "$1"
    shift
  done
}

# The kernel's gpio trace events (gpiolib's own record of every level it sets),
# to see each output's first level, the one its request gave it, and its last.
gs_trace=/sys/kernel/tracing
gs_trace_on() {
  echo 0 > "$gs_trace/tracing_on"
  echo > "$gs_trace/trace"
  echo 1 > "$gs_trace/events/gpio/enable"
  echo 1 > "$gs_trace/tracing_on"
  gs_traced=1
}
# "" when every output's first and last level set were its off level, else what differs.
gs_trace_off_levels() {
  echo 0 > "$gs_trace/tracing_on"
  cat "$gs_trace/trace" > /tmp/gs.trace
  set -- $gs_off
  for line in $gs_outputs; do
    gpio=$((gs_base + line))
    sets=$(grep -oE "gpio_value: $gpio set [01]" /tmp/gs.trace | awk '{print $4}')
    first=$(echo "$sets" | head -n 1) last=$(echo "$sets" | tail -n 1)
    if [ -z "$first" ]; then
      printf 'line %s: no level set; ' "$line"
    elif [ "$first" != "$1" ] || [ "$last" != "$1" ]; then
      printf 'line %s: first %s, last %s, not %s; ' "$line" "$first" "$last" "$1"
    fi
    shift
  done
}

# "" when no line is requested and each reads its pull, else what differs.
# (gpio-sim's release returns a line to its pull: the last level driven is gone.)
gs_released() {
  gpioline "$gs_chip" info | grep ' used ' | tr '\n' ';'
  for n in 0 1 2 3 4 5 6 7; do
    v=$(gs_value $n) p=$(cat "$gs_sys/sim_gpio$n/pull")
    [ "$v" = "$( [ "$p" = pull-up ] && echo 1 || echo 0)" ] || printf 'line %s reads %s, its pull %s; ' "$n" "$v" "$p"
  done
}

# gs_expect NAME STATUS TEXT...: the last run ended with STATUS, its output holds
# every TEXT, and it left every line released.
gs_expect() {
  name=$1
  ended_as "$@" || return
  left=$(gs_released)
  if [ -n "$left" ]; then
    fail "$name" "after the run: $left"
    return
  fi
  if [ "$gs_traced" = 1 ]; then
    gs_traced=0
    levels=$(gs_trace_off_levels)
    if [ -n "$levels" ]; then
      fail "$name" "not at the off levels $gs_off from the request to the release: $levels"
      return
    fi
  fi
  pass "$name"
}

# gs_wait FILE TEXT [COUNT]: until FILE holds TEXT on COUNT lines (10 s at most).
gs_wait() {
  i=0
  while [ "$(grep -cF -- "$2" "$1")" -lt "${3:-1}" ] && [ $i -lt 100 ]; do
    usleep 100000
    i=$((i + 1))
  done
}

# gs_jig LINE: one console line to the jig started below, its answer in $answer.
gs_jig() {
  before=$(wc -l < /tmp/jig.out)
  echo "$1" >&3
  i=0
  while [ "$(wc -l < /tmp/jig.out)" -le "$before" ] && [ $i -lt 100 ]; do
    usleep 50000
    i=$((i + 1))
  done
  usleep 100000
  answer=$(tail -n +$((before + 1)) /tmp/jig.out | tr '\n' ' ')
}

gs_setup() {
  [ -d /sys/kernel/config/gpio-sim ] || mount -t configfs none /sys/kernel/config || return 1
  [ -d /sys/kernel/config/gpio-sim ] || { echo "no gpio-sim in configfs"; return 1; }
  mkdir -p "$gs_config/bank0" &&
    echo 8 > "$gs_config/bank0/num_lines" &&
    echo 1 > "$gs_config/live" || return 1
  gs_chip=/dev/$(cat "$gs_config/bank0/chip_name")
  gs_sys=/sys/devices/platform/$(cat "$gs_config/dev_name")/$(basename "$gs_chip")
  gs_base=$(cat /sys/class/gpio/gpiochip*/base | head -n 1)
  [ -d "$gs_trace/events" ] || mount -t tracefs nodev "$gs_trace"
  chmod 1777 /tmp /run/lock  # as a system's are: the programs' lock files go there
  [ -c "$gs_chip" ] && [ -f "$gs_sys/sim_gpio7/pull" ] && [ -n "$gs_base" ] && [ -d "$gs_trace/events/gpio" ]
}

if ! gs_setup > /tmp/gs-setup.out 2>&1; then
  fail "gpio-sim chip" "cannot be made live: $(tr '\n' ' ' < /tmp/gs-setup.out) $(dmesg | grep -i gpio | tail -n 5 | tr '\n' ' ')"
elif [ "$gs_chip" != /dev/gpiochip0 ]; then
  fail "gpio-sim chip" "it is $gs_chip, not /dev/gpiochip0: $(ls /dev/gpiochip*)"
else
  echo "note: $(gpioline "$gs_chip" info | tr '\n' ';')"
  gs_cfg /tmp/gs gpio4
  gs_cfg /tmp/gs-od gpio3
  cd /tmp/gs

  # Two sense lines, each stuck at the pull sysfs gives it.
  gs_pulls 0 0 0 0 1 0 0 0
  gs_trace_on
  run lorrix -v -a
  echo "note: self-test on gpio-sim said: $(said)"
  gs_expect "gpio lorrix: the self-test reads data_f and clock_f at their pulls" 1 \
    "Bad test results!" "[data, clock]->[data_f, clock_f]: 00->10 01->10 10->10 11->10" \
    "Programmer is not responding, aborting."
  gs_pulls 0 0 0 0 0 1 0 0
  gs_trace_on
  run cobrin -x /share/blink.hex
  gs_expect "gpio cobrin: the self-test reads the other pulls" 1 \
    "Bad test results!" "[data, clock]->[data_f, clock_f]: 00->01 01->01 10->01 11->01" \
    "Programmer is not responding, aborting."

  # One open-drain data line: driven low at the request, it reads low once let go
  # as well (see below).
  cd /tmp/gs-od
  gs_pulls 0 0 0 0 0 0 0 0
  gs_trace_on
  run lorrix -a
  gs_expect "gpio open-drain data: the self-test finds data_f low" 1 \
    "Bad test results!" "[data, clock]->[data_f, clock_f]: 00->00 01->00 10->00 11->00" \
    "Programmer is not responding, aborting."
  # Each 1 on the open-drain line lets it go (gpiolib turns it to an input), and
  # only a 0 drives it. gpiolib's emulated open drain keeps the line flagged as
  # an output once driven low, so gpio-sim holds it at that level and no pull
  # written in sysfs reaches it: the read-back stays low, as the self-test found.
  od=$((gs_base + 3))
  sets=$(grep -oE "gpio_(value: $od set [01]|direction: $od +(in|out))" /tmp/gs.trace | sed 's/.*: [0-9]* *//' | tr '\n' ',')
  rest=$(echo "$sets" | sed 's/set 1,in,//g; s/set 0,out,//g')
  if [ -n "$rest" ] || ! echo "$sets" | grep -q 'set 1,in,'; then
    fail "gpio open-drain data is let go, never driven high" "the kernel set line 3: $sets"
  else
    pass "gpio open-drain data is let go, never driven high"
  fi

  # jig holds the lines past the self-test, until told to quit.
  rm -f /tmp/jig.in && mkfifo /tmp/jig.in
  exec 3<> /tmp/jig.in
  gs_trace_on
  jig < /tmp/jig.in > /tmp/jig.out 2>&1 &
  jig_pid=$!
  gs_wait /tmp/jig.out "Bad test results"
  sleep 2
  held=$(gpioline "$gs_chip" info)
  echo "note: jig holds: $(echo "$held" | tr '\n' ';') the lines at $(for n in 0 1 2 3 4 5; do gs_value $n; done | tr -d '\n')"
  if [ "$(echo "$held" | grep -c ' used .*consumer=jig$')" != 5 ]; then
    fail "gpio jig holds its five lines, data open-drain with a pull-up" "$(echo "$held" | tr '\n' ';')"
  elif ! echo "$held" | grep -q '^3 used out open_drain pull_up consumer=jig$'; then
    fail "gpio jig holds its five lines, data open-drain with a pull-up" "line 3: $(echo "$held" | grep '^3 ')"
  else
    pass "gpio jig holds its five lines, data open-drain with a pull-up"
  fi

  run cobrin -x /share/blink.hex
  cp /tmp/out /tmp/out.second
  second_rc=$rc
  quit_jig
  cp /tmp/out.second /tmp/out
  rc=$second_rc
  gs_traced_jig=$gs_traced gs_traced=0
  gs_expect "gpio a second program is told the chip is busy" 1 \
    "$gs_chip is in use by jig (pid $jig_pid)" "only one program may drive a board at a time"
  gs_traced=$gs_traced_jig
  if kill -0 "$jig_pid" 2>/dev/null; then
    kill "$jig_pid"
    fail "gpio jig quits on q" "still running: $(tr '\n' ' ' < /tmp/jig.out | cut -c1-300)"
  else
    wait "$jig_pid"
    rc=$?
    cp /tmp/jig.out /tmp/out
    gs_expect "gpio jig reports the self-test, goes on, quits on q, releases every line" 0 "Bad test results!"
  fi

  # Another consumer holds the clock line.
  cd /tmp/gs
  rm -f /tmp/hold.out
  gpioline "$gs_chip" hold 2 15 > /tmp/hold.out 2>&1 &
  hold_pid=$!
  gs_wait /tmp/hold.out held
  run cobrin -x /share/blink.hex
  others=$(gpioline "$gs_chip" info | grep ' used ' | grep -v '^2 ' | tr '\n' ';')
  kill "$hold_pid" 2>/dev/null
  wait "$hold_pid" 2>/dev/null
  if [ -n "$others" ]; then
    fail "gpio a line held by another consumer is told" "lines still held after the refusal: $others"
  else
    gs_expect "gpio a line held by another consumer is told" 1 \
      "cannot open $gs_chip: line 2 for lp_cfg's clock = gpio2 is held by \"gpioline\""
  fi

  gs_cfg /tmp/gs9 gpio4 gpio9
  cd /tmp/gs9
  run lorrix -a
  gs_expect "gpio a line the chip lacks is told" 1 \
    "cannot open $gs_chip: no line 9 for lp_cfg's clock_f = gpio9 (its lines are 0-7)"

  # An ordinary user: the chip root's alone, then given to group gpio.
  grep -q '^user:' /etc/passwd || echo "user:x:1000:1000::/tmp/user:/bin/sh" >> /etc/passwd
  grep -q '^user:' /etc/group || echo "user:x:1000:" >> /etc/group
  echo "gpio:x:997:" >> /etc/group
  gs_cfg /tmp/gsuser gpio4
  chown -R 1000:1000 /tmp/gsuser
  cd /tmp/gsuser
  chown root:root "$gs_chip" && chmod 600 "$gs_chip"
  run su -s /bin/sh -c "HOME=/tmp/gsuser lorrix -a" user
  gs_expect "gpio an ordinary user is told only root may open the chip" 1 \
    "cannot open $gs_chip: permission denied" "only root may open $gs_chip" \
    'SUBSYSTEM=="gpio", KERNEL=="gpiochip*", GROUP="gpio", MODE="0660"'
  chgrp gpio "$gs_chip" && chmod 660 "$gs_chip"
  run su -s /bin/sh -c "HOME=/tmp/gsuser lorrix -a" user
  gs_expect "gpio an ordinary user without group gpio is told to join it" 1 \
    "cannot open $gs_chip: permission denied" \
    "$gs_chip belongs to group gpio: join the group gpio (sudo usermod -aG gpio \$USER), then log in again"
  sed -i 's/^gpio:x:997:$/gpio:x:997:user/' /etc/group
  run su -s /bin/sh -c "HOME=/tmp/gsuser lorrix -a" user
  gs_expect "gpio an ordinary user in group gpio reaches the board" 1 "Bad test results!"
  chown root:root "$gs_chip" && chmod 600 "$gs_chip"
  cd /
  echo "note: the kernel said: $(dmesg | grep -iE 'gpio' | sed 's/^\[[^]]*\] //' | sort -u | tr '\n' ';')"
fi
