// The translation files: every text the code hands to the translation system is in each file, none is left
// over, English translates every one of them, and each translation keeps its text's placeholders.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace lumora {

namespace {

// Compares the .ts files with the code and with themselves. ReadMessages turns a file into a list
// of TMessage, and the tests search that list and gather their findings as text, so that one
// failure names them together. The first test runs lupdate on a copy in a temporary folder and
// compares the result with the shipped file, which stays unchanged. The folder of the translations
// and the file with the lupdate command come in as the macros LUMORA_TRANSLATIONS and
// LUMORA_LUPDATE_COMMAND.
struct TMessage {
    QString Context;
    QString Source;
    QString Type;             // "" for a finished translation; "unfinished", "vanished", "obsolete"
    QStringList Translations; // one, or one per plural form
};

// The .ts file's messages; a control character is kept as a <byte value="xd"/> element inside the text.
QList<TMessage> ReadMessages(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty list, as does malformed XML at the end.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    QList<TMessage> messages;
    QString context;
    // The string that character data goes to, or null outside a source or translation. It points
    // into the last message, so it is set anew whenever a string is appended.
    QString* text = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // readElementText also consumes the closing tag. The context then holds for the
            // messages that follow, until the next name.
            if (xml.name() == u"name") context = xml.readElementText();
            if (xml.name() == u"message") messages.append({context, {}, {}, {}});
            if (xml.name() == u"source") text = &messages.last().Source;
            if (xml.name() == u"translation") {
                messages.last().Type = xml.attributes().value(QStringLiteral("type")).toString();
                // Added even before any text is read, so an empty translation counts as one empty
                // string and not as none.
                messages.last().Translations.append(QString());
                text = &messages.last().Translations.last();
            }
            if (xml.name() == u"numerusform") {
                QStringList& forms = messages.last().Translations;
                // With plural forms, the white space before the first form has already landed in
                // the entry added for the translation; it is dropped, so that only the forms
                // remain.
                if (forms.size() == 1 && forms.first().trimmed().isEmpty()) forms.clear();
                forms.append(QString());
                text = &forms.last();
            }
            // The value "xd" loses its x and is read as hexadecimal: d is 13, the carriage return.
            if (xml.name() == u"byte" && text)
                text->append(
                    QChar(xml.attributes().value(QStringLiteral("value")).mid(1).toUInt(nullptr, 16)));
        } else if (xml.isCharacters() && text) {
            text->append(xml.text());
        } else if (xml.isEndElement() && xml.name() != u"byte") {
            // The end of a byte element must not reset the target, since the text after the
            // control character belongs to the same string.
            text = nullptr;
        }
    }
    return xml.hasError() ? QList<TMessage>{} : messages;
}

QString Name(const TMessage& message) {
    return message.Context + QStringLiteral(": ") + message.Source;
}

QStringList Placeholders(const QString& text) {
    // Matches % with a single digit or with n, such as %1 or %n.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.append(match.captured());
    // Sorted and without duplicates, so a translation may reorder or repeat placeholders: "%2: %1,
    // %1" and "%1 of %2" both give %1, %2.
    found.sort();
    found.removeDuplicates();
    return found;
}

QStringList ShippedFiles() {
    QStringList files;
    for (const QString& name : QDir(QStringLiteral(LUMORA_TRANSLATIONS)).entryList({QStringLiteral("*.ts")}))
        files.append(QStringLiteral(LUMORA_TRANSLATIONS "/") + name);
    return files;
}

} // namespace

class TTranslationFilesTest : public QObject {
    Q_OBJECT

  private slots:
    // lupdate over the code leaves each file as it is: no text of the window is missing and none is left
    // over.
    void EachFileHoldsExactlyTheTextsOfTheCode() {
        QFile commandFile(QStringLiteral(LUMORA_LUPDATE_COMMAND));
        QVERIFY(commandFile.open(QIODevice::ReadOnly));
        // The file holds one argument per line, so arguments with spaces need no quoting. Skipping
        // empty parts drops the one after a final line break.
        QStringList command = QString::fromUtf8(commandFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The first line is the program; what remains in the list are its arguments.
        const QString lupdate = command.takeFirst();
        const QStringList shipped = ShippedFiles();
        // The number of shipped languages; it has to change when a translation is added.
        QCOMPARE(shipped.size(), 2);
        QTemporaryDir folder;
        for (const QString& path : shipped) {
            const QString refreshed = folder.filePath(QFileInfo(path).fileName());
            QVERIFY(QFile::copy(path, refreshed));
            QProcess run;
            run.start(lupdate, command + QStringList{QStringLiteral("-ts"), refreshed});
            // False after two minutes, and also when the program could not be started.
            QVERIFY(run.waitForFinished(120000));
            QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());

            QStringList changes;
            const QList<TMessage> before = ReadMessages(path);
            // lupdate marks a text the code no longer has as vanished or obsolete, and adds a new
            // one as a further message. So a mark means "left over", and a message unknown to the
            // shipped file means "missing".
            for (const TMessage& message : ReadMessages(refreshed))
                if (message.Type == u"vanished" || message.Type == u"obsolete")
                    changes.append(QStringLiteral("left over: ") + Name(message));
                else if (std::none_of(before.begin(), before.end(), [&](const TMessage& known) {
                             return known.Context == message.Context && known.Source == message.Source;
                         }))
                    changes.append(QStringLiteral("missing: ") + Name(message));
            QVERIFY2(changes.isEmpty(), qPrintable(path + u'\n' + changes.join(u'\n')));
            // Rules out a shipped file that could not be read, which would give an empty list.
            QVERIFY(!before.isEmpty());
        }
    }

    void EnglishTranslatesEveryTextWithoutChinese() {
        // The ranges cover the ideographs and also the punctuation, such as 。 (U+3002) and the
        // full-width ， (U+FF0C).
        static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
        QStringList faults;
        for (const TMessage& message : ReadMessages(QStringLiteral(LUMORA_TRANSLATIONS "/lumora_en.ts"))) {
            // A finished message has no type, so an unfinished one is a fault even if its text is
            // filled in.
            if (!message.Type.isEmpty()) faults.append(message.Type + QStringLiteral(": ") + Name(message));
            for (const QString& translation : message.Translations)
                if (translation.isEmpty() || chinese.match(translation).hasMatch())
                    faults.append(QStringLiteral("not English: ") + Name(message));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A translation that drops or invents a placeholder shows "%1" or loses the number.
    void EachTranslationKeepsItsPlaceholders() {
        // Messages with a type are passed over. Each plural form is compared by itself, so a
        // singular form without %n is a fault when the source has it.
        QStringList faults;
        for (const QString& path : ShippedFiles())
            for (const TMessage& message : ReadMessages(path))
                for (const QString& translation : message.Translations)
                    if (message.Type.isEmpty() && Placeholders(translation) != Placeholders(message.Source))
                        faults.append(QFileInfo(path).fileName() + QStringLiteral(": ") + Name(message) +
                                      QStringLiteral(" → ") + translation);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

} // namespace lumora

QTEST_MAIN(lumora::TTranslationFilesTest)
#include "TranslationFilesTest.moc"
