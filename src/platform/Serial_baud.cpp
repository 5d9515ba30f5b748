// Non-standard baud rates through the kernel's custom-speed interface. Kept apart from
// Serial.cpp because the kernel's termios2 definitions clash with the C library's.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cstdint>

extern "C" int ioctl(int fd, unsigned long request, ...);

int ser_set_custom_baud(int h, std::uint32_t baud)
{
    struct termios2 t;
    if (h < 0 || ioctl(h, TCGETS2, &t) != 0)
        return 0;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    t.c_cflag &= ~(CBAUD << IBSHIFT);
    t.c_cflag |= BOTHER << IBSHIFT;
    return ioctl(h, TCSETS2, &t) == 0 ? 1 : 0;
}
