#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace lumora {

class TClickLabel;

// The About box: the program's icon, name, version, a sentence on what it does, and its web address, which
// opens in the user's web browser when clicked. Lives only while it is shown.
class TAboutBox final : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget* owner);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Label1;
    TClickLabel* URL;
    QPushButton* OKButton;

  private:
    void CreateControls();
    void FormCreate();
    void URLClick();
};

} // namespace lumora
