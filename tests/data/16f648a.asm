; A 4096-word part with 256 data bytes.
        list    p=16f648a
        #include <p16f648a.inc>
        __config _INTOSC_OSC_CLKOUT & _WDT_OFF & _PWRTE_OFF & _MCLRE_ON & _LVP_OFF & _BOREN_OFF & _CP_OFF & _CPD_OFF
        __idlocs 0x648A
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0xFF0
        addwf   PCL, f
        retlw   0x64
        retlw   0x8A
        org     0xFFF           ; the last word
        retlw   0xFF
        org     0x2100
        de      0x64, 0x8A
        fill    0xFF, 0xFD      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x5A            ; 0x21FF, the last of 256 bytes
        end
