; The last word, 0x3FF, is the chip's oscillator trim: the code calls it
; and leaves it out of the image.
        list    p=12f629
        #include <p12f629.inc>
        __config _INTRC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_ON & _BODEN_OFF & _CP_OFF & _CPD_OFF
        __idlocs 0x0629
        org     0
start   bsf     STATUS, RP0
        call    0x3FF           ; the trim, as a RETLW
        movwf   OSCCAL
        clrf    TRISIO
        bcf     STATUS, RP0
loop    incf    GPIO, f
        goto    loop
        org     0x3F0
        retlw   0x06
        retlw   0x29
        org     0x2100
        de      0x06, 0x29
        fill    0xFF, 0x7D      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x7F            ; 0x217F, the last of 128 bytes
        end
