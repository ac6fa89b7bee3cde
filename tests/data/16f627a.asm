; A 1024-word part of the A family.
        list    p=16f627a
        #include <p16f627a.inc>
        __config _INTOSC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _LVP_OFF & _BOREN_ON & _CP_OFF & _CPD_OFF
        __idlocs 0x627A
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    decf    PORTB, f
        goto    loop
        org     0x3FE
        retlw   0x62
        retlw   0x7A
        org     0x2100
        de      0x62, 0x7A, 0x00
        fill    0xFF, 0x7C      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x7F            ; 0x217F, the last of 128 bytes
        end
