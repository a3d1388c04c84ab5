#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <stdexcept>
#include <string_view>

// The values the main window keeps for each user between runs. Their names, encodings and order are read by
// later runs and by lumora-batch --settings, so they are an external interface: change nothing here lightly.
// This header needs no widgets, so that lumora-batch reads the values by the same rules as the window.
namespace lumora {

// The program whose window stores the values, the key under the current user's root, and its section.
inline const QString kWindowProgram = QStringLiteral("Lumora");
inline QString StoreKey(const QString& programName) {
    return QStringLiteral("Software\\") + programName;
}
inline const QString kStoreSection = QStringLiteral("TfrmLumora");

// The running program's name, which names its key: a renamed program starts from fresh settings.
inline QString RunningProgramName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

enum class TStoredKind {
    Placement, // formed from the window's placement by the store itself
    Boolean,   // "True" or "False"
    ListIndex, // the selected item of a list, -1 for none
    Text,
};

struct TStoredValue {
    const char* Name;
    TStoredKind Kind;
    const char* Default = ""; // the design's value of an option
    int ListCount = 0;        // the items of a list
    bool ScreenSized = false; // the name gets the screen's size appended, as in NormPos(1024x768)
};

// In the order a save writes them and a restore applies them. An option's name is its control's name, "_" and
// the property's name.
inline constexpr TStoredValue kStoredValues[] = {
    {.Name = "FormVersion", .Kind = TStoredKind::Placement},
    {.Name = "Flags", .Kind = TStoredKind::Placement},
    {.Name = "ShowCmd", .Kind = TStoredKind::Placement},
    {.Name = "PixelsPerInch", .Kind = TStoredKind::Placement},
    {.Name = "MinMaxPos", .Kind = TStoredKind::Placement, .ScreenSized = true},
    {.Name = "MinMaxPos", .Kind = TStoredKind::Placement},
    {.Name = "NormPos", .Kind = TStoredKind::Placement, .ScreenSized = true},
    {.Name = "NormPos", .Kind = TStoredKind::Placement},
    {.Name = "Visible", .Kind = TStoredKind::Placement},
    {.Name = "cbEnhanceColors_Checked", .Kind = TStoredKind::Boolean, .Default = "True"},
    {.Name = "cbSharpen_Checked", .Kind = TStoredKind::Boolean, .Default = "True"},
    {.Name = "cbResize_Checked", .Kind = TStoredKind::Boolean, .Default = "True"},
    {.Name = "cbWatermark_Checked", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "rbCreateCopy_Checked", .Kind = TStoredKind::Boolean, .Default = "True"},
    {.Name = "rbReplace_Checked", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "cmbWatermark_ItemIndex", .Kind = TStoredKind::ListIndex, .Default = "3", .ListCount = 6},
    {.Name = "cmbLocation_ItemIndex", .Kind = TStoredKind::ListIndex, .Default = "5", .ListCount = 6},
    {.Name = "eCustomWatermark_Text", .Kind = TStoredKind::Text, .Default = "自定义水印文本"},
    {.Name = "cmbResize_ItemIndex", .Kind = TStoredKind::ListIndex, .Default = "2", .ListCount = 5},
    {.Name = "eWidth_Text", .Kind = TStoredKind::Text, .Default = "900"},
    {.Name = "eHeight_Text", .Kind = TStoredKind::Text, .Default = "900"},
    {.Name = "rbNameDiff_Checked", .Kind = TStoredKind::Boolean, .Default = "True"},
    {.Name = "rbPlaceFolder_Checked", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "ePrefix_Text", .Kind = TStoredKind::Text, .Default = ""},
    {.Name = "ePostfix_Text", .Kind = TStoredKind::Text, .Default = "-lumora"},
    {.Name = "ePlaceFolder_Text", .Kind = TStoredKind::Text, .Default = "Lumora"},
    {.Name = "pnCustomSize_Visible", .Kind = TStoredKind::Boolean, .Default = "False"},
    {.Name = "pnCustomText_Visible", .Kind = TStoredKind::Boolean, .Default = "False"},
};

// The two radio pairs among the options, each with the design's choice first. Checking one unchecks the
// other.
struct TRadioPair {
    const char* DesignChoice;
    const char* Other;
};
inline constexpr TRadioPair kRadioPairs[] = {
    {"rbCreateCopy_Checked", "rbReplace_Checked"},
    {"rbNameDiff_Checked", "rbPlaceFolder_Checked"},
};

// The entry of the table with that name; the placement names are not asked for.
inline const TStoredValue& StoredValueNamed(const char* name) {
    for (const TStoredValue& value : kStoredValues)
        if (std::string_view(value.Name) == name) return value;
    throw std::out_of_range(name);
}

inline QString StoredName(const TStoredValue& value, int screenWidth, int screenHeight) {
    const QString name = QString::fromLatin1(value.Name);
    return value.ScreenSized ? name + QStringLiteral("(%1x%2)").arg(screenWidth).arg(screenHeight) : name;
}

// Blanks and control characters at either end are not kept, neither when written nor when read.
inline QString TrimStored(const QString& text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first].unicode() <= u' ')
        ++first;
    while (end > first && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(first, end - first);
}

// The text an option takes from its trimmed stored text: a Boolean only from "True" or "False" in any letter
// case, keeping its current value otherwise; a list index from an integer, 0 when the text is none and -1
// (no selection) outside the list; a text as it is.
inline QString RestoredOptionText(const TStoredValue& value, const QString& current, const QString& stored) {
    switch (value.Kind) {
    case TStoredKind::Boolean:
        for (const QString& name : {QStringLiteral("True"), QStringLiteral("False")})
            if (stored.compare(name, Qt::CaseInsensitive) == 0) return name;
        return current;
    case TStoredKind::ListIndex: {
        const int index = stored.toInt(); // 0 when not an integer
        return QString::number(index >= 0 && index < value.ListCount ? index : -1);
    }
    default:
        return stored;
    }
}

} // namespace lumora
