; A lookup table past the first page of 256 words, and no data EEPROM.
        list    p=16f84
        #include <p16f84.inc>
        __config _HS_OSC & _WDT_ON & _PWRTE_OFF & _CP_OFF
        org     0
        goto    main
        org     0x80
table   addwf   PCL, f
        dt      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
main    movlw   7
        call    table
        movwf   PORTB
        sleep
        end
