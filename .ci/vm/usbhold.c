/* Holds a USB device's interface 0 through usbfs, as another libusb program
 * would, until killed: "usbhold /dev/bus/usb/BBB/DDD". Prints "held" once it
 * has the interface. */
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <stdio.h>
#include <string.h>
#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: usbhold /dev/bus/usb/BBB/DDD\n");
        return 2;
    }
    int fd = open(argv[1], O_RDWR);
    if (fd < 0) {
        fprintf(stderr, "usbhold: %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    struct usbdevfs_ioctl detach = {.ifno = 0, .ioctl_code = USBDEVFS_DISCONNECT, .data = NULL};
    ioctl(fd, USBDEVFS_IOCTL, &detach); /* ftdi_sio, if bound: ENODATA when nothing is */
    unsigned int interface = 0;
    if (ioctl(fd, USBDEVFS_CLAIMINTERFACE, &interface) < 0) {
        fprintf(stderr, "usbhold: claim: %s\n", strerror(errno));
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    pause();
    return 0;
}
