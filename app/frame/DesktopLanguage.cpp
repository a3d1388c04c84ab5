/*
 * Picks the window's language from the desktop's list and loads translators for it. The
 * constructor matches the wanted languages against the names of the translation files in the
 * resources. An empty choice installs nothing.
 */
#include "app/frame/DesktopLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace lumora {

namespace {

const QString kTranslationsFolder = QStringLiteral(":/translations");
const QString kOwnPrefix = QStringLiteral("lumora_");
const QString kEnglish = QStringLiteral("en");

bool NamesNoLanguage(const QString& language) {
    return language == u"C" || language == u"POSIX";
}

// "zh-CN" and "zh_CN" alike, and a bare language for a regional one ("en-GB" is served by "en").
bool Serves(const QString& translation, const QString& language) {
    // "en-GB" becomes "en_GB", whose first section "en" matches; a wanted "en" is not served by a
    // translation "en_GB".
    const QString wanted = QString(language).replace(u'-', u'_');
    return wanted == translation || wanted.section(u'_', 0, 0) == translation;
}

} // namespace

QString ChooseWindowLanguage(const QStringList& uiLanguages, const QStringList& translatedLanguages) {
    // The first entry that decides wins: with only "en" translated, "fr" is passed over in {"fr",
    // "en-GB"} and "en-GB" returned.
    for (const QString& language : uiLanguages) {
        if (NamesNoLanguage(language)) return {};
        // Chinese needs no translation file to be chosen.
        if (language.startsWith(u"zh")) return language;
        for (const QString& translation : translatedLanguages)
            if (Serves(translation, language)) return language;
    }
    return uiLanguages.isEmpty() ? QString() : kEnglish;
}

QStringList TranslatedLanguages() {
    QStringList languages;
    // "lumora_zh_CN.qm" loses its prefix and the three characters of ".qm", leaving "zh_CN".
    for (const QString& file : QDir(kTranslationsFolder).entryList({kOwnPrefix + QStringLiteral("*.qm")}, QDir::Files))
        languages.append(file.mid(kOwnPrefix.size()).chopped(3));
    return languages;
}

TDesktopLanguage::TDesktopLanguage(const QStringList& uiLanguages)
    : FLanguage(ChooseWindowLanguage(uiLanguages, TranslatedLanguages())) {
    if (FLanguage.isEmpty()) return;
    // QTranslator looks for the most specific file first: lumora_zh_CN for "zh-CN", lumora_en for "en-GB".
    const QLocale locale(FLanguage);
    if (FOwn.load(locale, QStringLiteral("lumora"), QStringLiteral("_"), kTranslationsFolder))
        QCoreApplication::installTranslator(&FOwn);
    // Loaded independently of the program's own; installed later, it is searched first.
    if (FQt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&FQt);
}

} // namespace lumora
