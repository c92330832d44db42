// The pictures the build drew are the ones the program draws: the icon buttons and the logo
// show the same pixels as when they were drawn at every start.
#include <QIcon>
#include <QPixmap>
#include <QTest>

#include "ui/icons.h"
#include "ui/picture_drawing.h"

using namespace varnisto;

namespace {

QImage pixels(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

QImage at(const QIcon& icon, int size) { return pixels(icon.pixmap(QSize(size, size), 1.0).toImage()); }

}  // namespace

class TestDrawnPictures : public QObject {
    Q_OBJECT
private slots:
    void icons_show_what_the_program_draws();
    void logo_is_what_the_program_draws();
};

void TestDrawnPictures::icons_show_what_the_program_draws() {
    const std::pair<QIcon, QImage> icons[] = {{information_icon(), pictures::information()},
                                              {options_icon(), pictures::options()},
                                              {close_icon(), pictures::close()}};
    for (const auto& [stored, picture] : icons) {
        QCOMPARE(at(stored, 64), pixels(picture));
        // As an icon holding only the drawn picture shows it: at the buttons' size, and at the
        // sizes of screens that scale (the buttons at 1.25, 1.5 and 2 times).
        const QIcon drawn(QPixmap::fromImage(picture));
        for (const int size : {pictures::Button_Icon_Size, 50, 60, 80})
            QCOMPARE(at(stored, size), at(drawn, size));
        for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            const QSize size(pictures::Button_Icon_Size, pictures::Button_Icon_Size);
            QCOMPARE(pixels(stored.pixmap(size, 1.0, mode).toImage()),
                     pixels(drawn.pixmap(size, 1.0, mode).toImage()));
        }
    }
}

void TestDrawnPictures::logo_is_what_the_program_draws() {
    QCOMPARE(pixels(logo_picture().toImage()), pixels(pictures::logo()));
    QCOMPARE(logo_picture().size(), QSize(81, 81));
}

QTEST_MAIN(TestDrawnPictures)
#include "test_drawn_pictures.moc"
