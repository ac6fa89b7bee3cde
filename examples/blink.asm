        list    p=16f84
        #include <p16f84.inc>
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON
        __idlocs 0x1234
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0x2100
        de      0x12, 0x34, "AB"
        end
