; A 2048-word part: a table in the second half.
        list    p=16f628
        #include <p16f628.inc>
        __config _INTRC_OSC_CLKOUT & _WDT_ON & _PWRTE_ON & _MCLRE_ON & _LVP_OFF & _CP_OFF & _CPD_OFF
        __idlocs 0x0628
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    clrwdt
        incf    PORTB, f
        goto    loop
        org     0x7F0
        addwf   PCL, f
        retlw   0x06
        retlw   0x28
        org     0x7FF           ; the last word
        retlw   0xFF
        org     0x2100
        de      "628"
        fill    0xFF, 0x7C      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x7F            ; 0x217F, the last of 128 bytes
        end
