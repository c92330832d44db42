#include "ui/qt_translation.h"

#include <algorithm>
#include <string_view>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "ui/qt_text.h"

namespace varnisto {

namespace {

// Two or three small letters, then optionally "_" and two to four letters or digits ("pt_BR"),
// checked by hand: a regular expression compiled its matcher at every start.
bool plain_locale(std::string_view name) {
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto alnum = [&lower](char c) { return lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    size_t lang = 0;
    while (lang < name.size() && lower(name[lang])) ++lang;
    if (lang < 2 || lang > 3) return false;
    if (lang == name.size()) return true;
    const std::string_view rest = name.substr(lang + 1);
    if (name[lang] != '_' || rest.size() < 2 || rest.size() > 4) return false;
    return std::all_of(rest.begin(), rest.end(), alnum);
}

}  // namespace

QString use_qt_translation(const std::string& locale) {
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (locale == "en" || !plain_locale(locale)) return {};
    const QString name = to_q(locale);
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
