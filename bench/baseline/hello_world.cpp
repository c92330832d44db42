// The command-line benchmark's floor: a C++ program that prints one line with iostreams, as
// `varnisto-cli --version` does, and nothing else.
#include <iostream>

int main() {
    std::cout << "hello, world\n";
    return 0;
}
