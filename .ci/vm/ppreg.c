/* The guest's look at a parallel port through ppdev, beside the programs:
 *   ppreg DEVICE            prints "data=0xNN status=0xNN control=0xNN"
 *   ppreg DEVICE set BYTE   writes BYTE to the data register, then prints as above
 *   ppreg DEVICE hold SECS  claims the port exclusively for SECS seconds (another
 *                           ppdev user that is none of ours), saying "held" once it has it
 *   ppreg DEVICE claim SECS the same without PPEXCL, as a program that shares the port would
 * Exits 1, with the system's reason, when the port cannot be had. */
#include <errno.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int fail(const char *device, const char *what)
{
    fprintf(stderr, "ppreg: %s: %s: %s\n", device, what, strerror(errno));
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 4) {
        fprintf(stderr, "usage: ppreg DEVICE [set BYTE | hold SECONDS | claim SECONDS]\n");
        return 2;
    }
    const char *device = argv[1];
    int fd = open(device, O_RDWR);
    if (fd < 0)
        return fail(device, "open");
    int hold = argc == 4 && (strcmp(argv[2], "hold") == 0 || strcmp(argv[2], "claim") == 0);
    if (hold && argv[2][0] == 'h' && ioctl(fd, PPEXCL) < 0)
        return fail(device, "PPEXCL");
    if (ioctl(fd, PPCLAIM) < 0)
        return fail(device, "PPCLAIM");
    if (hold) {
        printf("held\n");
        fflush(stdout);
        sleep((unsigned)atoi(argv[3]));
    } else {
        if (argc == 4) {
            unsigned char byte = (unsigned char)strtoul(argv[3], NULL, 0);
            if (ioctl(fd, PPWDATA, &byte) < 0)
                return fail(device, "PPWDATA");
        }
        unsigned char data = 0, status = 0, control = 0;
        if (ioctl(fd, PPRDATA, &data) < 0 || ioctl(fd, PPRSTATUS, &status) < 0 ||
            ioctl(fd, PPRCONTROL, &control) < 0)
            return fail(device, "read");
        printf("data=0x%02x status=0x%02x control=0x%02x\n", data, status, control);
    }
    ioctl(fd, PPRELEASE);
    close(fd);
    return 0;
}
