; A 1024-word part: the table ends just below the top.
        list    p=16f627
        #include <p16f627.inc>
        __config _INTRC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _LVP_OFF & _BOREN_OFF & _CP_OFF & _CPD_OFF
        __idlocs 0x0627
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0x3FC
        addwf   PCL, f
        retlw   0x06
        retlw   0x27
        retlw   0x00
        org     0x2100
        de      0x06, 0x27
        fill    0xFF, 0x7D      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x7F            ; 0x217F, the last of 128 bytes
        end
