#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

#include "ui/qt_text.h"

namespace varnisto {

QString use_qt_translation(const std::string& locale) {
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString name = to_q(locale);
    static const QRegularExpression plain(QStringLiteral("^[a-z]{2,3}(_[A-Za-z0-9]{2,4})?$"));
    if (name.isEmpty() || name == QLatin1String("en") || !plain.match(name).hasMatch()) return {};
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + name,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return {};
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return translator->filePath();
}

}  // namespace varnisto
