; A 1024-word part with a device ID: a word at its last address shows the size.
        list    p=16f84a
        #include <p16f84a.inc>
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF
        org     0
start   bsf     STATUS, RP0
        clrf    TRISB
        bcf     STATUS, RP0
loop    incf    PORTB, f
        goto    loop
        org     0x3FE
        retlw   0x84
        retlw   0x01
        org     0x2000          ; ID words given whole, not as nibbles
        dw      0x0084, 0x1234, 0x3FFE, 0x0000
        org     0x2100
        de      0x84, 0x00
        fill    0xFF, 0x3D      ; the gap stays erased (gpasm 1.4 takes an org past
                                ; 0x2100 in bytes, not words)
        de      0x3F            ; 0x213F, the last of 64 bytes
        end
