/* The guest's look at a gpiochip through the kernel's character device, beside the programs:
 *   gpioline CHIP info            one row a line: "N used|free out|in [active_low] [open_drain]
 *                                 [pull_up|pull_down] consumer=NAME"
 *   gpioline CHIP hold LINE SECS  holds LINE as an output for SECS seconds, as another
 *                                 program would (consumer "gpioline"), saying "held" once it has it
 * Exits 1, with the system's reason, when the chip or the line cannot be had. */
#include <errno.h>
#include <fcntl.h>
#include <linux/gpio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static int fail(const char *chip, const char *what)
{
    fprintf(stderr, "gpioline: %s: %s: %s\n", chip, what, strerror(errno));
    return 1;
}

static int info(int fd, const char *chip)
{
    struct gpiochip_info ci;
    memset(&ci, 0, sizeof ci);
    if (ioctl(fd, GPIO_GET_CHIPINFO_IOCTL, &ci) < 0)
        return fail(chip, "chip info");
    for (unsigned i = 0; i < ci.lines; ++i) {
        struct gpio_v2_line_info li;
        memset(&li, 0, sizeof li);
        li.offset = i;
        if (ioctl(fd, GPIO_V2_GET_LINEINFO_IOCTL, &li) < 0)
            return fail(chip, "line info");
        unsigned long long f = li.flags;
        printf("%u %s %s%s%s%s%s consumer=%s\n", i, f & GPIO_V2_LINE_FLAG_USED ? "used" : "free",
               f & GPIO_V2_LINE_FLAG_OUTPUT ? "out" : "in", f & GPIO_V2_LINE_FLAG_ACTIVE_LOW ? " active_low" : "",
               f & GPIO_V2_LINE_FLAG_OPEN_DRAIN ? " open_drain" : "",
               f & GPIO_V2_LINE_FLAG_BIAS_PULL_UP ? " pull_up" : "",
               f & GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN ? " pull_down" : "", li.consumer);
    }
    return 0;
}

static int hold(int fd, const char *chip, unsigned line, unsigned secs)
{
    struct gpio_v2_line_request req;
    memset(&req, 0, sizeof req);
    req.offsets[0] = line;
    req.num_lines = 1;
    req.config.flags = GPIO_V2_LINE_FLAG_OUTPUT;
    strcpy(req.consumer, "gpioline");
    if (ioctl(fd, GPIO_V2_GET_LINE_IOCTL, &req) < 0)
        return fail(chip, "line request");
    printf("held\n");
    fflush(stdout);
    sleep(secs);
    close(req.fd);
    return 0;
}

int main(int argc, char **argv)
{
    if (!(argc == 3 && strcmp(argv[2], "info") == 0) && !(argc == 5 && strcmp(argv[2], "hold") == 0)) {
        fprintf(stderr, "usage: gpioline CHIP info | gpioline CHIP hold LINE SECONDS\n");
        return 2;
    }
    const char *chip = argv[1];
    int fd = open(chip, O_RDWR);
    if (fd < 0)
        return fail(chip, "open");
    if (argc == 3)
        return info(fd, chip);
    return hold(fd, chip, (unsigned)strtoul(argv[3], NULL, 0), (unsigned)strtoul(argv[4], NULL, 0));
}
