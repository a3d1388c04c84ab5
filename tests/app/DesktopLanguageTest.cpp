// The window in the desktop's language: which language a list of desktop languages gives, and the window's
// texts under English (no Chinese anywhere) and under Chinese (the design's captions, no stray English).
#include "app/frame/DesktopLanguage.h"

#include "AppFixture.h"
#include "app/batch/BatchSummary.h"
#include "app/batch/ExistingCopiesQuestion.h"
#include "app/batch/ReplaceConfirmation.h"
#include "app/dialogs/uAboutBox.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace lumora {

using test::TAppFixture;
using test::WaitUntilIdle;

namespace {

// Every text a user or a screen reader meets in a widget and its children: captions, list items, tooltips,
// accessible names and descriptions, window titles, and the menus' items. Each with where it was found.
QStringList TextsOf(const QWidget& top) {
    QStringList texts;
    const auto add = [&texts](const QObject& owner, const QString& text) {
        if (!text.isEmpty())
            texts.append(
                QStringLiteral("%1 [%2]: %3").arg(owner.objectName(), owner.metaObject()->className(), text));
    };
    QList<const QWidget*> widgets{&top};
    for (const QWidget* child : top.findChildren<QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        add(*widget, widget->windowTitle());
        add(*widget, widget->toolTip());
        add(*widget, widget->accessibleName());
        add(*widget, widget->accessibleDescription());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) add(*widget, label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) add(*widget, button->text());
        if (const auto* box = qobject_cast<const QMessageBox*>(widget)) add(*widget, box->detailedText());
        if (const auto* list = qobject_cast<const QComboBox*>(widget))
            for (int item = 0; item < list->count(); ++item)
                add(*widget, list->itemText(item));
        for (const QAction* action : widget->actions()) {
            add(*action, action->text());
            add(*action, action->toolTip());
        }
    }
    return texts;
}

QStringList Matching(const QStringList& texts, const QRegularExpression& pattern) {
    QStringList found;
    for (const QString& text : texts)
        if (pattern.match(text.section(QStringLiteral("]: "), 1)).hasMatch()) found.append(text);
    return found;
}

const QRegularExpression kChinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));

// English words on a Chinese desktop: Latin words except the design's own (the name, the shortcuts and key
// names, the file types and the examples of the date lists, the web address, the program's name in the boxes'
// titles) and the names of the test's files.
QStringList StrayEnglish(const QStringList& texts) {
    static const QRegularExpression designsOwn(QStringLiteral(
        "https://\\S+|/"
        "\\S+|\\b(red|copy\\d|\\d+)(-lumora)?\\.(png|jpg)|Lumora|lumora|\\.jpg?…?|Ctrl\\+O|\\bEsc\\b|Euristic|"
        "Web|June?|PM|\\bx\\b|\\*\\.\\w+|Portable Network Graphics"));
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    for (const QString& text : texts)
        if (latinWord
                .match(QString(text.section(QStringLiteral("]: "), 1))
                           .remove(QCoreApplication::applicationName())
                           .remove(designsOwn))
                .hasMatch())
            found.append(text);
    return found;
}

// The window, walked: at start, with each option's panel shown, after a batch over one picture, and the
// boxes it shows: the replace question, the question about existing copies, the end-of-run summary, About.
QStringList WalkTheWindow(TAppFixture& fixture, int watermarkKind) {
    QStringList texts;
    TfrmLumora window({});
    window.cmbWatermark->setCurrentIndex(watermarkKind);
    window.cmbWatermarkChange(window.cmbWatermark);
    texts += TextsOf(window);
    for (QAction* option : {window.aSharpen, window.aResize, window.aAddWatermark, window.aReplaceOriginal,
                            window.aCreateCopy, window.aEnhanceColors}) {
        option->trigger();
        texts += TextsOf(window);
    }
    window.cmbResize->setCurrentIndex(4); // the custom size's fields
    window.cmbResizeChange(window.cmbResize);
    texts += TextsOf(window);

    window.ReplaceFileList({fixture.Red});
    if (!WaitUntilIdle(window)) return {QStringLiteral("the picture did not load")};
    window.bGo->click();
    if (!WaitUntilIdle(window)) return {QStringLiteral("the batch did not end")};
    texts += TextsOf(window);

    texts += TextsOf(*CreateReplaceConfirmation(&window, 1, true));
    texts += TextsOf(*CreateReplaceConfirmation(&window, 3, false));
    texts += TextsOf(*CreateExistingCopiesQuestion(&window, {fixture.Red}, 1));
    QStringList many;
    for (int i = 0; i < 8; ++i)
        many.append(fixture.Path(QStringLiteral("copy%1.jpg").arg(i)));
    texts += TextsOf(*CreateExistingCopiesQuestion(&window, many, 9));
    TBatchSummary summary;
    summary.AddWritten(fixture.Red, true);
    summary.Skipped = 1;
    for (int i = 0; i < 12; ++i)
        summary.AddNotWritten(fixture.Path(QStringLiteral("%1.png").arg(i)), QStringLiteral("x"));
    ShowBatchSummary(&window, summary);
    for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
        texts += TextsOf(*box);
        box->close();
    }
    texts += TextsOf(TAboutBox(&window));
    return texts;
}

} // namespace

class TDesktopLanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void TheDesktopsLanguagesChooseTheWindowsLanguage_data() {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QStringList>("translated");
        QTest::addColumn<QString>("chosen");
        const QStringList shipped{QStringLiteral("en"), QStringLiteral("zh")};
        QTest::newRow("C locale") << QStringList{"C"} << shipped << QString();
        QTest::newRow("POSIX") << QStringList{"POSIX"} << shipped << QString();
        QTest::newRow("no list") << QStringList{} << shipped << QString();
        QTest::newRow("Chinese") << QStringList{"zh-CN", "zh-Hans-CN", "zh"} << shipped
                                 << QStringLiteral("zh-CN");
        QTest::newRow("Chinese, no file")
            << QStringList{"zh-TW", "zh-Hant-TW"} << QStringList{} << QStringLiteral("zh-TW");
        QTest::newRow("English") << QStringList{"en-US", "en-Latn-US", "en"} << shipped
                                 << QStringLiteral("en-US");
        QTest::newRow("German: English")
            << QStringList{"de-DE", "de-Latn-DE", "de"} << shipped << QStringLiteral("en");
        QTest::newRow("German of its own")
            << QStringList{"de-DE", "de"} << QStringList{"de", "en"} << QStringLiteral("de-DE");
        QTest::newRow("German, then Chinese")
            << QStringList{"de", "zh-CN"} << shipped << QStringLiteral("zh-CN");
        QTest::newRow("Brazilian not served by pt_PT")
            << QStringList{"pt-BR"} << QStringList{"pt_PT", "en"} << QStringLiteral("en");
    }
    void TheDesktopsLanguagesChooseTheWindowsLanguage() {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QStringList, translated);
        QFETCH(QString, chosen);
        QCOMPARE(ChooseWindowLanguage(uiLanguages, translated), chosen);
    }

    void TheProgramCarriesItsTranslations() {
        QCOMPARE(TranslatedLanguages(), (QStringList{QStringLiteral("en"), QStringLiteral("zh")}));
    }

    void UnderEnglishNoChineseShows() {
        TAppFixture fixture;
        const TDesktopLanguage language({QStringLiteral("en-GB"), QStringLiteral("en")});
        const QStringList texts = WalkTheWindow(fixture, 3);
        QVERIFY2(texts.size() > 100, qPrintable(texts.join(u'\n')));
        const QStringList chinese = Matching(texts, kChinese);
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(u'\n')));
        // Spot checks that the English is the translation, not a fallback.
        QVERIFY(texts.contains(QStringLiteral("bGo [QPushButton]: Go")));
        QVERIFY(texts.contains(QStringLiteral("lFilesInfo [QLabel]: 1 of 1 picture")));
        QVERIFY(texts.contains(QStringLiteral("lFilesInfo [QLabel]: 0 of 0 pictures")));
    }

    void UnderChineseTheDesignsCaptionsStayAndNoEnglishStrays() {
        TAppFixture fixture;
        const TDesktopLanguage language(
            {QStringLiteral("zh-CN"), QStringLiteral("zh-Hans-CN"), QStringLiteral("zh")});
        const QStringList texts = WalkTheWindow(fixture, 5); // custom text: a date would be the locale's
        const QStringList english = StrayEnglish(texts);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u'\n')));
        for (const char* caption :
             {"lEnhanceColorsEx [lumora::TClickLabel]: 加强颜色", "lResizeTitle [QLabel]: 调整图像大小",
              "bCancel [QPushButton]: 关闭", "bGo [QPushButton]: 执行", "lFilesInfo [QLabel]: 0 至 0 图片",
              "lFilesInfo [QLabel]: 1 至 1 图片", "OKButton [QPushButton]: 确定"})
            QVERIFY2(texts.contains(QString::fromUtf8(caption)), caption);
        QVERIFY(!Matching(texts, QRegularExpression(QStringLiteral("右下角$"))).isEmpty());
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TDesktopLanguageTest)
#include "DesktopLanguageTest.moc"
