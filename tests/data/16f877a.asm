; An 8192-word part with 256 data bytes and 8-word write latches:
; the block 0x0010-0x0017 is named only at 0x0011 and 0x0013.
        list    p=16f877a
        #include <p16f877a.inc>
        __config _HS_OSC & _WDT_OFF & _PWRTE_ON & _BOREN_OFF & _LVP_OFF & _CPD_OFF & _WRT_OFF & _DEBUG_OFF & _CP_OFF
        __idlocs 0x877A
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0x11            ; two words of a block, the others left erased
        retlw   0x11
        org     0x13
        retlw   0x13
        org     0x1FFD
        retlw   0x87
        retlw   0x7A
        retlw   0xFF            ; 0x1FFF, the last word
        org     0x2100
        de      0x87, 0x7A
        fill    0xFF, 0xFD      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x5A            ; 0x21FF, the last of 256 bytes
        end
