# A PIC16F84A in the socket; every 3.5 s of board time the operator takes the
# chip out and, half a second later, puts the next one in: five chips, their
# memory in b1.img to b5.img, then the socket stays empty.
chip = 16f84a
image = b1.img
chip_changes = 3000:- 3500:b2.img 6500:- 7000:b3.img 10000:- 10500:b4.img 13500:- 14000:b5.img 17000:-
