#pragma once
#include <QString>
#include <string>

namespace varnisto {

// Makes Qt's own texts (the buttons of the message boxes, the edits' context menus) speak
// `locale`: loads qtbase_<locale>.qm from Qt's translation folder in place of the one loaded
// before. "en", an empty locale or one Qt has no translation for leaves them in English.
// The locale is a plain name (see parse_locale_line): it is never used as a path. Returns
// the file loaded, empty when none is.
QString use_qt_translation(const std::string& locale);

}  // namespace varnisto
