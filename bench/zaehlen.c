/* The bare reference for the reader benchmark: reads standard input in
   64 KiB blocks with read() and only counts words, split at the same six
   whitespace bytes as the entry reader. Prints the count. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
    static char puffer[1 << 16];
    unsigned long long woerter = 0;
    int im_wort = 0;
    ssize_t n;
    while ((n = read(0, puffer, sizeof puffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            char c = puffer[i];
            int leer = c == ' ' || (c >= '\t' && c <= '\r');
            woerter += !leer && !im_wort;
            im_wort = !leer;
        }
    }
    if (n < 0) {
        perror("zaehlen");
        return 1;
    }
    printf("%llu\n", woerter);
    return 0;
}
