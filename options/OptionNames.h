#pragma once

#include "pipeline/core/OptionValues.h"

#include <QtGlobal>
#include <optional>
#include <string_view>

namespace lumora {

// The values of the options that are chosen from a list, each with its name on the command line and its
// caption in the window, which shows it translated. A table's order is the order of the window's list, whose
// item numbers are also what the settings store keeps.

struct TSizeChoiceEntry {
    TSizeChoice Value;
    const char* Name;
    const char* Caption;
};

inline constexpr TSizeChoiceEntry kSizeChoices[] = {
    {TSizeChoice::Fit150, "150x150", QT_TRANSLATE_NOOP("OptionCaption", "150x150 (小缩略图)")},
    {TSizeChoice::Fit300, "300x300", QT_TRANSLATE_NOOP("OptionCaption", "300x300 (大缩略图)")},
    {TSizeChoice::Fit800, "800x800", QT_TRANSLATE_NOOP("OptionCaption", "800x800 (最适合 Web)")},
    {TSizeChoice::Fit1000, "1000x1000", QT_TRANSLATE_NOOP("OptionCaption", "1000x1000 (最适合邮件)")},
    {TSizeChoice::Custom, "WIDTHxHEIGHT", QT_TRANSLATE_NOOP("OptionCaption", "自定义大小...")},
};

struct TWatermarkKindEntry {
    TWatermarkKind Value;
    const char* Name; // empty for the custom text, which has an option of its own on the command line
    const char* Caption;
};

inline constexpr TWatermarkKindEntry kWatermarkKinds[] = {
    {TWatermarkKind::LongDate, "long-date", QT_TRANSLATE_NOOP("OptionCaption", "日期 (June 15, 2008)")},
    {TWatermarkKind::Date, "date", QT_TRANSLATE_NOOP("OptionCaption", "日期 (Jun 15, 2008)")},
    {TWatermarkKind::ShortDate, "short-date", QT_TRANSLATE_NOOP("OptionCaption", "日期 (6/15/08)")},
    {TWatermarkKind::DateTime, "datetime",
     QT_TRANSLATE_NOOP("OptionCaption", "日期与时间 (Jun 15, 2008 3:06 PM)")},
    {TWatermarkKind::ShortDateTime, "short-datetime",
     QT_TRANSLATE_NOOP("OptionCaption", "日期与时间 (6/15/08 3:06 PM)")},
    {TWatermarkKind::CustomText, "", QT_TRANSLATE_NOOP("OptionCaption", "Custom text...")},
};

struct TWatermarkPlaceEntry {
    TWatermarkPlace Value;
    const char* Name;
    const char* Caption;
};

inline constexpr TWatermarkPlaceEntry kWatermarkPlaces[] = {
    {TWatermarkPlace::TopLeft, "top-left", QT_TRANSLATE_NOOP("OptionCaption", "左上")},
    {TWatermarkPlace::Top, "top", QT_TRANSLATE_NOOP("OptionCaption", "中上")},
    {TWatermarkPlace::TopRight, "top-right", QT_TRANSLATE_NOOP("OptionCaption", "右上")},
    {TWatermarkPlace::BottomLeft, "bottom-left", QT_TRANSLATE_NOOP("OptionCaption", "左下")},
    {TWatermarkPlace::Bottom, "bottom", QT_TRANSLATE_NOOP("OptionCaption", "中下")},
    {TWatermarkPlace::BottomRight, "bottom-right", QT_TRANSLATE_NOOP("OptionCaption", "右下")},
};

// The value at item number item of a table's list; outside, which stands for no item or an unknown one.
template <class TEntry, size_t N>
auto ValueAtItem(const TEntry (&table)[N], int item, decltype(TEntry::Value) outside) {
    return item >= 0 && size_t(item) < N ? table[item].Value : outside;
}

// The item number of value in a table's list; -1 when the list has no such item.
template <class TEntry, size_t N> int ItemOf(const TEntry (&table)[N], decltype(TEntry::Value) value) {
    for (size_t i = 0; i < N; ++i)
        if (table[i].Value == value) return int(i);
    return -1;
}

// The entry whose command-line name is name, if any.
template <class TEntry, size_t N>
std::optional<TEntry> EntryNamed(const TEntry (&table)[N], std::string_view name) {
    for (const TEntry& entry : table)
        if (!name.empty() && name == entry.Name) return entry;
    return std::nullopt;
}

} // namespace lumora
