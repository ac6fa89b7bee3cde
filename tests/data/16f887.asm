; An 8192-word part with 256 data bytes and 8-word write latches:
; the block 0x0010-0x0017 is named only at 0x0011 and 0x0013.
        list    p=16f887
        #include <p16f887.inc>
        __config _CONFIG1, _INTRC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_ON & _CP_OFF & _CPD_OFF & _BOR_OFF & _IESO_OFF & _FCMEN_OFF & _LVP_OFF & _DEBUG_OFF
        __config _CONFIG2, _BOR21V & _WRT_OFF
        __idlocs 0x0887
        org     0
start   banksel ANSELH
        clrf    ANSELH          ; PORTB digital
        banksel TRISB
        clrf    TRISB
        banksel PORTB
loop    incf    PORTB, f
        goto    loop
        org     0x11            ; two words of a block, the others left erased
        retlw   0x11
        org     0x13
        retlw   0x13
        org     0x1FFD
        retlw   0x08
        retlw   0x87
        retlw   0xFF            ; 0x1FFF, the last word
        org     0x2100
        de      0x08, 0x87
        fill    0xFF, 0xFD      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x5A            ; 0x21FF, the last of 256 bytes
        end
