// The windows on a 1600 x 1000 screen at Qt's scale factor 2: 800 x 500 for the windows.
#include "fit_screen.h"

int main(int argc, char** argv) {
    return varnisto::test::run_fit_screen_tests(argc, argv, "scaled.json", "2");
}
