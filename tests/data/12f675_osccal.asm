; An image that tries to replace the oscillator trim at 0x3FF; a programmer
; keeps the chip's own.
        list    p=12f675
        #include <p12f675.inc>
        __config _INTRC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _BODEN_OFF & _CP_OFF & _CPD_OFF
        org     0
loop    incf    GPIO, f
        goto    loop
        org     0x3FF
        retlw   0x80            ; a trim of the assembler's own
        end
