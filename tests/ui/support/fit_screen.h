#pragma once
#include <QObject>

namespace varnisto::test {

// The windows on a screen smaller than some of them are designed for: each fits the
// screen's available area, keeps its designed size where the screen holds it, and every
// button in it can be scrolled to and pressed. Run on the screen a test program sets up.
class FitScreenTests : public QObject {
    Q_OBJECT
private slots:
    void every_window_fits_and_keeps_its_size_where_it_can();
    void every_button_can_be_reached_and_pressed();
    void long_lists_open_at_twenty_items();
    void parameters_dialog_stays_on_screen_as_its_boxes_open();
    void data_map_fits();
};

// Runs FitScreenTests on the offscreen screen described by tests/support/screens/`screen`
// (a JSON file), with Qt's scale factor `scale`.
int run_fit_screen_tests(int argc, char** argv, const char* screen, const char* scale);

}  // namespace varnisto::test
