; A 512-word part: a word at its last address shows the size.
        list    p=16f83
        #include <p16f83.inc>
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0x1FE
        retlw   0x83
        retlw   0x01
        org     0x2000          ; ID words given whole, not as nibbles
        dw      0x0083, 0x1234, 0x3FFE, 0x0000
        org     0x2100
        de      0x83, 0x00
        fill    0xFF, 0x3D      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x3F            ; 0x213F, the last of 64 bytes
        end
