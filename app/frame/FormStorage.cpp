#include "app/frame/FormStorage.h"

#include "app/dialogs/ErrorBox.h"
#include "platform/Registry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace lumora {

namespace {

// The thin border of a fixed window; a maximised window sits that far beyond the screen's corner.
constexpr int kThinBorder = 1;

// The window's own size, beside the design's placement values: those keep the design's size, so that an
// earlier version, which cannot resize the window, reads them as it wrote them.
const QString kSizeName = QStringLiteral("WindowSize");

// The placement's show commands.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

QSize ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

int PixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// A missing value, or one that is not an integer, gives the fallback.
int ReadInteger(const TRegistry& section, const QString& name, int fallback) {
    if (!section.ValueExists(name)) return fallback;
    bool ok = false;
    const int value = TrimStored(section.ReadString(name)).toInt(&ok);
    return ok ? value : fallback;
}

// The words of a position text, from the value named for the current screen size or, when that is missing or
// empty, from the plain name; none when both are.
std::optional<QStringList> ReadPositionWords(const TRegistry& section, const char* plainName) {
    const QSize screen = ScreenSize();
    const TStoredValue sized{.Name = plainName, .Kind = TStoredKind::Placement, .ScreenSized = true};
    for (const QString& name :
         {StoredName(sized, screen.width(), screen.height()), QString::fromLatin1(plainName)}) {
        if (!section.ValueExists(name)) continue;
        const QString text = TrimStored(section.ReadString(name));
        if (!text.isEmpty())
            return text.split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts);
    }
    return std::nullopt;
}

int WordAsInteger(const QStringList& words, int index, int fallback) {
    bool ok = false;
    const int value = index < words.size() ? words[index].toInt(&ok) : 0;
    return ok ? value : fallback;
}

QString FourIntegers(int a, int b, int c, int d) {
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// As the platform's placement does, a window that no screen would show is brought onto the primary screen.
QPoint OnSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame)) return frame.topLeft();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return frame.topLeft();
    const QRect area = primary->availableGeometry();
    return {qBound(area.left(), frame.left(), area.left() + area.width() - frame.width()),
            qBound(area.top(), frame.top(), area.top() + area.height() - frame.height())};
}

} // namespace

TFormStorage::TFormStorage(QWidget* form, QString key, std::unique_ptr<IStoredControls> controls)
    : QObject(form), FForm(form), FKey(std::move(key)), FControls(std::move(controls)) {
    form->installEventFilter(this);
}

TFormStorage::~TFormStorage() = default;

bool TFormStorage::eventFilter(QObject* watched, QEvent* event) {
    // Before the window's own handlers: the restore before it appears, the save before the close is decided.
    if (watched == FForm && event->type() == QEvent::Show && !event->spontaneous()) RestoreFormPlacement();
    if (watched == FForm && event->type() == QEvent::Close) SaveFormPlacement();
    return false;
}

// The window is made but not yet mapped, so its frame is not known: a plain move would put the inside's
// corner at the stored frame corner, and the window would come back a title bar higher and a border further
// left on every start. The window system is asked to put the frame's corner there instead.
void TFormStorage::PutFrameCorner(QPoint corner) {
    FForm->move(corner); // the widget's own idea of its place, which showing it would otherwise send again
    if (QWindow* window = FForm->windowHandle()) window->setFramePosition(corner);
}

void TFormStorage::RestoreFormPlacement() {
    try {
        Restore();
    } catch (const std::exception& error) {
        ShowErrorBox(FForm, QString::fromStdString(error.what()));
    }
    FMaxPosition = {-kThinBorder, -kThinBorder};
}

void TFormStorage::SaveFormPlacement() {
    if (!FRestored) return;
    try {
        Save();
    } catch (const std::exception& error) {
        ShowErrorBox(FForm, QString::fromStdString(error.what()));
    }
}

void TFormStorage::FormDestroy() {
    if (!FRestored || FSaved) return;
    FDestroying = true;
    SaveFormPlacement();
    FDestroying = false;
}

void TFormStorage::Restore() {
    FSaved = false;
    TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
    if (!section.OpenKey(FKey, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(FKey));
    // Without the section every value is missing.
    section.OpenKey(FKey + u'\\' + kStoreSection, false);
    // A version below 0 keeps the design's placement and options.
    if (StoredVersion(section) >= 0) {
        RestoreSize(section);
        RestorePlacement(section);
        RestoreWindowState(section);
        RestoreStoredOptions(section, *FControls);
    }
    FRestored = true;
}

void TFormStorage::RestorePlacement(const TRegistry& section) {
    // The placement's flags have no counterpart in a Qt window: they are written as 0 and not read back.
    const std::optional<QStringList> minMax = ReadPositionWords(section, "MinMaxPos");
    const std::optional<QStringList> normal = ReadPositionWords(section, "NormPos");
    if (minMax) {
        FMinPosition = {WordAsInteger(*minMax, 0, 0), WordAsInteger(*minMax, 1, 0)};
        FMaxPosition = {WordAsInteger(*minMax, 2, 0), WordAsInteger(*minMax, 3, 0)};
    }
    const int pixelsPerInch = ReadInteger(section, QStringLiteral("PixelsPerInch"), PixelsPerInch());
    if ((!minMax && !normal) || pixelsPerInch != PixelsPerInch()) return;

    const QRect current = NormalFrame();
    const QStringList words = normal.value_or(QStringList());
    const int left = WordAsInteger(words, 0, current.left());
    const int top = WordAsInteger(words, 1, current.top());
    const int right = WordAsInteger(words, 2, current.left() + current.width());
    // The size comes from its own value: only the stored corner is taken. A rectangle that is none moves
    // nothing.
    if (left < right) PutFrameCorner(OnSomeScreen(QRect(QPoint(left, top), current.size())));
}

// A size no screen holds is cut to the primary screen's room; the window's minimum holds.
void TFormStorage::RestoreSize(const TRegistry& section) {
    if (!section.ValueExists(kSizeName)) return;
    const QStringList words = TrimStored(section.ReadString(kSizeName)).split(u',');
    QSize size(WordAsInteger(words, 0, 0), WordAsInteger(words, 1, 0));
    if (words.size() != 2 || size.isEmpty()) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    FForm->resize(size.expandedTo(FForm->minimumSize()));
}

void TFormStorage::RestoreWindowState(const TRegistry& section) {
    const Qt::WindowStates normal = FForm->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    switch (ReadInteger(section, QStringLiteral("ShowCmd"), 0)) {
    case kShowMinimized:
    case 6: // minimised without activation
    case 7: // minimised, not active
        // The window is shown as normal, then minimised once the showing is over.
        FForm->setWindowState(normal);
        QMetaObject::invokeMethod(FForm, &QWidget::showMinimized, Qt::QueuedConnection);
        return;
    case kShowMaximized:
        FForm->setWindowState(normal | Qt::WindowMaximized);
        break;
    default:
        FForm->setWindowState(normal);
    }
    FForm->update();
}

void TFormStorage::Save() {
    TRegistry section(TRegistryRoot::HKEY_CURRENT_USER);
    if (!section.OpenKey(FKey, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(FKey));
    if (!section.OpenKey(FKey + u'\\' + kStoreSection, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(kStoreSection));
    const QSize screen = ScreenSize();
    for (const TStoredValue& value : kStoredValues)
        section.WriteString(StoredName(value, screen.width(), screen.height()), TrimStored(SavedText(value)));
    const QSize size = NormalSize();
    section.WriteString(kSizeName, QStringLiteral("%1,%2").arg(size.width()).arg(size.height()));
    FSaved = true;
}

QString TFormStorage::SavedText(const TStoredValue& value) const {
    if (value.Kind != TStoredKind::Placement) return FControls->Value(value);
    const std::string_view name = value.Name;
    if (name == "FormVersion" || name == "Flags") return QStringLiteral("0");
    if (name == "ShowCmd")
        return QString::number(FForm->isMinimized()   ? kShowMinimized
                               : FForm->isMaximized() ? kShowMaximized
                                                      : kShowNormal);
    if (name == "PixelsPerInch") return QString::number(PixelsPerInch());
    if (name == "MinMaxPos")
        return FourIntegers(FMinPosition.x(), FMinPosition.y(), FMaxPosition.x(), FMaxPosition.y());
    if (name == "NormPos") {
        // The frame of the window at its smallest size, the design's.
        const QRect frame = NormalFrame().adjusted(0, 0, FForm->minimumWidth() - NormalSize().width(),
                                                   FForm->minimumHeight() - NormalSize().height());
        return FourIntegers(frame.left(), frame.top(), frame.left() + frame.width(),
                            frame.top() + frame.height());
    }
    return FDestroying ? QStringLiteral("1") : QStringLiteral("0"); // "Visible"
}

// The size of the window's inside when it is neither maximised nor minimised.
QSize TFormStorage::NormalSize() const {
    return FForm->isMaximized() ? FForm->normalGeometry().size() : FForm->size();
}

// The window's normal place, with the corner that pos() gives and move() takes, and the size of its frame.
QRect TFormStorage::NormalFrame() const {
    const QRect client = FForm->isMaximized() ? FForm->normalGeometry() : FForm->geometry();
    const QPoint frameOffset = FForm->pos() - FForm->geometry().topLeft();
    return {client.topLeft() + frameOffset, FForm->frameGeometry().size()};
}

} // namespace lumora
