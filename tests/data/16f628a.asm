; Internal oscillator and MCLR off: the code may run, and drive the
; programming pins, as soon as the supply is up.
        list    p=16f628a
        #include <p16f628a.inc>
        __config _INTOSC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _LVP_OFF & _BOREN_OFF & _CP_OFF & _CPD_OFF
        __idlocs 0x628A
        org     0
start   movlw   0x07            ; comparators off: PORTA digital
        movwf   CMCON
        bsf     STATUS, RP0
        clrf    TRISB           ; RB6/RB7 are outputs too
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0x7F0
        addwf   PCL, f
        retlw   0x62
        retlw   0x8A
        org     0x2100
        de      0x62, 0x8A
        fill    0xFF, 0x7D      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x7F            ; 0x217F, the last of 128 bytes
        end
