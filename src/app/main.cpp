#include <cstdio>

int main() {
    std::puts("Kobaltix: the timer core is built; the timer window is not there yet.");
    return 0;
}
