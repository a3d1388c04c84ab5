#include "app/frame/DesktopLanguage.h"
#include "app/frame/WindowCaption.h"
#include "app/frame/udmMain.h"
#include "app/frame/ufrmLumora.h"
#include "pipeline/core/FreedMemory.h"
#include "pipeline/output/TemporaryFileCleanup.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    lumora::KeepFreedMemoryForTheNextPictures();
    lumora::InstallTemporaryFileCleanup();
    QApplication application(argc, argv);
    const lumora::TDesktopLanguage language(QLocale::system().uiLanguages());
    QApplication::setStyle(QStringLiteral("Fusion")); // the same look on every desktop
    // Lets Wayland desktops match the window to its installed desktop entry (icon, name, "Open with").
    QGuiApplication::setDesktopFileName(QStringLiteral("app.lumora.Lumora"));
    const lumora::TdmMain dmMain;
    lumora::TfrmLumora frmLumora(QApplication::arguments().mid(1));
    frmLumora.setWindowTitle(lumora::WindowCaption(dmMain, QApplication::applicationFilePath()));
    frmLumora.show();
    return QApplication::exec();
}
