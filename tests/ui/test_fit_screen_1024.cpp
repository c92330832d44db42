// The windows on a 1024 x 768 screen, where DALI Access is wider than the screen and the
// parameters dialog taller.
#include "fit_screen.h"

int main(int argc, char** argv) {
    return varnisto::test::run_fit_screen_tests(argc, argv, "small.json", "1");
}
