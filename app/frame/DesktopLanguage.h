#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

namespace lumora {

// The language the window speaks for the desktop's list of languages, most wanted first (as
// QLocale::uiLanguages gives it):
// - the C or POSIX locale names no language: the window keeps its own texts, the design's;
// - Chinese keeps the design's captions and turns the texts written in English into Chinese;
// - a language with a translation of its own gets that;
// - any other language, when none of the list has one, gets English.
// Names are like "zh-CN" or "en"; an empty result means the window's own texts.
QString ChooseWindowLanguage(const QStringList& uiLanguages, const QStringList& translatedLanguages);

// The languages the program carries a translation for, as named by their files ("en", "zh_CN").
QStringList TranslatedLanguages();

// Installs the translations of the chosen language into the application, the program's own and Qt's (for
// its buttons and dialogs), for as long as it lives.
class TDesktopLanguage {
  public:
    explicit TDesktopLanguage(const QStringList& uiLanguages);
    TDesktopLanguage(const TDesktopLanguage&) = delete;
    TDesktopLanguage& operator=(const TDesktopLanguage&) = delete;

    // The chosen language, empty for the window's own texts.
    const QString& Language() const { return FLanguage; }

  private:
    QString FLanguage;
    // A translator leaves the application when it is destroyed.
    QTranslator FOwn;
    QTranslator FQt;
};

} // namespace lumora
