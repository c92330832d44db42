// The user manual (F1) and the README name every command of varnisto-cli and every key that an
// action or shortcut of the program's windows defines, so neither can fall behind the program.
#include <QAction>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QTextDocument>
#include <QtTest>
#include <map>

#include "fit_checks.h"
#include "run_program.h"
#include "test_files.h"
#include "ui/data_map_dialog.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

fs::path source_root() { return test::fixtures_dir().parent_path().parent_path(); }

QString read_source(const fs::path& relative) {
    return QString::fromStdString(test::read_text(source_root() / relative));
}

// The commands as `varnisto-cli help` lists them: "  NAME ARGS" lines, the summary under each
// indented further.
QStringList cli_commands() {
    const test::ProgramRun run = test::run_cli({"help"});
    QStringList names;
    static const QRegularExpression line(QStringLiteral("^  ([a-z][a-z0-9-]*)(\\s|$)"));
    for (const QString& l : QString::fromStdString(run.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch()) names << m.captured(1);
    }
    return names;
}

// Every key sequence of an action or a shortcut of the windows, with the window defining it.
std::map<QString, QString> defined_keys(const std::vector<QWidget*>& windows) {
    std::map<QString, QString> keys;
    auto add = [&keys](const QList<QKeySequence>& sequences, const QObject* owner) {
        const auto* parent = qobject_cast<const QWidget*>(owner->parent());
        const QString where = (parent != nullptr ? parent->window()->objectName() : QString()) +
                              QLatin1Char('/') + owner->objectName();
        for (const QKeySequence& k : sequences)
            if (!k.isEmpty()) keys.emplace(k.toString(QKeySequence::PortableText), where);
    };
    for (const QWidget* w : windows) {
        for (const QAction* a : w->findChildren<QAction*>()) add(a->shortcuts(), a);
        for (const QShortcut* s : w->findChildren<QShortcut*>()) add(s->keys(), s);
    }
    return keys;
}

// Lists each missing item in the log (a failure message would be cut) and fails when any is.
void expect_none_missing(const QStringList& missing) {
    for (const QString& m : missing) qWarning("missing: %s", qPrintable(m));
    QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + QStringLiteral(" missing")));
}

// What the manual marks as keys: the text of each <kbd>, as a reader sees it.
QSet<QString> manual_keys(const QString& html) {
    QSet<QString> keys;
    static const QRegularExpression kbd(QStringLiteral("<kbd>(.*?)</kbd>"));
    for (auto it = kbd.globalMatch(html); it.hasNext();) {
        QTextDocument doc;
        doc.setHtml(it.next().captured(1));
        keys.insert(doc.toPlainText().trimmed());
    }
    return keys;
}

// What the README marks as code: the text between backticks.
QSet<QString> readme_codes(const QString& markdown) {
    QSet<QString> codes;
    static const QRegularExpression code(QStringLiteral("`([^`\\n]+)`"));
    for (auto it = code.globalMatch(markdown); it.hasNext();) codes.insert(it.next().captured(1));
    return codes;
}

QString plain_text(const QString& html) {
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

}  // namespace

class TestManualNamesEverything : public QObject {
    Q_OBJECT
private slots:
    void every_command_of_the_command_line() {
        const QStringList commands = cli_commands();
        QVERIFY2(commands.contains(QStringLiteral("build")), qPrintable(commands.join(QLatin1Char(' '))));
        const QString manual = plain_text(read_source("share/MANUAL/index.html"));
        const QString readme = read_source("README.md");
        QStringList missing;
        for (const QString& c : commands) {
            const QRegularExpression named(QStringLiteral("varnisto-cli\\s+%1(?![a-z0-9-])").arg(c));
            if (!manual.contains(named)) missing << QStringLiteral("manual: varnisto-cli ") + c;
            if (!readme.contains(named)) missing << QStringLiteral("README: varnisto-cli ") + c;
        }
        expect_none_missing(missing);
    }

    void every_key_the_windows_define() {
        test::ShippedProgram p("English");
        std::vector<QWidget*> windows = p.windows();  // makes every dialog, as opening it would
        windows.push_back(&p.window->FDataMap());
        const std::map<QString, QString> keys = defined_keys(windows);
        QVERIFY(keys.count(QStringLiteral("F1")) == 1);
        const QSet<QString> in_manual = manual_keys(read_source("share/MANUAL/index.html"));
        const QSet<QString> in_readme = readme_codes(read_source("README.md"));
        QStringList missing;
        for (const auto& [key, where] : keys) {
            if (!in_manual.contains(key)) missing << QStringLiteral("manual: %1 (%2)").arg(key, where);
            if (!in_readme.contains(key)) missing << QStringLiteral("README: %1 (%2)").arg(key, where);
        }
        expect_none_missing(missing);
    }
};

QTEST_MAIN(TestManualNamesEverything)
#include "test_manual_names_everything.moc"
