#pragma once
// The main window's form as data: its controls (name, kind, place in twips, tab place, the
// Italian names a screen reader reads), the sliders' settings, the marked box's colours, the open
// dialogs' filters, the shortcuts and the context menu's item; and the rules both windows apply to
// them. Each window only shows what stands here, as the header marks are decided once in the core.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Toolkit.h"
#include "wave/WaveHeaderFields.h"

namespace corvane::form {

/// A place on the form in twips; a width of 0 is a label, sized to its caption.
struct TwipsRect {
  int left, top, width, height;
  bool operator==(const TwipsRect&) const = default;
};

enum class Kind { Button, Slider, TextBox, Label, Picture, StatusBar };

struct Control {
  std::string_view name;  // the control's name on the form
  Kind kind;
  TwipsRect place;
  std::string_view caption;         // a button's or a label's text; empty for the others
  std::string_view accessibleName;  // empty: the caption is the name
  std::string_view description;     // what a screen reader reads beyond the name; may be empty
};

/// The window's title.
inline constexpr std::string_view kTitle = "Corvane";
/// The inner area of the window as it opens.
inline constexpr int kInnerWidth = 10560, kInnerHeight = 5865;
/// The status bar's height, docked at the bottom over the window's full width.
inline constexpr int kStatusBarHeight = 375;

inline constexpr Control kApri{"cmdApri", Kind::Button, {120, 120, 1215, 495}, "Apri", {}, {}};
inline constexpr Control kPlay{"cmdPlay", Kind::Button, {4800, 120, 1215, 495}, "Play", {}, {}};
inline constexpr Control kPause{"cmdPause", Kind::Button, {6240, 120, 1215, 495}, "Pausa", {}, {}};
inline constexpr Control kStop{"cmdStop", Kind::Button, {7680, 120, 1215, 495}, "Stop", {}, {}};
// The gains' description says which way is louder: position 0, at the top, is full gain.
inline constexpr Control kLowGain{
    "slPL", Kind::Slider,         {1680, -120, 615, 975},
    {},     "Guadagno dei bassi", "In alto il guadagno pieno, in basso il silenzio"};
inline constexpr Control kHighGain{
    "slPH", Kind::Slider,           {2400, -120, 615, 975},
    {},     "Guadagno degli acuti", "In alto il guadagno pieno, in basso il silenzio"};
inline constexpr Control kCutoff{
    "slCF", Kind::Slider,          {3120, 120, 1455, 495},
    {},     "Frequenza di taglio", "Verso destra una frequenza più alta"};
inline constexpr Control kPicture{"Picture1", Kind::Picture,   {3600, 840, 6855, 4575},
                                  {},         "Oscilloscopio", {}};
inline constexpr Control kStatusBar{
    "SB1", Kind::StatusBar,  {0, kInnerHeight - kStatusBarHeight, kInnerWidth, kStatusBarHeight},
    {},    "Barra di stato", {}};
/// The status bar's one text panel: no name of its own, its text is what a reader hears.
inline constexpr std::string_view kStatusPanelDescription = "Stato";
/// What a header box shows, for a screen reader.
inline constexpr std::string_view kHeaderBoxDescription =
    "Mostra un campo dell'intestazione del file caricato";

/// Header box n (0 for Text1, named so) and its label (Label1), one row of 360 twips each.
Control TextBox(int n);
Control Label(int n);

/// The controls the keyboard reaches, in the order Tab moves through them: Apri, the thirteen
/// boxes, Play, Pausa, Stop, the scope, then the sliders.
std::vector<Control> TabOrder();

/// A slider's settings. Every slider runs 0..100 by steps of 1, pages of 5, and reports a drag
/// once the thumb is let go; a vertical one has 0 at the top and ticks to the right of its
/// track, a horizontal one 0 at the left and ticks below.
struct SliderSettings {
  SliderId id;
  Control control;
  bool vertical;
  int tickInterval;
};
inline constexpr int kSliderMinimum = 0, kSliderMaximum = 100, kSliderLine = 1, kSliderPage = 5;
/// In the order the sliders are made: slPL, slPH, slCF.
inline constexpr std::array<SliderSettings, 3> kSliders{{{SliderId::slPL, kLowGain, true, 20},
                                                         {SliderId::slPH, kHighGain, true, 20},
                                                         {SliderId::slCF, kCutoff, false, 10}}};
const SliderSettings& Slider(SliderId id);

/// A colour as red, green and blue.
struct Rgb {
  std::uint8_t red, green, blue;
};
/// A marked header box: amber, the colour of a caution, with dark text so that it reads in a
/// dark theme too.
inline constexpr Rgb kMarkedBoxBackground{0xFF, 0xD6, 0x78};
inline constexpr Rgb kMarkedBoxText{0x00, 0x00, 0x00};

/// One entry of an open dialog's list: its name and the name endings it shows (lower case,
/// without the dot); no ending shows every file.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};
/// An open dialog: its entries, the first selected, and its title (empty: the system's own).
struct OpenDialog {
  std::vector<FileFilter> filters;
  std::string title;
};
/// Apri's dialog.
OpenDialog OpenFileDialog();
/// "Apri convertito"'s, for the endings the decoder reads.
OpenDialog DecodedOpenDialog(const std::vector<std::string>& extensions);

/// The form's keyboard commands.
enum class Command { Open, OpenDecoded, CancelDecoding, Quit };
struct Shortcut {
  Command command;
  char key;  // an upper-case letter, or 0 for Escape
  bool control, shift;
};
/// Ctrl+O, Ctrl+Maiusc+O, Ctrl+Q, and Escape, which cancels a decoded open under way and does
/// nothing otherwise.
inline constexpr std::array<Shortcut, 4> kShortcuts{{{Command::Open, 'O', true, false},
                                                     {Command::OpenDecoded, 'O', true, true},
                                                     {Command::Quit, 'Q', true, false},
                                                     {Command::CancelDecoding, 0, false, false}}};

/// The item the boxes' and the scope's context menus end with: the decoded open of the file
/// last opened, enabled once there is one.
inline constexpr std::string_view kReopenDecodedItem = "Riapri convertito";

// --- The rules

/// Runs the mapping of `slider` (cutoff, low or high gain) on a Change or a Click; what it
/// throws ends there, as the form ignores it.
void ApplySliderMapping(SliderId slider);

/// A size in twips as whole pixels at `dpi`; a negative or not-a-number size is refused with
/// Failure(InvalidOperation), one over `maxPixels` with Failure(Overflow).
int SizeInPixels(float twips, unsigned dpi, double maxPixels);

/// How often the scope's picture is painted at most, in milliseconds, on a screen that
/// refreshes `refreshHz` times a second: once a frame; 16 where the rate is unknown (0 or 1 stand
/// for the hardware's default) or below 24.
int ScopeFrameIntervalMs(double refreshHz);

/// The index 0..12 of header box 1..13; Failure(IndexOutOfRange) for any other box.
std::size_t BoxIndex(int box);

/// Where the open dialog opens: the folder of the last file opened, kept by the window's system
/// between sessions.
class LastFolder {
 public:
  virtual ~LastFolder() = default;
  /// Remembers the folder of `path`, a file's path in the file system's own bytes.
  virtual void Remember(const std::string& path) = 0;
};

/// What an open dialog returns for the path the user chose (file system bytes): the path, its
/// folder remembered; Failure(Cancelled) when the choice is empty, as a cancelled dialog.
std::string ChosenInDialog(LastFolder& folder, std::string path);

/// A file chosen in a dialog, dropped on the window or named at start: its folder is
/// remembered, however it came, then it opens as Apri (OpenPath) or, when `decoded`, as
/// "Apri convertito" (OpenDecodedPath) opens it.
void OpenChosenFile(LastFolder& folder, const std::string& path, bool decoded);

}  // namespace corvane::form
