; A 4096-word part with 256 data bytes and 4-word write latches:
; the block 0x0010-0x0013 is named only at 0x0011 and 0x0013.
        list    p=16f88
        #include <p16f88.inc>
        __config _CONFIG1, _INTRC_IO & _WDT_OFF & _PWRTE_ON & _MCLRE_ON & _BOREN_OFF & _LVP_OFF & _CPD_OFF & _WRT_OFF & _DEBUG_OFF & _CCPMX_RB0 & _CP_OFF
        __config _CONFIG2, _FCMEN_OFF & _IESO_OFF
        __idlocs 0x0088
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
        org     0xFFD
        retlw   0x00
        retlw   0x88
        retlw   0xFF            ; 0xFFF, the last word
        org     0x2100
        de      0x00, 0x88
        fill    0xFF, 0xFD      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x5A            ; 0x21FF, the last of 256 bytes
        end
