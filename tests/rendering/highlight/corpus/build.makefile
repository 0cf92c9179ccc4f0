CC ?= gcc
CFLAGS := -O2 -Wall
SRC = $(wildcard src/*.c)

all: app

app: $(SRC:.c=.o)
	$(CC) $(CFLAGS) -o $@ $^

.PHONY: clean
clean:
	rm -f app src/*.o
