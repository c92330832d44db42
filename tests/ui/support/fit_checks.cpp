#include "fit_checks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <filesystem>

#include "app/settings.h"
#include "lang/language_file.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/line_test_dialog.h"
#include "ui/modbus_dialog.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/options_dialog.h"
#include "ui/params_dialog.h"

namespace varnisto::test {

namespace fs = std::filesystem;

ShippedProgram::ShippedProgram(const std::string& language) {
    const fs::path shipped = fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE";
    fs::create_directories(dir / "LANGUAGE");
    for (const auto& entry : fs::directory_iterator(shipped)) fs::copy(entry.path(), dir / "LANGUAGE");
    // English.lng is made from the built-in texts when the program folder is staged.
    write_text(dir / "LANGUAGE" / "English.lng", language_file_text(StringTable{}, "English"));
    fs::create_directories(dir / "PROJECTS");
    fs::copy(fixtures_dir() / "image_full", dir / "PROJECTS" / "Plant", fs::copy_options::recursive);
    fs::create_directories(dir / "PROJECTS" / "Plant" / "bin");
    Settings s;
    s.projectname = "Plant";
    s.language = language;
    write_settings(dir / "Varnisto.xml", s);
    window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
    window->open_url = [](const QUrl&) { return true; };
}

std::vector<QWidget*> ShippedProgram::windows() const {
    // The dialogs are made when first needed: asking for each makes it, as opening it would.
    TFVarnistoreFirmWare& w = *window;
    return {&w,           &w.FNew_Project(), &w.FOpenConf(),  &w.FAbout(), &w.FSoftOptions(),
            &w.FParGen(), &w.FDALI_Access(), &w.FSetAccess(), &w.FBoot(),  &w.FSetAccess().FLineTest()};
}

namespace {

QString where(const QWidget* w) {
    QString path =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return w->window()->objectName() + QLatin1Char('/') + path;
}

// Mnemonic marks are not drawn.
QString drawn(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int widest_line(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

void report(QStringList& out, const QWidget* w, const QString& text, int needs, int has) {
    out << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(where(w), text).arg(needs).arg(has);
}

// The room a widget's text has before the edge of the widget holding it cuts it.
int room_in_parent(const QWidget* w, int left_in_widget) {
    const QWidget* parent = w->parentWidget();
    if (parent == nullptr || w->isWindow()) return QWIDGETSIZE_MAX;
    return parent->width() - (w->x() + left_in_widget);
}

void check_label(QStringList& out, const QLabel* l) {
    if (l->text().isEmpty() || l->wordWrap()) return;
    const QRect contents = l->contentsRect().adjusted(l->margin(), 0, -l->margin(), 0);
    int needs = 0;
    QString shown = l->text();
    if (l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        shown = doc.toPlainText();
        needs = static_cast<int>(std::ceil(doc.idealWidth()));
    } else {
        needs = widest_line(l->fontMetrics(), l->text());
    }
    int has = contents.width();
    // Right- or centre-aligned text starts further right; left-aligned text at the left.
    int left = contents.left();
    if (l->alignment() & Qt::AlignRight) left = contents.right() - needs;
    if (l->alignment() & Qt::AlignHCenter) left = contents.left() + (contents.width() - needs) / 2;
    has = std::min(has, room_in_parent(l, std::max(left, 0)) + std::max(0, left - contents.left()));
    if (needs > has) {
        report(out, l, shown, needs, has);
        return;
    }
    // A text that runs up to the control beside it reads as part of it.
    constexpr int gap = 3;
    const int text_right = l->x() + left + needs;
    const QWidget* parent = l->parentWidget();
    if (parent == nullptr || l->isWindow() || !(l->alignment() & Qt::AlignLeft)) return;
    for (const QObject* o : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(o);
        if (sibling == nullptr || sibling == l || sibling->isHidden() || qobject_cast<const QLabel*>(sibling))
            continue;
        const QRect g = sibling->geometry();
        const bool beside = g.left() > l->x() && g.top() < l->geometry().bottom() && g.bottom() > l->y();
        if (beside && g.left() < text_right + gap)
            out << QStringLiteral("%1: \"%2\" touches %3").arg(where(l), shown, sibling->objectName());
    }
}

void check_button(QStringList& out, const QAbstractButton* b) {
    const QString text = drawn(b->text());
    if (text.isEmpty()) return;
    QRect contents;
    if (const auto* push = qobject_cast<const QPushButton*>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.rect = push->rect();
        opt.text = push->text();
        contents = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        // The style's own text padding inside the contents.
        contents.adjust(2, 0, -2, 0);
    } else if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.rect = b->rect();
        opt.text = b->text();
        const bool check = qobject_cast<const QCheckBox*>(b) != nullptr;
        contents = b->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
    } else {
        return;  // tool buttons show icons
    }
    const int needs = widest_line(b->fontMetrics(), text);
    const int has = std::min(contents.width(), room_in_parent(b, contents.left()));
    if (needs > has) report(out, b, text, needs, has);
}

void check_group(QStringList& out, const QGroupBox* g) {
    if (g->title().isEmpty()) return;
    const int needs = g->fontMetrics().horizontalAdvance(drawn(g->title()));
    const int has = g->width() - 16;  // the title's indent at both ends
    if (needs > has) report(out, g, g->title(), needs, has);
}

void check_tabs(QStringList& out, const QTabBar* bar) {
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = drawn(bar->tabText(i));
        if (text.isEmpty() || !bar->isTabVisible(i)) continue;
        const int needs = bar->fontMetrics().horizontalAdvance(text) + space;
        const QRect tab = bar->tabRect(i);
        const int has = std::min(tab.width(), bar->width() - tab.left());
        if (needs > has) report(out, bar, text, needs, has);
    }
}

void check_header(QStringList& out, const QHeaderView* h) {
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics fm(h->font());
    for (int s = 0; s < h->count(); ++s) {
        if (h->isSectionHidden(s) || h->sectionSize(s) == 0) continue;
        const QString text = h->model()->headerData(s, h->orientation(), Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty()) continue;
        const int needs = widest_line(fm, text) + 2 * margin;
        const int has = h->sectionSize(s);
        if (needs > has) report(out, h, QStringLiteral("%1 (column %2)").arg(text).arg(s), needs, has);
    }
}

}  // namespace

QStringList clipped_texts(QWidget* window) {
    QStringList out;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w->window() != window || !w->isVisibleTo(window)) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            check_label(out, l);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            check_button(out, b);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            check_group(out, g);
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            check_tabs(out, t);
        } else if (auto* h = qobject_cast<QHeaderView*>(w);
                   h && h->orientation() == Qt::Horizontal && h->model()) {
            check_header(out, h);
        }
    }
    return out;
}

}  // namespace varnisto::test
