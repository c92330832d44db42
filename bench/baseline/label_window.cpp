// Baseline of the start-up benchmark: the empty window with one line of text, which loads the
// system's font database, a cost every window that shows text pays. Links Qt Widgets only.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.resize(694, 440);
    (new QLabel(QStringLiteral("Begin"), &w))->adjustSize();
    w.show();
    QApplication::processEvents();
    w.repaint();
    return 0;
}
