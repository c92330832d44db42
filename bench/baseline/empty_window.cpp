// Baseline of the start-up benchmark: the least a Qt Widgets program does to paint a window of
// the main window's size, then quit. Links Qt Widgets only.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.resize(694, 440);
    w.show();
    QApplication::processEvents();
    w.repaint();
    return 0;
}
