; A 2048-word part with 64 data bytes: each word is written alone.
        list    p=16f870
        #include <p16f870.inc>
        __config _HS_OSC & _WDT_OFF & _PWRTE_ON & _BOREN_OFF & _LVP_OFF & _CPD_OFF & _WRT_OFF & _DEBUG_OFF & _CP_OFF
        __idlocs 0x0870
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0x7FD
        retlw   0x08
        retlw   0x70
        retlw   0xFF            ; 0x7FF, the last word
        org     0x2100
        de      0x08, 0x70
        fill    0xFF, 0x3D      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x5A            ; 0x213F, the last of 64 bytes
        end
