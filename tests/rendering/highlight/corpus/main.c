#include <stdio.h>
#define MAX(a, b) ((a) > (b) ? (a) : (b))

int main(int argc, char **argv) {
    /* print the arguments */
    for (int i = 0; i < argc; ++i)
        printf("%d: %s\n", i, argv[i]);
    return MAX(0, argc - 1) & 0xff;
}
