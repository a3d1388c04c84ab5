#pragma once

namespace lumora {

// The values of the options that are chosen from a list or a pair of buttons. Their names and captions, and
// the list items that the settings store keeps, are the options' vocabulary (options/OptionNames.h).

// The size a picture is fitted within: a preset, a custom size, or, when the list has nothing selected, the
// screen's size.
enum class TSizeChoice { Fit150, Fit300, Fit800, Fit1000, Custom, Screen };

// What the watermark writes: the picture's date in one of five patterns, or a text of the user's. Unknown
// stands for a list item the window does not have (a stored value edited by hand), which writes a fixed
// word.
enum class TWatermarkKind { LongDate, Date, ShortDate, DateTime, ShortDateTime, CustomText, Unknown };

// The corner or edge the watermark is drawn at; Unknown (no list item) draws it at the top left, unspaced.
enum class TWatermarkPlace { TopLeft, Top, TopRight, BottomLeft, Bottom, BottomRight, Unknown };

// Where the results go: copies beside the originals, or over the originals themselves.
enum class TOutputMode { CreateCopy, ReplaceOriginal };

// How a copy is named: the original's name between a prefix and a postfix in the original's folder, or the
// original's name in a subfolder of it.
enum class TCopyNaming { OtherName, Subfolder };

// The colour that transparent parts of a picture become; the design draws them over black.
enum class TBackground { Black, White };

// The JPEG quality of the design, and the range a user may choose from.
inline constexpr int kDesignJpegQuality = 95;
inline constexpr int kLowestJpegQuality = 1;
inline constexpr int kHighestJpegQuality = 100;

// The largest watermark a user may ask for, as a share (%) of the result's shorter side.
inline constexpr double kLargestWatermarkSize = 50;

} // namespace lumora
