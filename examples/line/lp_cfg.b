# Board b: the parallel-port board of ../lp_cfg, simulated by ./board.b.
# For a real board write its port here ("port = /dev/parport0", "port = ftdi",
# "port = /dev/gpiochip0"), a different one for each board.
port = sim:board.b
base = 0x378
power = d0
mclr = d1
clock = d2
data = d3
data_f = ~busy
clock_f = ack
charge_ms = 50
power_off_ms = 10
