// Entry point of the game binary: the window by default, or a tool named as the first argument.
#include <cstdio>

int main() {
    std::puts("tangberry");
    return 0;
}
